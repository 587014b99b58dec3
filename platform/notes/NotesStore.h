#pragma once
// Inside the library only: one database file, an SQLite file of the layout described in README.md.
// Every failure is thrown as LNFailure with the library's status. One connection per open
// database; a mutex serialises its statements, because the reader opens a database on one thread
// and uses it from another (never from two at once, but the store does not rely on that).
#include "LNGlobal.h"
#include "SqliteStatement.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

class NotesStore {
public:
    // The mark that makes an SQLite file one of our databases (PRAGMA application_id) and the
    // format version of the layout (PRAGMA user_version) that this library writes and reads.
    static constexpr int APPLICATION_ID = 0x50564E53; // "PVNS"
    static constexpr int FORMAT_VERSION = 1;

    struct ViewFolderRow {
        qint64 id = 0;
        QByteArray name;
        bool isFolder = false;
    };
    struct ItemRow {
        QByteArray name;
        LNITEMTYPE type = LNITEMTYPE_NONE;
        LNINT flags = 0;
        QByteArray value;
        QByteArray rich; // rich text only: the paragraphs and styles
    };
    struct AttachmentRow {
        qint64 id = 0;
        QByteArray name;
        LNSIZE size = 0;
    };
    struct NewAttachment {
        QByteArray name;
        QByteArray data;
    };
    struct NoteRow {
        QByteArray created;
        QByteArray modified;
        LNSIZE size = 0;
    };

    // Opens an existing database, read-only unless `writable`. Checks that the file is one of ours,
    // of a format this version reads, and not cut short.
    static std::shared_ptr<NotesStore> Open(const QString& file, bool writable);
    // Creates a new database file (failing when the file exists) and opens it for writing. Writes
    // gather in one transaction that Commit (or closing the store) ends.
    static std::shared_ptr<NotesStore> Create(const QString& file, const QByteArray& title);

    ~NotesStore();
    NotesStore(const NotesStore&) = delete;
    NotesStore& operator=(const NotesStore&) = delete;

    bool IsWritable() const { return m_writable; }
    QByteArray Title();

    std::vector<ViewFolderRow> ViewFolders();
    std::vector<LNNOTEID> Entries(qint64 viewFolderId);
    LNINT EntryCount(qint64 viewFolderId);
    // The note IDs of every document that is not a deletion stub, in ascending order.
    std::vector<LNNOTEID> LiveNotes();

    // Fails with LNERR_NOTE_NOT_FOUND or LNERR_NOTE_DELETED.
    void CheckNote(LNNOTEID id);
    // The note's row, its items and its attachments, as they stand at one moment.
    NoteRow LoadNote(LNNOTEID id, std::vector<ItemRow>* items, std::vector<AttachmentRow>* attachments);
    std::vector<AttachmentRow> Attachments(LNNOTEID id);
    void DetachAttachment(qint64 attachmentId, const QString& path);

    // Writing (a store opened writable only).
    void SetTitle(const QByteArray& title);
    qint64 CreateViewFolder(const QByteArray& name, bool isFolder);
    void AppendEntry(qint64 viewFolderId, LNNOTEID id);
    LNNOTEID CreateNote(const QByteArray& created, const QByteArray& modified);
    // Replaces the note's items, adds the new attachments and sets its times; returns its size.
    LNSIZE SaveNote(LNNOTEID id, const QByteArray& created, const QByteArray& modified,
                    const std::vector<ItemRow>& items, const std::vector<NewAttachment>& newAttachments);
    void DeleteNote(LNNOTEID id);
    void Commit();

private:
    NoteRow ReadNoteRow(LNNOTEID id, CSqliteStatement& statement);
    // The note IDs a statement's rows give in their first column; the caller holds the lock.
    std::vector<LNNOTEID> NoteIds(CSqliteStatement& statement);
    std::vector<AttachmentRow> ReadAttachments(LNNOTEID id);
    NotesStore(sqlite3* db, bool writable);
    // The statement of a slot, prepared once and kept; borrowed for one use.
    CSqliteStatement Statement(int slot, const char* sql);
    // Begins the transaction that the writes gather in (until Commit or the close).
    void BeginWriting();
    [[noreturn]] void FailFromSqlite(int rc);
    void Check(int rc);
    void RequireWritable();
    void Execute(const char* sql);

    sqlite3* m_db = nullptr;
    bool m_writable = false;
    CSqliteTransaction m_transaction;
    std::mutex m_mutex;
    std::vector<sqlite3_stmt*> m_statements;
    std::map<qint64, qint64> m_nextPosition;
    LNNOTEID m_nextNoteId = 0;
};
