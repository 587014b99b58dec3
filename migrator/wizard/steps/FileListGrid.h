#pragma once
// CFileListGrid: the file list of the source files step. Each mailbox (group) name stands once as a
// header row with its databases as rows below it; groups stand in alphabetical order. Group names
// match without regard to case, and every row keeps its group's name in its own data, so nothing is
// parsed back out of a shown text. The step turns the list into FileGroup records for a run.
#include "WizardTypes.h"

#include <QRect>
#include <QStringList>
#include <QTreeWidget>

#include <array>

inline const QString FILE_LIST_COLUMN_GROUP = QStringLiteral("Group Name");
inline const QString FILE_LIST_COLUMN_FILE = QStringLiteral("Database file name");
inline const QString FILE_LIST_COLUMN_SERVER = QStringLiteral("Server");
inline const QString FILE_LIST_COLUMN_TYPE = QStringLiteral("Type");
// The name a screen reader gives the list.
inline const QString FILE_LIST_ACCESSIBLE_NAME = QStringLiteral("Database files");
inline const QString FILE_ALREADY_LISTED_FORMAT =
    QStringLiteral("\"%1\" File already exist in \"%2\" Group.");

class CFileListGrid : public QTreeWidget {
    Q_OBJECT
public:
    // Group, server and type columns are this wide; the file column takes the rest of the list's
    // width, but never less than its minimum (the list then scrolls). A path too long for its column
    // loses its middle, so the file name stays in view; the whole path is the cell's tooltip.
    static constexpr int OTHER_COLUMN_WIDTH = 200;
    static constexpr int FILE_COLUMN_WIDTH = 450;
    static constexpr int FILE_COLUMN_MIN_WIDTH = 150;
    // The file column's width in a list whose rows are `width` pixels wide.
    static int FileColumnWidth(int width);

    explicit CFileListGrid(QWidget* parent = nullptr);

    // Shows the header and the four columns; the list starts empty.
    bool Create(QWidget* parent);

    // Adds a row per file of `group` that the group does not list yet (one message per file that it
    // does), then sorts the groups. Returns true.
    bool AddFileGroup(const FileGroup& group);
    bool IsFileListed(const QString& group, const QString& file, const QString& server,
                      const QString& kind) const;
    // Appends group, file, server and kind of every selected file row; true when any was appended.
    bool GetSelectedRow(QStringList* row) const;
    // Removes the first selected file row and selects the file row that took its place (the first
    // row when it was the last); true when a row was removed. A group without files goes with it.
    bool RemoveSelectedRow();
    void RemoveAllRows();

    void ResetGroupIteration();
    // Fills `group` with the next group of the list; false when no group is left.
    bool GetNextFileGroup(FileGroup* group);
    // Appends each group name once, in list order, except the default group.
    void GetGroupNames(QStringList* names) const;

    // Number of file rows (header rows are not counted).
    int GetRowCount() const;
    // Index (among file rows, in list order) of the current file row, or -1.
    int GetCurrentRow() const;
    void SelectRow(int row); // -1 selects none
    bool HasSelection() const;
    // The file row at `row` (in list order), or null.
    QTreeWidgetItem* FileRow(int row) const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QTreeWidgetItem* FindGroup(const QString& name) const;
    void SortGroups();

    int m_nPosition = 0; // next group header to read
    int m_nRowsRead = 0; // file rows read so far
};

// Where the source files step puts its controls for a client size: the left 207 pixels belong to
// the step list. The button arrangement follows the client width (see the table in the .cpp).
// `needed` holds the widths the six buttons' texts and icons need, in the order Collapse All,
// Expand All, Add File(s), Add Domino File(s), Remove File, Remove All Files; 0 asks nothing.
struct SourceStepLayout {
    QRect list;
    QRect collapseAll, expandAll, addFiles, addDominoFiles, removeFile, removeAllFiles;
    QRect exportButton, previewButton;
};
SourceStepLayout GetSourceStepLayout(int width, int height, const std::array<int, 6>& needed = {});
