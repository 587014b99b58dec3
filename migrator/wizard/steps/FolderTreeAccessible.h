#pragma once
// CFolderTreeAccessible: the folder tree as screen readers and other accessibility clients see it.
// Its children are the nodes shown, in the order they are shown (after an invisible heading, as
// item views number their rows), each with its text as the tree draws it and its check box's state.
// A node's actions do what the mouse does: "Toggle" is a press on its box (the node with its
// subtree), "Press" a click on its row (its folder is listed), "SetFocus" makes it current.
#include <QAccessibleWidget>
#include <QHash>

class CFolderTreeCtrl;
class QTreeWidgetItem;

class CFolderTreeAccessible : public QAccessibleWidget {
public:
    explicit CFolderTreeAccessible(CFolderTreeCtrl* tree);
    ~CFolderTreeAccessible() override;

    // Makes every folder tree made from now on answer accessibility clients through this class.
    static void Install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    // The interface of a node; null for none.
    QAccessibleInterface* NodeOf(QTreeWidgetItem* item) const;

private:
    CFolderTreeCtrl* Tree() const;
    // The nodes shown: every node whose ancestors are all expanded, in pre-order.
    QList<QTreeWidgetItem*> ShownItems() const;
    // Forgets the interfaces of nodes that are gone.
    void Prune() const;

    QAccessible::Id m_heading = 0;
    mutable QHash<QTreeWidgetItem*, QAccessible::Id> m_nodes;
    mutable unsigned m_nNodesMade = 0;
};
