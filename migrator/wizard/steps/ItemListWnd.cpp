#include "ItemListWnd.h"

#include "DialogSupport.h"
#include "ImageList.h"
#include "MigrationWorker.h"
#include "QuenlyCommonBaseView.h"
#include "UiThread.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <utility>

QColor ItemRowColor(int kind) {
    switch (kind) {
    case 2:
        return QColor(255, 255, 252);
    case 3:
        return QColor(211, 255, 168);
    case 4:
        return QColor(223, 244, 255);
    case 5:
        return QColor(233, 210, 255);
    case 9:
        return QColor(255, 225, 240);
    default:
        return QColor();
    }
}

int ItemRowHeight(int kind) {
    return kind == 3 || kind == 4 || kind == 5 || kind == 9 ? ITEM_GRID_TALL_ROW_HEIGHT : 0;
}

std::vector<int> ItemColumnWidths(int width, int dateWidth) {
    width = std::max(width, ITEM_GRID_MIN_WIDTH);
    std::vector<int> widths(ITEM_GRID_COLUMNS);
    int others = 0;
    for (int column = 0; column < ITEM_GRID_COLUMNS; ++column) {
        if (column == ITEM_GRID_SUBJECT_COLUMN)
            continue;
        widths[size_t(column)] = width * ITEM_GRID_COLUMN_SHARES[column] / 100;
        others += widths[size_t(column)];
    }
    // A whole date on one line, when the subject can spare the room.
    const int more = dateWidth - widths[ITEM_GRID_DATE_COLUMN];
    if (more > 0 && width - others - more >= *std::max_element(widths.begin(), widths.end())) {
        widths[ITEM_GRID_DATE_COLUMN] += more;
        others += more;
    }
    // The subject takes what is left, the rounding included.
    widths[ITEM_GRID_SUBJECT_COLUMN] = width - others;
    return widths;
}

// --- Model -----------------------------------------------------------------------------------------

int CItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ITEM_GRID_COLUMNS;
}

QVariant CItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= m_rows.size())
        return {};
    const Row& row = m_rows[size_t(index.row())];
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return row.text[column];
    case Qt::AccessibleTextRole:
        // A contact's cells and the attachments hold several lines; a screen reader's name has one.
        return OneLineName(row.text[column]);
    case Qt::DecorationRole:
        if (!m_pImages)
            return {};
        if (column == 0)
            return m_pImages->GetIcon(row.image);
        if (column == 4 && !row.text[4].isEmpty())
            return m_pImages->GetIcon(ITEM_GRID_ATTACHMENT_IMAGE);
        return {};
    case Qt::BackgroundRole: {
        const QColor color = ItemRowColor(row.image);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignTop);
    case Qt::FontRole:
        if (column != 0)
            return {};
        {
            QFont normal = m_headerFont;
            normal.setBold(false);
            return normal;
        }
    case Qt::UserRole:
        return row.noteId;
    default:
        return {};
    }
}

QVariant CItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ITEM_GRID_COLUMNS)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return ITEM_GRID_HEADERS[section];
    case Qt::BackgroundRole:
        return ITEM_GRID_HEADER_BACK;
    case Qt::FontRole:
        return m_headerFont;
    default:
        return {};
    }
}

void CItemListModel::SetImageList(const CImageList* images) {
    m_pImages = images;
    if (!m_rows.empty())
        emit dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ITEM_GRID_COLUMNS - 1));
}

void CItemListModel::Clear() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void CItemListModel::Append(std::vector<Row>&& rows) {
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    endInsertRows();
}

void CItemListModel::LastRowChanged() {
    if (m_rows.empty())
        return;
    const int last = int(m_rows.size()) - 1;
    emit dataChanged(index(last, 0), index(last, ITEM_GRID_COLUMNS - 1));
}

// --- Window ----------------------------------------------------------------------------------------

CItemListWnd::CItemListWnd(QWidget* parent) : QWidget(parent) {
    m_pModel = new CItemListModel(this);
    m_pGrid = new QTableView(this);
    m_pGrid->setObjectName(QStringLiteral("grid"));
    m_pGrid->setProperty("controlId", ITEM_GRID_CONTROL_ID);
    m_pGrid->setModel(m_pModel);
    m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrow keys move through the rows; Tab goes on to the next control.
    m_pGrid->setTabKeyNavigation(false);
    m_pGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pGrid->setWordWrap(true);
    m_pGrid->setIconSize(QSize(16, 16));
    m_pGrid->verticalHeader()->hide();
    m_pGrid->horizontalHeader()->setHighlightSections(false);
    m_pGrid->horizontalHeader()->setSectionsClickable(false);
    m_pGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pGrid->setAccessibleName(ITEM_GRID_ACCESSIBLE_NAME);
    m_pGrid->installEventFilter(this);
    // The rows' width changes with the window and when the vertical scroll bar comes or goes.
    m_pGrid->viewport()->installEventFilter(this);
    connect(m_pGrid, &QTableView::clicked, this, &CItemListWnd::OnGridClick);
    connect(m_pGrid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CItemListWnd::OnSelectionChanged);
    InitColumns();
}

