#pragma once
// LNDatabase: one database (one file) of the local data folder or of a server, as the session hands
// it out (LNNotesSession::GetDatabase, GetDatabases, CreateDatabase). Copies are handles on the same
// database. Reading needs it open; Open opens the file read-only and checks that it is one of ours.
#include "LNDocument.h"
#include "LNString.h"
#include "LNViewFolder.h"

#include <memory>
#include <vector>

struct LNDatabaseImpl;

class LNDatabase {
public:
    LNDatabase() = default;

    // Fails with LNERR_FILE_NOT_FOUND, LNERR_ACCESS_DENIED (the user may not read the file or a
    // folder on its way), LNERR_NOT_A_DATABASE (not one of our databases),
    // LNERR_DATABASE_DAMAGED (cut short or unreadable) or LNERR_NEWER_FORMAT. `options` is reserved.
    LNSTATUS Open(LNINT options = 0);
    // Closes the database; a database made by CreateDatabase stores what was written first.
    LNSTATUS Close();
    LNBOOL IsOpen() const;
    LNBOOL IsWritable() const;

    // Every view and folder in the order they were made. `all` is accepted for every value.
    LNSTATUS GetViewFolders(LNViewFolderArray* viewFolders, LNBOOL all = TRUE) const;
    // Names are compared without regard to case.
    LNBOOL ViewFolderExists(const LNString& name) const;
    LNSTATUS GetViewFolder(const LNString& name, LNViewFolder* viewFolder) const;
    // The document of that note ID, not yet open. LNERR_NOTE_NOT_FOUND / LNERR_NOTE_DELETED.
    LNSTATUS GetDocument(LNNOTEID noteId, LNDocument* document) const;

    // The file name alone ("jdoe.nsf") and the path the database is addressed by: relative to the
    // data folder of its server (or of the local installation) when listed by GetDatabases, else as
    // it was given to GetDatabase. Both are known before the database is opened.
    LNString GetFilename() const;
    LNString GetFilepath() const;
    LNString GetTitle() const;

    // The note IDs of every document of the database, whichever views and folders list it (none
    // may), in ascending order; deletion stubs are not documents and are left out.
    LNSTATUS GetDocumentNoteIDs(std::vector<LNNOTEID>* noteIds) const;

    // Writing (a database made by LNNotesSession::CreateDatabase).
    LNSTATUS SetTitle(const LNString& title);
    LNSTATUS CreateFolder(const LNString& name, LNViewFolder* folder);
    LNSTATUS CreateView(const LNString& name, LNViewFolder* view);
    LNSTATUS CreateDocument(LNDocument* document);
    // Leaves a deletion stub: the note ID stays known and the view and folder entries that name it
    // remain; opening the document fails with LNERR_NOTE_DELETED.
    LNSTATUS DeleteDocument(LNNOTEID noteId);

private:
    friend class LNNotesSession;
    LNSTATUS CreateViewFolder(const LNString& name, bool isFolder, LNViewFolder* result);
    std::shared_ptr<LNDatabaseImpl> m_impl;
};

class LNDatabaseArray {
public:
    LNINT GetCount() const { return LNINT(m_databases.size()); }
    LNDatabase operator[](LNINT index) const;

private:
    friend class LNNotesSession;
    std::vector<LNDatabase> m_databases;
};
