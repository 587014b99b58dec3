#pragma once
// Inside the library only: the shared state behind the value classes. Copies of an LNDatabase,
// LNViewFolder or LNDocument share one of these, as handles on the same database, view or note.
#include "LNInternal.h"
#include "NotesStore.h"

#include <QString>

#include <memory>
#include <vector>

struct LNDatabaseImpl {
    QString file;                      // the file on disk
    QByteArray filepath;               // the path the database is addressed by (GetFilepath)
    std::shared_ptr<NotesStore> store; // set while open

    NotesStore& Store() const {
        if (!store)
            LNFail(LNERR_DATABASE_NOT_OPEN);
        return *store;
    }
};

struct LNViewFolderImpl {
    std::shared_ptr<LNDatabaseImpl> db;
    qint64 id = 0;
    QByteArray name;
    bool isFolder = false;
    bool open = false;
    std::vector<LNNOTEID> entries; // while open
};

struct LNNoteImpl {
    std::shared_ptr<LNDatabaseImpl> db;
    LNNOTEID id = 0;
    bool open = false;
    QByteArray created;
    QByteArray modified;
    LNSIZE size = 0;
    std::vector<NotesStore::ItemRow> items;
    // The saved attachments as the note was read with its items, while `attachmentsRead`; a save
    // adds to them, and they are read from the store again after it.
    std::vector<NotesStore::AttachmentRow> attachments;
    bool attachmentsRead = false;
    std::vector<NotesStore::NewAttachment> newAttachments; // created, not yet saved
};