CItemListWnd::~CItemListWnd() = default;

void CItemListWnd::InitColumns() {
    ASSERT_UI_THREAD();
    // The header and the cells are bold; the first column's text is set in the normal font.
    QFont bold = font();
    bold.setBold(true);
    m_pModel->SetHeaderFont(bold);
    m_pGrid->setFont(bold);
    QHeaderView* header = m_pGrid->horizontalHeader();
    header->setFixedHeight(ITEM_GRID_HEADER_HEIGHT);
    FitColumns();
    emit m_pModel->headerDataChanged(Qt::Horizontal, 0, ITEM_GRID_COLUMNS - 1);
}

void CItemListWnd::FitColumns() {
    ASSERT_UI_THREAD();
    // The dates the reader writes are as long as this one; the cell's margins come on top.
    const int dateWidth = m_pGrid->fontMetrics().horizontalAdvance(QStringLiteral("12/31/2026 12:59:59 PM")) +
                          2 * m_pGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pGrid) +
                          8;
    const std::vector<int> widths = ItemColumnWidths(m_pGrid->viewport()->width(), dateWidth);
    for (int column = 0; column < ITEM_GRID_COLUMNS; ++column)
        m_pGrid->setColumnWidth(column, widths[size_t(column)]);
}

void CItemListWnd::SetImageList(const CImageList* images) {
    ASSERT_UI_THREAD();
    m_pModel->SetImageList(images);
}

void CItemListWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_pGrid->setGeometry(rect());
}

// --- Filling, from any thread ----------------------------------------------------------------------

void CItemListWnd::AddItemRow(const QString& text, int image) {
    if (m_pGate && !IsUiThread())
        m_pGate->Pass();
    ++m_nRowCount;
    Op op{Op::Add};
    op.text = text;
    op.image = image;
    Queue(std::move(op));
}

void CItemListWnd::SetLastRowText(int column, const QString& text) {
    if (column < 0 || column >= ITEM_GRID_COLUMNS)
        return;
    Op op{Op::Text};
    op.column = column;
    op.text = text;
    Queue(std::move(op));
}

void CItemListWnd::SetLastRowData(quint32 noteId) {
    Op op{Op::Data};
    op.noteId = noteId;
    Queue(std::move(op));
}

void CItemListWnd::Reset() {
    m_nRowCount = 0;
    Queue(Op{Op::Reset});
}

void CItemListWnd::Queue(Op op) {
    // On the user-interface thread the queue is worked off at once. From a worker one flush is in
    // flight at a time: it takes every row queued until it runs.
    bool flush = IsUiThread();
    {
        QMutexLocker lock(&m_pendingLock);
        m_pending.push_back(std::move(op));
        flush = flush || !m_bFlushPosted;
        m_bFlushPosted = true;
    }
    if (flush)
        RunOnUiThread(this, [this] { FlushPending(); });
}

void CItemListWnd::FlushPending() {
    ASSERT_UI_THREAD();
    std::vector<Op> ops;
    {
        QMutexLocker lock(&m_pendingLock);
        ops.swap(m_pending);
        m_bFlushPosted = false;
    }
    if (ops.empty())
        return;
    // New rows gather here and go into the grid together; the grid's own last row is changed in
    // place only when no new row came before the change.
    std::vector<CItemListModel::Row> added;
    auto commit = [&] {
        const int first = m_pModel->rowCount();
        std::vector<int> heights;
        heights.reserve(added.size());
        for (const CItemListModel::Row& row : added)
            heights.push_back(ItemRowHeight(row.image));
        m_pModel->Append(std::move(added));
        added.clear();
        for (size_t i = 0; i < heights.size(); ++i)
            if (heights[i] > 0)
                m_pGrid->setRowHeight(first + int(i), heights[i]);
    };
    for (Op& op : ops) {
        switch (op.kind) {
        case Op::Reset:
            added.clear();
            m_pModel->Clear();
            InitColumns();
            break;
        case Op::Add: {
            CItemListModel::Row row;
            row.text[0] = std::move(op.text);
            row.image = op.image;
            added.push_back(std::move(row));
            break;
        }
        case Op::Text:
        case Op::Data:
            if (!added.empty()) {
                if (op.kind == Op::Text)
                    added.back().text[op.column] = std::move(op.text);
                else
                    added.back().noteId = op.noteId;
            } else if (CItemListModel::Row* last = m_pModel->LastRow()) {
                if (op.kind == Op::Text)
                    last->text[op.column] = std::move(op.text);
                else
                    last->noteId = op.noteId;
                m_pModel->LastRowChanged();
            }
            break;
        }
    }
    commit();
}

