#pragma once
// CFolderTreeCtrl: the folder tree of the folder selection step, with check boxes, under the one root
// "NSF File". The Notes reader fills it from the folder enumeration thread through IFolderTreeCtrl;
// the user checks the folders to migrate and clicks one to list its items.
//
// Filling from a worker: the reader needs the node of each inserted path back at once, so the tree
// keeps a small record of its nodes (levels and their parents) under a lock and answers from it; what
// the widget shows follows through one queue that the user-interface thread works off in order.
// The worker never waits for the user-interface thread.
#include "ReaderControls.h"

#include <QMenu>
#include <QMutex>
#include <QTreeWidget>

#include <atomic>
#include <functional>
#include <unordered_map>
#include <vector>

class CImageList;
class CPauseGate;

inline const QString FOLDER_TREE_ROOT_TEXT = QStringLiteral("NSF File");
inline const QString FOLDER_TREE_MENU_UNSELECT_ALL = QStringLiteral("Unselect All");
// The name a screen reader gives the tree.
inline const QString FOLDER_TREE_ACCESSIBLE_NAME = QStringLiteral("Folders");
constexpr int FOLDER_TREE_CONTROL_ID = 4101;
constexpr int ID_TREE_UNSELECT_ALL = 32777;
// Colours of a node's label.
inline const QColor FOLDER_TREE_SELECTED_BACK = QColor(0, 0, 255);

class CFolderTreeCtrl : public QTreeWidget, public IFolderTreeCtrl {
    Q_OBJECT
public:
    explicit CFolderTreeCtrl(QWidget* parent = nullptr);
    ~CFolderTreeCtrl() override;

    // IFolderTreeCtrl; callable from any thread.
    bool HasWindow() const override { return m_bAlive.load(); }
    FolderTreeNode InsertFolderPath(const QString& path, int image, quintptr itemData) override;
    void SetItemData(FolderTreeNode node, quintptr itemData) override;
    void Expand(FolderTreeNode node) override;
    void SetCheck(FolderTreeNode node, bool checked) override;
    // Deletes every node; callable from any thread.
    void DeleteAllItems();

    // The images of the nodes (the main frame's shared list); user-interface thread.
    void SetImageList(const CImageList* images);
    // A worker that fills the tree passes this gate before every insertion (null: none).
    void SetWorkerGate(CPauseGate* gate) { m_pGate = gate; }

    // The rest runs on the user-interface thread; each first shows what is still queued.
    QTreeWidgetItem* GetItem(FolderTreeNode node);
    QTreeWidgetItem* GetRootItem();
    // The levels from below the root down to `item`, each followed by "\"; "" for the root.
    QString GetItemPath(QTreeWidgetItem* item);
    // Appends the path of every checked node, the root included, in pre-order.
    void GetCheckedFolders(QStringList* folders);
    static quintptr GetItemData(const QTreeWidgetItem* item);
    static bool IsChecked(const QTreeWidgetItem* item);
    // The text a node shows: a Notes system folder by its display name.
    static QString DisplayText(const QString& levelText);

    // "Unselect All" of the context menu: unchecks every descendant of the node last right-clicked.
    void OnUnselectAll();
    QTreeWidgetItem* GetRightClickedItem() const { return m_pRightClicked; }
    QMenu* GetContextMenu() const { return m_pContextMenu; }

    // Where a node's check box and label lie in the widget's viewport.
    QRect CheckBoxRect(QTreeWidgetItem* item);
    QRect LabelRect(QTreeWidgetItem* item);

    // Works off the queue now; what a worker's calls queue runs here.
    void FlushPending();

    // What a press on a node's box does, and Space and the accessibility action "Toggle": checking
    // a node checks its whole subtree, unchecking leaves the descendants as they are.
    void ToggleCheck(QTreeWidgetItem* item);
    // What a click on a node's row does, and Enter and the accessibility action "Press": the node
    // becomes current and its folder is listed.
    void SelectFolder(QTreeWidgetItem* item);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Node {
        QString text;
        FolderTreeNode parent = 0;
        std::vector<FolderTreeNode> children;
    };
    struct Op {
        enum Kind { Insert, SetData, Expand, Check, Clear };
        explicit Op(Kind k) : kind(k) {}
        Kind kind;
        FolderTreeNode node = 0;
        FolderTreeNode parent = 0;
        QString text;
        int image = 0;
        quintptr data = 0;
        bool flag = false;
    };
    // The option the delegate draws the node at `index` with, placed where the node lies now.
    QStyleOptionViewItem NodeOption(const QModelIndex& index) const;
    void Queue(Op op);
    void ScheduleFlush();
    void Apply(const Op& op);
    FolderTreeNode FindChild(FolderTreeNode parent, const QString& text) const;
    FolderTreeNode AddNode(FolderTreeNode parent, const QString& text, int image, quintptr data);
    // Sets the check of every descendant of `item`; the nodes whose check changed are appended.
    void CheckDescendants(QTreeWidgetItem* item, bool checked, std::vector<QTreeWidgetItem*>* changed);
    // Tells accessibility clients that the checks of these nodes changed.
    void NotifyChecksChanged(const std::vector<QTreeWidgetItem*>& items);
    // The node whose check box lies at `pos` (viewport coordinates), or null.
    QTreeWidgetItem* CheckBoxAt(const QPoint& pos);

    // The nodes as the reader sees them; 0 is the invisible top.
    mutable QMutex m_nodesLock;
    std::unordered_map<FolderTreeNode, Node> m_nodes;
    FolderTreeNode m_nNextNode = 1;
    std::vector<Op> m_pending;
    bool m_bFlushPosted = false;

    std::unordered_map<FolderTreeNode, QTreeWidgetItem*> m_items;
    const CImageList* m_pImages = nullptr;
    CPauseGate* m_pGate = nullptr;
    QMenu* m_pContextMenu = nullptr;
    QTreeWidgetItem* m_pRightClicked = nullptr;
    std::atomic<bool> m_bAlive{true};
};
