/*
 * Gives screen readers a view of the folder tree. CFolderTreeAccessible stands for the tree
 * itself. Its child 0 is an invisible heading, and the children after it are one node per shown
 * item, in the order the rows appear from top to bottom. Each node is a CFolderNodeAccessible
 * registered with QAccessible and cached in m_nodes under its item pointer. A node turns invalid
 * once its item leaves the tree, and invalid nodes are dropped when they are found or when the
 * cache is pruned. Install registers the factory that builds the tree's interface, and the nodes'
 * actions call the tree's ToggleCheck, SelectFolder and current item.
 */
#include "FolderTreeAccessible.h"

#include "FolderTreeCtrl.h"
#include "PaintedAccessible.h"

#include <QAccessibleActionInterface>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace {
class CFolderNodeAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // The persistent index follows the item's row while the tree changes, and the item pointer
    // lets Item() check that the row still holds the same item.
    CFolderNodeAccessible(CFolderTreeCtrl* tree, QTreeWidgetItem* item)
        : m_tree(tree), m_index(tree->indexFromItem(item)), m_item(item) {}

    // The node while it is in the tree; null once it is gone.
    QTreeWidgetItem* Item() const {
        // m_tree is a QPointer, so it reads as null once the tree is destroyed, and the index
        // turns invalid when its row is removed.
        if (!m_tree || !m_index.isValid())
            return nullptr;
        QTreeWidgetItem* item = m_tree->itemFromIndex(m_index);
        // If the index now resolves to a different item, this node's item is gone and the node
        // reports itself invalid.
        return item == m_item ? item : nullptr;
    }

    bool isValid() const override { return Item() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_tree ? m_tree->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return m_tree ? QAccessible::queryAccessibleInterface(m_tree.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const QTreeWidgetItem* item = Item();
        if (!item)
            return QString();
        switch (t) {
        case QAccessible::Name:
            // The name comes through DisplayText rather than the raw column text, so it matches
            // what the tree shows.
            return CFolderTreeCtrl::DisplayText(item->text(0));
        case QAccessible::Description:
            return item->data(0, Qt::AccessibleDescriptionRole).toString();
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        QTreeWidgetItem* item = Item();
        if (!item)
            return QRect();
        // visualItemRect is in viewport coordinates, while accessibility clients expect screen
        // coordinates, so the top-left corner is mapped to global.
        const QRect row = m_tree->visualItemRect(item);
        return QRect(m_tree->viewport()->mapToGlobal(row.topLeft()), row.size());
    }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        QTreeWidgetItem* item = Item();
        if (!item) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        state.checkable = true;
        state.checked = CFolderTreeCtrl::IsChecked(item);
        state.selected = item->isSelected();
        // A node is focused only while the tree holds focus and this item is its current item.
        state.focused = m_tree->hasFocus() && m_tree->currentItem() == item;
        state.expandable = item->childCount() > 0;
        state.expanded = state.expandable && item->isExpanded();
        state.collapsed = state.expandable && !item->isExpanded();
        state.disabled = !m_tree->isEnabled();
        // A row scrolled out of the viewport reports itself offscreen.
        state.offscreen = !m_tree->viewport()->rect().intersects(m_tree->visualItemRect(item));
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        // The action interface is the only extra interface a node offers.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction(), pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override {
        QTreeWidgetItem* item = Item();
        // A node whose item is gone, or whose tree is disabled, ignores every action.
        if (!item || !m_tree->isEnabled())
            return;
        if (name == toggleAction())
            m_tree->ToggleCheck(item);
        else if (name == pressAction())
            m_tree->SelectFolder(item);
        else if (name == setFocusAction()) {
            m_tree->setCurrentItem(item);
            m_tree->setFocus(Qt::OtherFocusReason);
        }
    }
    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == toggleAction())
            return {QStringLiteral("Space")};
        if (name == pressAction())
            return {QStringLiteral("Enter")};
        return {};
    }

private:
    QPointer<CFolderTreeCtrl> m_tree;
    QPersistentModelIndex m_index;
    QTreeWidgetItem* m_item; // compared only: the node of m_index must still be this one
};

QAccessibleInterface* FolderTreeAccessibleFactory(const QString& className, QObject* object) {
    // The class name and widget check come before the static_cast, so the factory builds the tree
    // interface only for CFolderTreeCtrl widgets.
    if (className == QLatin1String("CFolderTreeCtrl") && object && object->isWidgetType())
        return new CFolderTreeAccessible(static_cast<CFolderTreeCtrl*>(object));
    return nullptr;
}
} // namespace

