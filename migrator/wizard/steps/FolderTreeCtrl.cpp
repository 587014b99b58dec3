#include "FolderTreeCtrl.h"

#include "FolderTreeAccessible.h"
#include "ImageList.h"
#include "MigrationWorker.h"
#include "QuenlyCommonBaseView.h"
#include "SystemFolders.h"
#include "UiThread.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyledItemDelegate>

namespace {
constexpr int ROLE_NODE = Qt::UserRole;
constexpr int ROLE_DATA = Qt::UserRole + 1;
constexpr int ROLE_IMAGE = Qt::UserRole + 2;

// The part of a node's text area that its label fills: the text's width and a margin, never more
// than the area. Painting and hit-testing both take the label from here, so a click lands where the
// label is drawn.
QRect LabelArea(const QRect& textArea, const QFontMetrics& metrics, const QString& text) {
    return QRect(textArea.topLeft(), QSize(metrics.horizontalAdvance(text) + 4, textArea.height()))
        .intersected(textArea);
}

// Draws a node as the tree shows it: a system folder by its display name, bold when the node holds
// items (its item data is not 0), the label black on white, or white on blue when selected. The
// style draws the check box and the image; the row itself gets no selection band.
class CFolderTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The option a node is drawn and hit-tested with.
    QStyleOptionViewItem NodeOption(const QStyleOptionViewItem& base, const QModelIndex& index) const {
        QStyleOptionViewItem option(base);
        initStyleOption(&option, index);
        return option;
    }

protected:
    // The tree changes a check box itself, the node with its subtree (see CFolderTreeCtrl::ToggleCheck):
    // on the press of the mouse, on Space and on the accessibility action. The delegate never toggles
    // one alone, so a release over a box that was not pressed changes nothing either.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override {
        return false;
    }

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = CFolderTreeCtrl::DisplayText(index.data(Qt::DisplayRole).toString());
        option->font.setBold(index.data(ROLE_DATA).value<quintptr>() != 0);
        option->fontMetrics = QFontMetrics(option->font);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& base, const QModelIndex& index) const override {
        QStyleOptionViewItem option = NodeOption(base, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const bool selected = option.state & QStyle::State_Selected;
        const QRect textArea = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        const QString text = option.text;
        option.text.clear();
        option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);

        painter->save();
        painter->setFont(option.font);
        const QRect label = LabelArea(textArea, QFontMetrics(option.font), text);
        painter->fillRect(label, selected ? FOLDER_TREE_SELECTED_BACK : QColor(Qt::white));
        painter->setPen(selected ? QColor(Qt::white) : QColor(Qt::black));
        painter->drawText(label.adjusted(2, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          text);
        painter->restore();
    }
};

// A selected node shows as its blue label only: the row's indentation and branch area stay plain.
class CFolderTreeStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == QStyle::SH_ItemView_ShowDecorationSelected)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

CFolderTreeDelegate* DelegateOf(const QTreeWidget* tree) {
    return static_cast<CFolderTreeDelegate*>(tree->itemDelegate());
}
} // namespace

CFolderTreeCtrl::CFolderTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    // Before anything that tells accessibility clients of a change: that makes the tree's interface.
    CFolderTreeAccessible::Install();
    setProperty("controlId", FOLDER_TREE_CONTROL_ID);
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setDragEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new CFolderTreeDelegate(this));
    auto* style = new CFolderTreeStyle;
    style->setParent(this);
    setStyle(style);
    setIconSize(QSize(16, 16));
    setAccessibleName(FOLDER_TREE_ACCESSIBLE_NAME);

    m_pContextMenu = new QMenu(this);
    QAction* unselect = m_pContextMenu->addAction(FOLDER_TREE_MENU_UNSELECT_ALL);
    unselect->setData(ID_TREE_UNSELECT_ALL);
    connect(unselect, &QAction::triggered, this, &CFolderTreeCtrl::OnUnselectAll);
}

CFolderTreeCtrl::~CFolderTreeCtrl() {
    m_bAlive = false;
}

QString CFolderTreeCtrl::DisplayText(const QString& levelText) {
    return MapSystemFolderNameText(levelText);
}

// --- Filling, from any thread ----------------------------------------------------------------------

