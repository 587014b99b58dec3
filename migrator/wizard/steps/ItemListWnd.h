#pragma once
// CItemListWnd: the items of one folder in a grid (From, Subject, Date, Size in Bytes, Attachment)
// with a picture and a colour per kind of item. The Notes reader appends rows from the item listing
// thread through IItemListWnd; the rows reach the grid through one queue that the user-interface
// thread works off in order and in batches, so a large folder never waits on the screen row by row.
// Clicking a data row, letting go of a key that moved to a row, or selecting a row any other way (a
// screen reader's select action) selects that item for the preview.
#include "ReaderControls.h"
#include "WizardTypes.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QMutex>
#include <QTableView>
#include <QWidget>

#include <atomic>
#include <vector>

class CImageList;
class CPauseGate;

constexpr int ITEM_GRID_CONTROL_ID = 100;
// The columns share the grid's width in these parts (of 100), the subject widest. A grid narrower
// than the minimum width shares that and scrolls, rather than showing slivers of columns.
constexpr int ITEM_GRID_COLUMN_SHARES[5] = {21, 33, 20, 11, 15};
constexpr int ITEM_GRID_SUBJECT_COLUMN = 1;
constexpr int ITEM_GRID_DATE_COLUMN = 2;
constexpr int ITEM_GRID_MIN_WIDTH = 400;
constexpr int ITEM_GRID_HEADER_HEIGHT = 20;
// Rows of calendar entries, contacts, tasks and journal entries are this high; mail rows keep the
// grid's default height.
constexpr int ITEM_GRID_TALL_ROW_HEIGHT = 50;
// The image of an Attachment cell that is not empty.
constexpr int ITEM_GRID_ATTACHMENT_IMAGE = 15;
inline const QColor ITEM_GRID_HEADER_BACK = QColor(198, 226, 255);
// The name a screen reader gives the grid.
inline const QString ITEM_GRID_ACCESSIBLE_NAME = QStringLiteral("Items");

// The widths of the five columns in a grid whose rows are `width` pixels wide. The date column gets
// at least `dateWidth` (what a date needs in the grid's font) as long as the subject stays the
// widest.
std::vector<int> ItemColumnWidths(int width, int dateWidth = 0);

// The background colour of a row of that kind; invalid for a kind that keeps the default.
QColor ItemRowColor(int kind);
// The height of a row of that kind; 0 for a kind that keeps the default.
int ItemRowHeight(int kind);

class CItemListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        QString text[ITEM_GRID_COLUMNS];
        int image = 0;
        quint32 noteId = 0;
    };
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetImageList(const CImageList* images);
    void SetHeaderFont(const QFont& font) { m_headerFont = font; }
    void Clear();
    void Append(std::vector<Row>&& rows);
    Row* LastRow() { return m_rows.empty() ? nullptr : &m_rows.back(); }
    void LastRowChanged();
    const Row& At(int row) const { return m_rows[size_t(row)]; }

private:
    std::vector<Row> m_rows;
    const CImageList* m_pImages = nullptr;
    QFont m_headerFont;
};

class CItemListWnd : public QWidget, public IItemListWnd {
    Q_OBJECT
public:
    explicit CItemListWnd(QWidget* parent = nullptr);
    ~CItemListWnd() override;

    // IItemListWnd; callable from any thread.
    void AddItemRow(const QString& text, int image) override;
    void SetLastRowText(int column, const QString& text) override;
    void SetLastRowData(quint32 noteId) override;
    // Deletes every row and sets up the columns again; callable from any thread.
    void Reset();
    // The number of data rows, counting those still on their way to the grid; any thread.
    int GetItemCount() const { return m_nRowCount.load(); }
    // A worker that fills the list passes this gate before every row (null: none).
    void SetWorkerGate(CPauseGate* gate) { m_pGate = gate; }

    // User-interface thread. Rows are counted from 1 below the header row, as in the grid.
    void InitColumns();
    void SetImageList(const CImageList* images);
    QString GetItemText(int row, int column);
    quint32 GetItemData(int row);
    // The height of grid row `row` (0 is the header row).
    int GetRowHeight(int row);
    QColor GetRowColor(int row);
    QTableView* GetGrid() const { return m_pGrid; }
    CItemListModel* GetModel() const { return m_pModel; }
    // Works off the queue now; what a worker's calls queue runs here.
    void FlushPending();
    // Gives the columns their share of the grid's width.
    void FitColumns();

    // A data cell was clicked: the item of its row is selected.
    void OnGridClick(const QModelIndex& index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Op {
        enum Kind { Add, Text, Data, Reset };
        explicit Op(Kind k) : kind(k) {}
        Kind kind;
        int column = 0;
        int image = 0;
        quint32 noteId = 0;
        QString text;
    };
    void Queue(Op op);
    void SendItemSelected(int gridRow);
    void OnSelectionChanged();

    QTableView* m_pGrid = nullptr;
    CItemListModel* m_pModel = nullptr;
    QMutex m_pendingLock;
    std::vector<Op> m_pending;
    bool m_bFlushPosted = false;
    std::atomic<int> m_nRowCount{0};
    CPauseGate* m_pGate = nullptr;
    // A key or a mouse button is held on the grid; what it selects previews once it is let go.
    bool m_bKeyDown = false;
    bool m_bMouseDown = false;
    bool m_bSelectedDuringKey = false;
};