// --- User-interface thread -------------------------------------------------------------------------

QString CItemListWnd::GetItemText(int row, int column) {
    ASSERT_UI_THREAD();
    FlushPending();
    if (row < 1 || row > m_pModel->rowCount() || column < 0 || column >= ITEM_GRID_COLUMNS)
        return {};
    return m_pModel->At(row - 1).text[column];
}

quint32 CItemListWnd::GetItemData(int row) {
    ASSERT_UI_THREAD();
    FlushPending();
    if (row < 1 || row > m_pModel->rowCount())
        return 0;
    return m_pModel->At(row - 1).noteId;
}

int CItemListWnd::GetRowHeight(int row) {
    ASSERT_UI_THREAD();
    FlushPending();
    if (row == 0)
        return m_pGrid->horizontalHeader()->height();
    return m_pGrid->rowHeight(row - 1);
}

QColor CItemListWnd::GetRowColor(int row) {
    ASSERT_UI_THREAD();
    FlushPending();
    if (row < 1 || row > m_pModel->rowCount())
        return {};
    return m_pModel->index(row - 1, 0).data(Qt::BackgroundRole).value<QColor>();
}

void CItemListWnd::SendItemSelected(int gridRow) {
    if (gridRow < 1 || gridRow > m_pModel->rowCount())
        return;
    const quint32 noteId = m_pModel->At(gridRow - 1).noteId;
    for (QObject* p = parent(); p; p = p->parent())
        if (auto* step = qobject_cast<CQuenlyCommonBaseView*>(p)) {
            step->HandleMessage(WM_ITEM_SELECTED, noteId, gridRow);
            return;
        }
}

void CItemListWnd::OnGridClick(const QModelIndex& index) {
    ASSERT_UI_THREAD();
    if (index.isValid() && index.column() >= 0 && index.column() < ITEM_GRID_COLUMNS)
        SendItemSelected(index.row() + 1);
}

void CItemListWnd::OnSelectionChanged() {
    // A press of a key or a mouse button previews once it is let go (a click through `clicked`, a
    // key in the filter below). A selection made any other way, by a screen reader's select action
    // say, previews the row at once and makes it the current row, so the arrow keys go on from it.
    if (m_bKeyDown || m_bMouseDown) {
        m_bSelectedDuringKey = m_bKeyDown;
        return;
    }
    const QModelIndexList rows = m_pGrid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const QModelIndex selected = rows.first();
    if (m_pGrid->currentIndex().row() != selected.row())
        m_pGrid->selectionModel()->setCurrentIndex(selected, QItemSelectionModel::NoUpdate);
    SendItemSelected(selected.row() + 1);
}

bool CItemListWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pGrid->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    if (watched == m_pGrid->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick))
        m_bMouseDown = true;
    if (watched == m_pGrid->viewport() && event->type() == QEvent::MouseButtonRelease)
        m_bMouseDown = false;
    if (watched == m_pGrid && event->type() == QEvent::FocusOut)
        m_bKeyDown = m_bMouseDown = false;
    // Ctrl, Shift and the like move nothing themselves: Ctrl+Home previews once, when Home is let go,
    // whether Ctrl is let go before or after it.
    static const QSet<int> modifiers = {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_AltGr,
                                        Qt::Key_Meta};
    const bool modifierKey = (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
                             modifiers.contains(static_cast<QKeyEvent*>(event)->key());
    if (watched == m_pGrid && event->type() == QEvent::KeyPress && !modifierKey)
        m_bKeyDown = true;
    if (watched == m_pGrid && event->type() == QEvent::KeyRelease && !modifierKey) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Each key that moves the current row previews where it landed once the key is let go (not
        // each row an auto-repeat passes); so does any other key that changed the selection.
        static const QSet<int> moves = {Qt::Key_Up,       Qt::Key_Down, Qt::Key_Home,
                                        Qt::Key_End,      Qt::Key_PageUp, Qt::Key_PageDown};
        if (!key->isAutoRepeat()) {
            m_bKeyDown = false;
            const bool selected = std::exchange(m_bSelectedDuringKey, false);
            const QModelIndex current = m_pGrid->currentIndex();
            if ((moves.contains(key->key()) || selected) && current.isValid())
                SendItemSelected(current.row() + 1);
        }
    }
    return QWidget::eventFilter(watched, event);
}
