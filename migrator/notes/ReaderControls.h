#pragma once
// The controls that the Notes reader fills, seen from the Notes side: small interfaces holding
// exactly the operations the reader calls. The wizard's controls implement them; the reader may be
// called on a worker thread, so an implementation passes each call to its own thread (queued, in
// order) and never blocks the worker on the user-interface thread.
#include <QString>
#include <QtGlobal>

// A node of the folder tree as the reader sees it: an opaque token that the tree hands out and
// understands in later calls. 0 is no node.
using FolderTreeNode = quintptr;

// The folder tree of the folder selection step.
class IFolderTreeCtrl {
public:
    virtual ~IFolderTreeCtrl() = default;
    virtual bool HasWindow() const = 0;
    // Inserts a path of levels each ended by "\" under the root and returns the node of its last
    // level; new nodes get `image` as image and selected image and `itemData` as item data.
    virtual FolderTreeNode InsertFolderPath(const QString& path, int image, quintptr itemData) = 0;
    virtual void SetItemData(FolderTreeNode node, quintptr itemData) = 0;
    virtual void Expand(FolderTreeNode node) = 0;
    virtual void SetCheck(FolderTreeNode node, bool checked) = 0;
};

// The wait dialog shown while a database is scanned or a folder listed.
class IDlgPleaseWait {
public:
    virtual ~IDlgPleaseWait() = default;
    virtual bool HasWindow() const = 0;
    // Sets the position (0 to 100) of the dialog's progress bar and redraws the bar.
    virtual void SetProgressPos(int position) = 0;
    // Shows FormatScanStatus(folders, items, lastFolder) in the dialog's label.
    virtual void UpdateScanStatus(int folders, int items, const QString& lastFolder) = 0;
};

// A progress bar of the migration step: position 0 to 100 and a caption.
class IPercentProgressCtrl {
public:
    virtual ~IPercentProgressCtrl() = default;
    virtual bool HasWindow() const = 0;
    virtual void SetPos(int position) = 0;
    virtual void SetWindowText(const QString& text) = 0;
    // The caption and the position that goes with it, shown together: a bar that shows one never
    // shows the other's predecessor beside it.
    virtual void SetProgress(int position, const QString& text) {
        SetWindowText(text);
        SetPos(position);
    }
};

// The item list of the folder selection step: rows appended one at a time.
class IItemListWnd {
public:
    virtual ~IItemListWnd() = default;
    // Appends a row with `text` and image `image` in its first column.
    virtual void AddItemRow(const QString& text, int image) = 0;
    // Sets column `column` (1 to 4) of the last row.
    virtual void SetLastRowText(int column, const QString& text) = 0;
    // Stores the note ID as the last row's item data.
    virtual void SetLastRowData(quint32 noteId) = 0;
};

// The label text of the wait dialog while a database is scanned.
inline const QString SCAN_STATUS_FORMAT =
    QStringLiteral("Please wait, the file is being scanned for emails and other items ...\r\n\r\n"
                   "Total Folder Found     :%1  Total Email Found    :%2\r\nLast Folder Found     :%3");

inline QString FormatScanStatus(int folders, int items, const QString& lastFolder) {
    return SCAN_STATUS_FORMAT.arg(QString::number(folders), QString::number(items), lastFolder);
}
