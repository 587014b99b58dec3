#include "FileListGrid.h"

#include "OsMessageBox.h"
#include "SystemImageList.h"

#include <QEvent>
#include <QHeaderView>

#include <algorithm>
#include <vector>

namespace {
enum Column { COLUMN_GROUP = 0, COLUMN_FILE = 1, COLUMN_SERVER = 2, COLUMN_TYPE = 3 };
constexpr int GROUP_NAME_ROLE = Qt::UserRole;

QString GroupNameOf(const QTreeWidgetItem* item) {
    return item->data(COLUMN_GROUP, GROUP_NAME_ROLE).toString();
}

bool SameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

CFileListGrid::CFileListGrid(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("FileListGrid"));
    setColumnCount(4);
    setHeaderLabels(
        {FILE_LIST_COLUMN_GROUP, FILE_LIST_COLUMN_FILE, FILE_LIST_COLUMN_SERVER, FILE_LIST_COLUMN_TYPE});
    const int widths[] = {OTHER_COLUMN_WIDTH, FILE_COLUMN_WIDTH, OTHER_COLUMN_WIDTH, OTHER_COLUMN_WIDTH};
    for (int column = 0; column < 4; ++column)
        setColumnWidth(column, widths[column]);
    setTextElideMode(Qt::ElideMiddle);
    setAccessibleName(FILE_LIST_ACCESSIBLE_NAME);
    header()->setSectionsClickable(false);
    header()->setSortIndicatorShown(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setRootIsDecorated(true);
    setFrameShape(QFrame::Box);
}

int CFileListGrid::FileColumnWidth(int width) {
    return std::max(FILE_COLUMN_MIN_WIDTH, width - 3 * OTHER_COLUMN_WIDTH);
}

bool CFileListGrid::viewportEvent(QEvent* event) {
    // The rows' width changes with the list and when the vertical scroll bar comes or goes.
    if (event->type() == QEvent::Resize)
        setColumnWidth(COLUMN_FILE, FileColumnWidth(viewport()->width()));
    return QTreeWidget::viewportEvent(event);
}

bool CFileListGrid::Create(QWidget* parent) {
    setParent(parent);
    header()->show();
    show();
    return true;
}

QTreeWidgetItem* CFileListGrid::FindGroup(const QString& name) const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (SameText(GroupNameOf(topLevelItem(i)), name))
            return topLevelItem(i);
    return nullptr;
}

bool CFileListGrid::IsFileListed(const QString& group, const QString& file, const QString& server,
                                 const QString& kind) const {
    const QTreeWidgetItem* header = FindGroup(group);
    if (!header)
        return false;
    for (int i = 0; i < header->childCount(); ++i) {
        const QTreeWidgetItem* row = header->child(i);
        if (SameText(row->text(COLUMN_FILE), file) && SameText(row->text(COLUMN_SERVER), server) &&
            SameText(row->text(COLUMN_TYPE), kind))
            return true;
    }
    return false;
}

bool CFileListGrid::AddFileGroup(const FileGroup& group) {
    for (int i = 0; i < group.FileCount(); ++i) {
        const QString server = i < group.Servers.size() ? group.Servers[i] : QString();
        const QString kind = i < group.Kinds.size() ? group.Kinds[i] : QString();
        if (IsFileListed(group.GroupName, group.Files[i], server, kind)) {
            OsMessageBox(FILE_ALREADY_LISTED_FORMAT.arg(group.Files[i], group.GroupName));
            continue;
        }
        QTreeWidgetItem* header = FindGroup(group.GroupName);
        if (!header) {
            // A header row shows the column heading and the name; the name itself is its data.
            header = new QTreeWidgetItem(this);
            header->setText(COLUMN_GROUP, FILE_LIST_COLUMN_GROUP + QStringLiteral(": ") + group.GroupName);
            header->setData(COLUMN_GROUP, GROUP_NAME_ROLE, group.GroupName);
            header->setFlags(Qt::ItemIsEnabled);
        }
        // Every row of a group carries the name its group was first listed under.
        const QString name = GroupNameOf(header);
        auto* row = new QTreeWidgetItem(header);
        row->setText(COLUMN_GROUP, name);
        // The group cell shows the small icon of the database file's type.
        const int icon = CSystemImageList::GetFileIconIndex(group.Files[i], true);
        row->setIcon(COLUMN_GROUP, CSystemImageList::GetSystemImageList(true)->GetIcon(icon));
        row->setData(COLUMN_GROUP, GROUP_NAME_ROLE, name);
        row->setText(COLUMN_FILE, group.Files[i]);
        row->setText(COLUMN_SERVER, server);
        row->setText(COLUMN_TYPE, kind);
        row->setToolTip(COLUMN_FILE, group.Files[i]);
    }
    SortGroups();
    return true;
}