void CFolderTreeAccessible::Install() {
    // The static local is initialised only once, so repeated Install calls register the factory a
    // single time.
    static const bool installed = [] {
        QAccessible::installFactory(FolderTreeAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

CFolderTreeAccessible::CFolderTreeAccessible(CFolderTreeCtrl* tree) : QAccessibleWidget(tree, QAccessible::Tree) {
    // The tree shows no heading; it stands first only to keep the nodes' numbers those that the
    // item view gives its rows when it tells clients of a change.
    m_heading = CPaintedAccessible::Make(
        tree, this, QAccessible::ColumnHeader, [](QAccessible::Text) { return QString(); },
        [] { return QRect(); },
        [] {
            QAccessible::State state;
            state.invisible = true;
            return state;
        });
}

CFolderTreeAccessible::~CFolderTreeAccessible() {
    // The tree interface registered its heading and every cached node, so it deletes their
    // registrations when it goes.
    QAccessible::deleteAccessibleInterface(m_heading);
    for (QAccessible::Id id : std::as_const(m_nodes))
        QAccessible::deleteAccessibleInterface(id);
}

CFolderTreeCtrl* CFolderTreeAccessible::Tree() const {
    return static_cast<CFolderTreeCtrl*>(widget());
}

QList<QTreeWidgetItem*> CFolderTreeAccessible::ShownItems() const {
    QList<QTreeWidgetItem*> items;
    // Hidden items are skipped together with their subtrees, and children of collapsed items are
    // skipped. The visit is depth-first in preorder, so list order matches row order.
    std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
        if (item->isHidden())
            return;
        items.append(item);
        if (item->isExpanded())
            for (int i = 0; i < item->childCount(); ++i)
                visit(item->child(i));
    };
    const CFolderTreeCtrl* tree = Tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        visit(tree->topLevelItem(i));
    return items;
}

void CFolderTreeAccessible::Prune() const {
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        // A node that QAccessible no longer knows, or whose item has left the tree, is deleted and
        // erased from the cache.
        QAccessibleInterface* node = QAccessible::accessibleInterface(it.value());
        if (node && node->isValid()) {
            ++it;
            continue;
        }
        QAccessible::deleteAccessibleInterface(it.value());
        it = m_nodes.erase(it);
    }
}

QAccessibleInterface* CFolderTreeAccessible::NodeOf(QTreeWidgetItem* item) const {
    // A null item, or an item of another tree, gets no node.
    if (!item || item->treeWidget() != Tree())
        return nullptr;
    const auto found = m_nodes.constFind(item);
    if (found != m_nodes.cend()) {
        QAccessibleInterface* node = QAccessible::accessibleInterface(found.value());
        // A cached node that is still valid is reused, so clients get the same interface for the
        // same item each time.
        if (node && node->isValid())
            return node;
        // Another node now at the address of one that is gone.
        QAccessible::deleteAccessibleInterface(found.value());
        m_nodes.remove(item);
    }
    // Nodes come and go with every database; the ones that went are let go now and then.
    if (++m_nNodesMade % 256 == 0)
        Prune();
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(new CFolderNodeAccessible(Tree(), item));
    // The cache is keyed by item pointer, which is why a lookup must check the node's validity
    // before reusing it.
    m_nodes.insert(item, id);
    return QAccessible::accessibleInterface(id);
}

int CFolderTreeAccessible::childCount() const {
    // One is added for the heading, which always stands at index 0.
    return 1 + int(ShownItems().size());
}

QAccessibleInterface* CFolderTreeAccessible::child(int index) const {
    if (index == 0)
        return QAccessible::accessibleInterface(m_heading);
    const QList<QTreeWidgetItem*> items = ShownItems();
    // Child 1 is the first shown item, so index i maps to items[i - 1], and an index out of range
    // yields null.
    return index > 0 && index <= items.size() ? NodeOf(items[index - 1]) : nullptr;
}

int CFolderTreeAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    if (child == QAccessible::accessibleInterface(m_heading))
        return 0;
    const QList<QTreeWidgetItem*> items = ShownItems();
    for (int i = 0; i < items.size(); ++i) {
        // Only nodes already in the cache are matched here, and no new node is created during the
        // search.
        const auto found = m_nodes.constFind(items[i]);
        if (found != m_nodes.cend() && QAccessible::accessibleInterface(found.value()) == child)
            return i + 1;
    }
    return -1;
}

QAccessibleInterface* CFolderTreeAccessible::childAt(int x, int y) const {
    CFolderTreeCtrl* tree = Tree();
    // x and y are screen coordinates. A point outside the viewport, such as on a scroll bar,
    // yields no child.
    const QPoint at = tree->viewport()->mapFromGlobal(QPoint(x, y));
    if (!tree->viewport()->rect().contains(at))
        return nullptr;
    return NodeOf(tree->itemAt(at));
}

QAccessibleInterface* CFolderTreeAccessible::focusChild() const {
    CFolderTreeCtrl* tree = Tree();
    // The result is null while the tree lacks focus, and also when there is no current item,
    // because NodeOf returns null for a null item.
    return tree->hasFocus() ? NodeOf(tree->currentItem()) : nullptr;
}