FolderTreeNode CFolderTreeCtrl::FindChild(FolderTreeNode parent, const QString& text) const {
    const auto it = m_nodes.find(parent);
    if (it == m_nodes.end())
        return 0;
    for (FolderTreeNode child : it->second.children)
        if (m_nodes.at(child).text.compare(text, Qt::CaseInsensitive) == 0)
            return child;
    return 0;
}

FolderTreeNode CFolderTreeCtrl::AddNode(FolderTreeNode parent, const QString& text, int image,
                                        quintptr data) {
    const FolderTreeNode node = m_nNextNode++;
    m_nodes[node] = Node{text, parent, {}};
    m_nodes[parent].children.push_back(node);
    Op op{Op::Insert};
    op.node = node;
    op.parent = parent;
    op.text = text;
    op.image = image;
    op.data = data;
    m_pending.push_back(op);
    return node;
}

FolderTreeNode CFolderTreeCtrl::InsertFolderPath(const QString& path, int image, quintptr itemData) {
    if (m_pGate && !IsUiThread())
        m_pGate->Pass();
    const QString full = FOLDER_TREE_ROOT_TEXT + QLatin1Char('\\') + path;
    // Only levels ended by "\" count: the text after the last one is not a level.
    QStringList levels = full.split(QLatin1Char('\\'));
    levels.removeLast();

    FolderTreeNode current = 0;
    {
        QMutexLocker lock(&m_nodesLock);
        m_nodes.try_emplace(0);
        for (int i = 0; i < levels.size(); ++i) {
            const QString& level = levels[i];
            if (FolderTreeNode found = FindChild(current, level)) {
                current = found;
                continue;
            }
            const bool root = current == 0;
            const FolderTreeNode parent = current;
            current = AddNode(parent, level, root ? 0 : image, root ? 0 : itemData);
            // A new node is checked, and so is its parent; the root is expanded.
            Op check{Op::Check};
            check.node = current;
            check.flag = true;
            m_pending.push_back(check);
            if (parent != 0) {
                check.node = parent;
                m_pending.push_back(check);
            }
            Op expand{Op::Expand};
            expand.node = m_nodes[0].children.front();
            m_pending.push_back(expand);
        }
    }
    ScheduleFlush();
    return current;
}

void CFolderTreeCtrl::SetItemData(FolderTreeNode node, quintptr itemData) {
    Op op{Op::SetData};
    op.node = node;
    op.data = itemData;
    Queue(op);
}

void CFolderTreeCtrl::Expand(FolderTreeNode node) {
    Op op{Op::Expand};
    op.node = node;
    Queue(op);
}

void CFolderTreeCtrl::SetCheck(FolderTreeNode node, bool checked) {
    Op op{Op::Check};
    op.node = node;
    op.flag = checked;
    Queue(op);
}

void CFolderTreeCtrl::DeleteAllItems() {
    {
        QMutexLocker lock(&m_nodesLock);
        m_nodes.clear();
    }
    Queue(Op{Op::Clear});
}

void CFolderTreeCtrl::Queue(Op op) {
    {
        QMutexLocker lock(&m_nodesLock);
        m_pending.push_back(std::move(op));
    }
    ScheduleFlush();
}

void CFolderTreeCtrl::ScheduleFlush() {
    // On the user-interface thread the queue is worked off at once. From a worker one flush is in
    // flight at a time: it takes everything queued until it runs.
    bool flush = IsUiThread();
    {
        QMutexLocker lock(&m_nodesLock);
        flush = flush || !m_bFlushPosted;
        m_bFlushPosted = true;
    }
    if (flush)
        RunOnUiThread(this, [this] { FlushPending(); });
}

void CFolderTreeCtrl::FlushPending() {
    ASSERT_UI_THREAD();
    std::vector<Op> ops;
    {
        QMutexLocker lock(&m_nodesLock);
        ops.swap(m_pending);
        m_bFlushPosted = false;
    }
    if (ops.empty())
        return;
    for (const Op& op : ops)
        Apply(op);
}