void CFileListGrid::SortGroups() {
    QList<QTreeWidgetItem*> headers;
    while (topLevelItemCount() > 0)
        headers.append(takeTopLevelItem(0));
    std::stable_sort(headers.begin(), headers.end(), [](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return GroupNameOf(a).compare(GroupNameOf(b), Qt::CaseInsensitive) < 0;
    });
    addTopLevelItems(headers);
    for (QTreeWidgetItem* header : headers)
        header->setFirstColumnSpanned(true);
    // Taking the items out collapsed them; after an addition every group shows its rows.
    expandAll();
}

int CFileListGrid::GetRowCount() const {
    int count = 0;
    for (int i = 0; i < topLevelItemCount(); ++i)
        count += topLevelItem(i)->childCount();
    return count;
}

QTreeWidgetItem* CFileListGrid::FileRow(int row) const {
    if (row < 0)
        return nullptr;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* header = topLevelItem(i);
        if (row < header->childCount())
            return header->child(row);
        row -= header->childCount();
    }
    return nullptr;
}

int CFileListGrid::GetCurrentRow() const {
    int index = 0;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QTreeWidgetItem* header = topLevelItem(i);
        for (int j = 0; j < header->childCount(); ++j, ++index)
            if (header->child(j) == currentItem())
                return index;
    }
    return -1;
}

void CFileListGrid::SelectRow(int row) {
    clearSelection();
    QTreeWidgetItem* item = FileRow(row);
    setCurrentItem(item);
    if (item)
        item->setSelected(true);
}

bool CFileListGrid::HasSelection() const {
    for (const QTreeWidgetItem* item : selectedItems())
        if (item->parent())
            return true;
    return false;
}

bool CFileListGrid::GetSelectedRow(QStringList* row) const {
    bool appended = false;
    for (int index = 0; QTreeWidgetItem* item = FileRow(index); ++index) {
        if (!item->isSelected())
            continue;
        *row << GroupNameOf(item) << item->text(COLUMN_FILE) << item->text(COLUMN_SERVER)
             << item->text(COLUMN_TYPE);
        appended = true;
    }
    return appended;
}

bool CFileListGrid::RemoveSelectedRow() {
    for (int index = 0; QTreeWidgetItem* item = FileRow(index); ++index) {
        if (!item->isSelected())
            continue;
        QTreeWidgetItem* header = item->parent();
        delete item;
        if (header->childCount() == 0)
            delete header;
        SelectRow(index < GetRowCount() ? index : 0);
        return true;
    }
    return false;
}

void CFileListGrid::RemoveAllRows() {
    clear();
    ResetGroupIteration();
}

void CFileListGrid::ResetGroupIteration() {
    m_nPosition = 0;
    m_nRowsRead = 0;
}

bool CFileListGrid::GetNextFileGroup(FileGroup* group) {
    if (m_nRowsRead >= GetRowCount() || m_nPosition >= topLevelItemCount())
        return false;
    const QTreeWidgetItem* header = topLevelItem(m_nPosition++);
    bool read = false;
    for (int j = 0; j < header->childCount(); ++j) {
        const QTreeWidgetItem* row = header->child(j);
        ++m_nRowsRead;
        group->GroupName = GroupNameOf(row);
        group->AddFile(row->text(COLUMN_FILE), row->text(COLUMN_SERVER), row->text(COLUMN_TYPE));
        read = true;
    }
    return read;
}

