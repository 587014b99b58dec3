#pragma once
// LNViewFolder: a view or a folder of a database with its ordered entries; LNVFEntry: one entry,
// naming one document by its note ID. Copies are handles on the same view or folder. The entries
// are read when it is opened and kept until it is closed.
#include "LNDocument.h"
#include "LNString.h"

#include <memory>
#include <vector>

struct LNDatabaseImpl;
struct LNViewFolderImpl;

class LNVFEntry {
public:
    LNVFEntry() = default;

    LNNOTEID GetNoteID() const { return m_noteId; }
    // The entry's document, not yet open. An entry may outlive its document (a deleted document
    // leaves its entries until the view catches up); opening such a document fails.
    LNSTATUS GetDocument(LNDocument* document) const;

private:
    friend class LNViewFolder;
    std::shared_ptr<LNDatabaseImpl> m_db;
    LNNOTEID m_noteId = 0;
};

class LNViewFolder {
public:
    LNViewFolder() = default;

    LNSTATUS Open(LNINT options = 0); // `options` is reserved (0)
    LNSTATUS Close();
    LNBOOL IsOpen() const;

    LNBOOL IsFolder() const;
    LNString GetName() const;
    // The number of entries (also when the view is not open).
    LNINT GetEntryCount() const;
    // Entry `index` (0-based) of an open view; out of range or not open fails and gives an empty entry.
    LNVFEntry operator[](LNINT index) const;

    // Writing: appends the saved document as the view's last entry.
    LNSTATUS AppendDocument(const LNDocument& document);

private:
    friend class LNDatabase;
    std::shared_ptr<LNViewFolderImpl> m_impl;
};

class LNViewFolderArray {
public:
    LNINT GetCount() const { return LNINT(m_viewFolders.size()); }
    LNViewFolder operator[](LNINT index) const;

private:
    friend class LNDatabase;
    std::vector<LNViewFolder> m_viewFolders;
};