void CFolderTreeCtrl::Apply(const Op& op) {
    if (op.kind == Op::Clear) {
        m_items.clear();
        m_pRightClicked = nullptr;
        clear();
        return;
    }
    if (op.kind == Op::Insert) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, op.text);
        // A screen reader reads the node as the tree shows it ("Inbox" for "($Inbox)").
        item->setData(0, Qt::AccessibleTextRole, DisplayText(op.text));
        item->setData(0, ROLE_NODE, QVariant::fromValue<quintptr>(op.node));
        item->setData(0, ROLE_DATA, QVariant::fromValue<quintptr>(op.data));
        item->setData(0, ROLE_IMAGE, op.image);
        if (m_pImages)
            item->setIcon(0, m_pImages->GetIcon(op.image));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        const auto parent = m_items.find(op.parent);
        if (op.parent == 0)
            addTopLevelItem(item);
        else if (parent != m_items.end())
            parent->second->addChild(item);
        else {
            delete item; // its parent went with a Clear queued before it
            return;
        }
        m_items[op.node] = item;
        return;
    }
    const auto found = m_items.find(op.node);
    if (found == m_items.end())
        return;
    QTreeWidgetItem* item = found->second;
    switch (op.kind) {
    case Op::SetData:
        item->setData(0, ROLE_DATA, QVariant::fromValue<quintptr>(op.data));
        break;
    case Op::Expand:
        item->setExpanded(true);
        break;
    case Op::Check:
        item->setCheckState(0, op.flag ? Qt::Checked : Qt::Unchecked);
        break;
    default:
        break;
    }
}

// --- User-interface thread -------------------------------------------------------------------------

void CFolderTreeCtrl::SetImageList(const CImageList* images) {
    ASSERT_UI_THREAD();
    m_pImages = images;
    if (!images)
        return;
    for (const auto& [node, item] : m_items)
        item->setIcon(0, images->GetIcon(item->data(0, ROLE_IMAGE).toInt()));
}

QTreeWidgetItem* CFolderTreeCtrl::GetItem(FolderTreeNode node) {
    ASSERT_UI_THREAD();
    FlushPending();
    const auto found = m_items.find(node);
    return found == m_items.end() ? nullptr : found->second;
}

QTreeWidgetItem* CFolderTreeCtrl::GetRootItem() {
    ASSERT_UI_THREAD();
    FlushPending();
    return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr;
}

quintptr CFolderTreeCtrl::GetItemData(const QTreeWidgetItem* item) {
    return item ? item->data(0, ROLE_DATA).value<quintptr>() : 0;
}

bool CFolderTreeCtrl::IsChecked(const QTreeWidgetItem* item) {
    return item && item->checkState(0) == Qt::Checked;
}

QString CFolderTreeCtrl::GetItemPath(QTreeWidgetItem* item) {
    ASSERT_UI_THREAD();
    // Only the root's own level goes: a real folder named like the root keeps its level.
    QString path;
    for (; item && item->parent(); item = item->parent())
        path.prepend(item->text(0) + QLatin1Char('\\'));
    return path;
}

void CFolderTreeCtrl::GetCheckedFolders(QStringList* folders) {
    ASSERT_UI_THREAD();
    FlushPending();
    std::function<void(QTreeWidgetItem*)> visit = [&](QTreeWidgetItem* item) {
        if (IsChecked(item))
            folders->append(GetItemPath(item));
        for (int i = 0; i < item->childCount(); ++i)
            visit(item->child(i));
    };
    for (int i = 0; i < topLevelItemCount(); ++i)
        visit(topLevelItem(i));
}

void CFolderTreeCtrl::CheckDescendants(QTreeWidgetItem* item, bool checked,
                                       std::vector<QTreeWidgetItem*>* changed) {
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        if (IsChecked(child) != checked) {
            child->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
            changed->push_back(child);
        }
        CheckDescendants(child, checked, changed);
    }
}

void CFolderTreeCtrl::OnUnselectAll() {
    ASSERT_UI_THREAD();
    if (!m_pRightClicked)
        return;
    std::vector<QTreeWidgetItem*> changed;
    CheckDescendants(m_pRightClicked, false, &changed);
    NotifyChecksChanged(changed);
}

QStyleOptionViewItem CFolderTreeCtrl::NodeOption(const QModelIndex& index) const {
    QStyleOptionViewItem base;
    initViewItemOption(&base);
    base.rect = visualRect(index);
    return DelegateOf(this)->NodeOption(base, index);
}