void CFileListGrid::GetGroupNames(QStringList* names) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const QString name = GroupNameOf(topLevelItem(i));
        if (!IsDefaultGroupName(name))
            names->append(name);
    }
}

// Button arrangements by client width (x of the top-left corner; buttons 118 x 23):
//   957 and more, or 582 and less: one row at y 40, the list at y 70;
//   833 to 956, 708 to 832 and 583 to 707: the buttons that no longer fit move to a second row at
//   y 68, and the list starts at y 100.
// In each row Collapse All and Expand All stand from the left at 207, the file buttons right-aligned
// at w - 7, 7 pixels apart. A button whose text and icon need more than 118 pixels is as wide as it
// needs; when a row then runs short, the buttons that need less than they have give up the
// difference, so every text stays whole.
SourceStepLayout GetSourceStepLayout(int w, int h, const std::array<int, 6>& needed) {
    constexpr int BUTTON_W = 118;
    constexpr int BUTTON_H = 23;
    constexpr int GAP = 7;
    constexpr int LEFT = 207;
    constexpr int ROW1 = 40;
    constexpr int ROW2 = 68;
    enum { COLLAPSE, EXPAND, ADD, DOMINO, REMOVE, REMOVE_ALL, COUNT };
    SourceStepLayout layout;
    layout.exportButton = QRect(w - 125, h - 45, BUTTON_W, BUTTON_H);
    layout.previewButton = QRect(w - 250, h - 45, BUTTON_W, BUTTON_H);
    const bool oneRow = w >= 957 || w <= 582;
    layout.list = oneRow ? QRect(207, 70, w - 214, h - 137) : QRect(207, 100, w - 214, h - 167);

    // The four file buttons keep their order; those that no longer fit the first row stand on the
    // second.
    const int filesOnFirstRow = oneRow ? 4 : w >= 833 ? 3 : 2;
    const bool expandOnFirstRow = oneRow || w >= 708;
    struct Row {
        int y;
        std::vector<int> left, right;
    };
    Row rows[2] = {{ROW1, {COLLAPSE}, {}}, {ROW2, {}, {}}};
    rows[expandOnFirstRow ? 0 : 1].left.push_back(EXPAND);
    for (int i = 0; i < 4; ++i)
        rows[i < filesOnFirstRow ? 0 : 1].right.push_back(ADD + i);

    QRect* const places[COUNT] = {&layout.collapseAll,    &layout.expandAll,  &layout.addFiles,
                                  &layout.addDominoFiles, &layout.removeFile, &layout.removeAllFiles};
    for (const Row& row : rows) {
        std::vector<int> buttons = row.left;
        buttons.insert(buttons.end(), row.right.begin(), row.right.end());
        int widths[COUNT] = {};
        int total = GAP * (int(buttons.size()) - 1);
        int slack = 0;
        for (int b : buttons) {
            widths[b] = std::max(BUTTON_W, needed[size_t(b)]);
            total += widths[b];
            if (needed[size_t(b)] > 0)
                slack += widths[b] - needed[size_t(b)];
        }
        // Too wide for the row: the buttons with room to spare give it up, in proportion.
        const int excess = std::min(total - (w - GAP - LEFT), slack);
        if (excess > 0) {
            int given = 0, seen = 0;
            for (int b : buttons) {
                if (needed[size_t(b)] <= 0)
                    continue;
                seen += widths[b] - needed[size_t(b)];
                const int upTo = excess * seen / slack;
                widths[b] -= upTo - given;
                given = upTo;
            }
        }
        int x = LEFT;
        for (int b : row.left) {
            *places[b] = QRect(x, row.y, widths[b], BUTTON_H);
            x += widths[b] + GAP;
        }
        x = w - GAP;
        for (auto it = row.right.rbegin(); it != row.right.rend(); ++it) {
            x -= widths[*it];
            *places[*it] = QRect(x, row.y, widths[*it], BUTTON_H);
            x -= GAP;
        }
    }
    return layout;
}