QRect CFolderTreeCtrl::CheckBoxRect(QTreeWidgetItem* item) {
    ASSERT_UI_THREAD();
    const QModelIndex index = indexFromItem(item);
    if (!index.isValid())
        return {};
    const QStyleOptionViewItem option = NodeOption(index);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

QRect CFolderTreeCtrl::LabelRect(QTreeWidgetItem* item) {
    ASSERT_UI_THREAD();
    const QModelIndex index = indexFromItem(item);
    if (!index.isValid())
        return {};
    const QStyleOptionViewItem option = NodeOption(index);
    return LabelArea(style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this), option.fontMetrics,
                     option.text);
}

QTreeWidgetItem* CFolderTreeCtrl::CheckBoxAt(const QPoint& pos) {
    QTreeWidgetItem* item = itemAt(pos);
    return item && CheckBoxRect(item).contains(pos) ? item : nullptr;
}

void CFolderTreeCtrl::ToggleCheck(QTreeWidgetItem* item) {
    ASSERT_UI_THREAD();
    const bool check = !IsChecked(item);
    std::vector<QTreeWidgetItem*> changed;
    if (check)
        CheckDescendants(item, true, &changed);
    if (IsChecked(item) != check) {
        item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
        changed.push_back(item);
    }
    NotifyChecksChanged(changed);
}

void CFolderTreeCtrl::NotifyChecksChanged(const std::vector<QTreeWidgetItem*>& items) {
    if (!QAccessible::isActive() || items.empty())
        return;
    auto* tree = static_cast<CFolderTreeAccessible*>(QAccessible::queryAccessibleInterface(this));
    QAccessible::State checked;
    checked.checked = true;
    for (QTreeWidgetItem* item : items)
        if (QAccessibleInterface* node = tree ? tree->NodeOf(item) : nullptr) {
            QAccessibleStateChangeEvent event(node, checked);
            QAccessible::updateAccessibility(&event);
        }
}

void CFolderTreeCtrl::SelectFolder(QTreeWidgetItem* item) {
    ASSERT_UI_THREAD();
    setCurrentItem(item);
    const QString path = GetItemPath(item);
    if (path.isEmpty())
        return;
    for (QObject* p = parent(); p; p = p->parent())
        if (auto* step = qobject_cast<CQuenlyCommonBaseView*>(p)) {
            step->HandleMessage(WM_FOLDER_SELECTED, quint64(quintptr(&path)), 0);
            return;
        }
}

void CFolderTreeCtrl::mousePressEvent(QMouseEvent* event) {
    FlushPending();
    // A right click only opens the context menu; it does not move the selection.
    if (event->button() == Qt::RightButton)
        return event->accept();
    QTreeWidgetItem* item = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : nullptr;
    if (item) {
        const QPoint pos = event->position().toPoint();
        // The box changes on the press, the node and its subtree together, wherever the button is
        // released; anywhere else on the node's row (its picture, its label, the space after it) lists
        // the folder. The branch mark left of the node only opens or closes it.
        if (CheckBoxRect(item).contains(pos))
            ToggleCheck(item);
        else if (visualItemRect(item).contains(pos))
            SelectFolder(item);
    }
    QTreeWidget::mousePressEvent(event);
}

void CFolderTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    FlushPending();
    // A double click arrives in place of its second press: on a box it is a press like the first,
    // and it does not open or close the node.
    if (event->button() == Qt::LeftButton)
        if (QTreeWidgetItem* item = CheckBoxAt(event->position().toPoint())) {
            ToggleCheck(item);
            return event->accept();
        }
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CFolderTreeCtrl::keyPressEvent(QKeyEvent* event) {
    FlushPending();
    // Enter does for the current node what a click on its label does, Space what a press on its box
    // does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        SelectFolder(currentItem());
        return event->accept();
    }
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Select) && plain && currentItem()) {
        ToggleCheck(currentItem());
        return event->accept();
    }
    QTreeWidget::keyPressEvent(event);
}

void CFolderTreeCtrl::contextMenuEvent(QContextMenuEvent* event) {
    FlushPending();
    // From the keyboard (the menu key, Shift+F10) the menu is the current node's, shown at its label.
    const bool fromKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    QTreeWidgetItem* item = fromKeyboard ? currentItem() : itemAt(event->pos());
    if (!item)
        return;
    m_pRightClicked = item;
    const QPoint at =
        fromKeyboard ? viewport()->mapToGlobal(LabelRect(item).bottomLeft()) : event->globalPos();
    m_pContextMenu->exec(at);
}
