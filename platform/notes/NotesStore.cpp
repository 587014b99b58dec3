/*
 * Keeps one SQLite database file behind a store: Open checks an existing file (permission, kind,
 * application id, format version, length, readable tables) and Create lays out the schema and
 * commits it, both handing back a shared NotesStore. Every public method takes m_mutex, borrows a
 * prepared statement from its slot through Statement and turns any SQLite error into an LNFailure
 * through Check and StatusOf. A writable store always has an immediate transaction open: Open or
 * Create begins it, Commit ends it and begins the next, and the destructor commits what is left.
 * The per-folder next position and the next note ID are read from the tables on first use and from
 * then on only advanced in memory.
 */
#include "NotesStore.h"

#include "LNInternal.h"
#include "SqliteStatement.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Run in this order by Create inside its first transaction. The attachments table keeps a rowid
// (att_id), which DetachAttachment needs because SQLite's blob I/O addresses a row by its rowid;
// the WITHOUT ROWID tables are keyed by their composite primary keys instead.
const char* const SCHEMA[] = {
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID",
    "CREATE TABLE notes(note_id INTEGER PRIMARY KEY, created TEXT NOT NULL, modified TEXT NOT NULL,"
    " size INTEGER NOT NULL DEFAULT 0, deleted INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE items(note_id INTEGER NOT NULL, seq INTEGER NOT NULL, name TEXT NOT NULL,"
    " type INTEGER NOT NULL, flags INTEGER NOT NULL, value BLOB NOT NULL, rich BLOB,"
    " PRIMARY KEY(note_id, seq)) WITHOUT ROWID",
    "CREATE TABLE attachments(att_id INTEGER PRIMARY KEY, note_id INTEGER NOT NULL, seq INTEGER NOT NULL,"
    " name TEXT NOT NULL, size INTEGER NOT NULL, data BLOB NOT NULL)",
    "CREATE INDEX attachments_note ON attachments(note_id, seq)",
    "CREATE TABLE view_folders(vf_id INTEGER PRIMARY KEY, name TEXT NOT NULL, is_folder INTEGER NOT NULL)",
    "CREATE TABLE entries(vf_id INTEGER NOT NULL, position INTEGER NOT NULL, note_id INTEGER NOT NULL,"
    " PRIMARY KEY(vf_id, position)) WITHOUT ROWID",
};

// The first note ID handed out, and the step between IDs (note IDs are multiples of four).
constexpr LNNOTEID FIRST_NOTE_ID = 0x8F6;
constexpr LNNOTEID NOTE_ID_STEP = 4;

// Indexes into m_statements, which SLOT_COUNT sizes. A slot keeps the first SQL text prepared for
// it, so every caller of a slot must pass the same statement; S_TITLE and S_DELETE_ITEMS are each
// used from two places with identical text.
enum Slot {
    S_TITLE,
    S_VIEW_FOLDERS,
    S_ENTRIES,
    S_ENTRY_COUNT,
    S_NOTE,
    S_ITEMS,
    S_ATTACHMENTS,
    S_SET_TITLE,
    S_INSERT_VIEW_FOLDER,
    S_INSERT_ENTRY,
    S_INSERT_NOTE,
    S_DELETE_ITEMS,
    S_INSERT_ITEM,
    S_INSERT_ATTACHMENT,
    S_UPDATE_NOTE,
    S_DELETE_NOTE,
    S_DELETE_ATTACHMENTS,
    S_NEXT_POSITION,
    S_MAX_NOTE_ID,
    S_ATTACHMENT_COUNT,
    S_LIVE_NOTES,
    SLOT_COUNT
};

// A column's bytes; an empty value reads as a null array.
QByteArray ColumnBytes(const CSqliteStatement& statement, int column) {
    // A NULL column also comes back empty here, so it reads as a null array too; SaveNote then
    // writes a null rich value back as SQL NULL.
    const QByteArray bytes = statement.Blob(column);
    return bytes.isEmpty() ? QByteArray() : bytes;
}

// Masks an extended code down to its primary code, so SQLITE_IOERR_SHORT_READ (522, that is
// SQLITE_IOERR plus 2 << 8) reaches the SQLITE_IOERR case, where the full code is compared to tell
// a short read (file cut short) from other I/O errors.
LNSTATUS StatusOf(int rc) {
    switch (rc & 0xFF) {
    case SQLITE_NOTADB:
        return LNERR_NOT_A_DATABASE;
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return LNERR_DATABASE_DAMAGED;
    case SQLITE_READONLY:
        return LNERR_DATABASE_READ_ONLY;
    case SQLITE_IOERR:
        return rc == SQLITE_IOERR_SHORT_READ ? LNERR_DATABASE_DAMAGED : LNERR_STORAGE;
    default:
        return LNERR_STORAGE;
    }
}

} // namespace

// Slots start as null pointers and are prepared on first use.
NotesStore::NotesStore(sqlite3* db, bool writable)
    : m_db(db), m_writable(writable), m_statements(SLOT_COUNT) {}

// Statements are finalized before the commit and the close, so none is still pending when the
// transaction ends or the connection closes; finalizing a slot that was never prepared (null) does
// nothing.
NotesStore::~NotesStore() {
    for (sqlite3_stmt* statement : m_statements)
        sqlite3_finalize(statement);
    // What was written is kept when the store goes; a commit that fails is rolled back while the
    // connection is still open.
    if (m_transaction.IsActive() && m_transaction.Commit() != SQLITE_OK)
        m_transaction.Rollback();
    sqlite3_close_v2(m_db);
}

void NotesStore::FailFromSqlite(int rc) {
    LNFail(StatusOf(rc));
}

// SQLITE_DONE and SQLITE_ROW count as success, so a step's result can be passed straight in. The
// error reported is the connection's extended code, not rc, so StatusOf can pick out short reads.
void NotesStore::Check(int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        FailFromSqlite(sqlite3_extended_errcode(m_db));
}

void NotesStore::Execute(const char* sql) {
    Check(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr));
}

void NotesStore::RequireWritable() {
    if (!m_writable)
        LNFail(LNERR_DATABASE_READ_ONLY);
}

// `sql` is only compiled while the slot is empty; later calls reuse the kept statement. A failed
// prepare leaves the slot null, so the next call tries again.
CSqliteStatement NotesStore::Statement(int slot, const char* sql) {
    sqlite3_stmt*& statement = m_statements[size_t(slot)];
    if (!statement) {
        const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            statement = nullptr;
            // A statement that does not compile means the tables are not what this version wrote.
            const int code = sqlite3_extended_errcode(m_db);
            LNFail((code & 0xFF) == SQLITE_ERROR ? LNERR_DATABASE_DAMAGED : StatusOf(code));
        }
    }
    // Borrowed: reset when the caller is done with it, whatever way its scope ends.
    return CSqliteStatement(statement);
}

// Checks run cheapest first: permission, existence, kind of file, then SQLite itself, then the
// header values and the tables. Each failure throws, so nothing after it runs.
std::shared_ptr<NotesStore> NotesStore::Open(const QString& file, bool writable) {
    // Opening the file tells one this user may not read (no read permission, or a folder on its way
    // that the user may not enter) from one that is not there; the checks below judge the rest.
    // O_NONBLOCK: a path naming a pipe must not hang here.
    const int probe =
        ::open(QFile::encodeName(file).constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
    // Other open errors fall through, and the QFileInfo checks below judge those cases.
    if (probe < 0 && (errno == EACCES || errno == EPERM))
        LNFail(LNERR_ACCESS_DENIED);
    if (probe >= 0)
        ::close(probe);
    const QFileInfo info(file);
    if (!info.exists())
        LNFail(LNERR_FILE_NOT_FOUND);
    if (!info.isFile())
        LNFail(LNERR_NOT_A_DATABASE);
    sqlite3* db = nullptr;
    // FULLMUTEX puts the connection in SQLite's serialized mode, on top of the store's own mutex.
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so it is closed here either
        // way.
        sqlite3_close_v2(db);
        LNFail(rc == SQLITE_CANTOPEN ? LNERR_FILE_NOT_FOUND : StatusOf(rc));
    }
    // Made before the checks so that any failure below destroys the store, whose destructor
    // finalizes and closes the connection.
    std::shared_ptr<NotesStore> store(new NotesStore(db, writable));
    auto pragma = [&](const char* sql) {
        int code = SQLITE_OK;
        qint64 value = 0;
        {
            CSqliteStatement statement = CSqliteStatement::Prepare(db, sql, &code);
            if (code == SQLITE_OK) {
                code = statement.Step();
                if (code == SQLITE_ROW)
                    value = statement.Int(0);
            }
        } // finalized before the error is read, as SQLite reports it from then on
        if (code != SQLITE_ROW)
            store->FailFromSqlite(sqlite3_extended_errcode(db));
        return value;
    };
    // Any SQLite file not marked with our id fails here, including one that never had an
    // application id set (it reads 0).
    if (pragma("PRAGMA application_id") != APPLICATION_ID)
        LNFail(LNERR_NOT_A_DATABASE);
    const qint64 version = pragma("PRAGMA user_version");
    if (version > FORMAT_VERSION)
        LNFail(LNERR_NEWER_FORMAT);
    // A user_version of 0 is never written by Create, so such a file is not one of ours.
    if (version < 1)
        LNFail(LNERR_NOT_A_DATABASE);
    // A file shorter than the pages its header counts was cut short; SQLite would only notice when
    // a missing page is read.
    const qint64 pages = pragma("PRAGMA page_count");
    const qint64 pageSize = pragma("PRAGMA page_size");
    // For example a header counting 10 pages of 4096 bytes needs 40960 bytes; a file of 40000
    // bytes is rejected.
    if (info.size() < pages * pageSize)
        LNFail(LNERR_DATABASE_DAMAGED);
    // The tables must be there and readable.
    std::lock_guard<std::mutex> lock(store->m_mutex);
    // Stepping the title query reads the meta table; the other statements are only prepared, so a
    // missing table or column fails now (as LNERR_DATABASE_DAMAGED, through Statement) rather than
    // on first use. They stay prepared in their slots for later.
    store->Check(store->Statement(S_TITLE, "SELECT value FROM meta WHERE key = 'title'").Step());
    store->Statement(S_VIEW_FOLDERS, "SELECT vf_id, name, is_folder FROM view_folders ORDER BY vf_id");
    store->Statement(S_NOTE, "SELECT created, modified, size, deleted FROM notes WHERE note_id = ?");
    store->Statement(S_ITEMS,
                     "SELECT name, type, flags, value, rich FROM items WHERE note_id = ? ORDER BY seq");
    // An immediate transaction takes the write lock at once; if another connection holds it, the
    // SQLITE_BUSY result maps to LNERR_STORAGE and the open fails.
    if (writable)
        store->BeginWriting();
    return store;
}

// The file must not exist yet; any failure after the connection opens ends as LNERR_CANNOT_CREATE
// and the file is removed.
std::shared_ptr<NotesStore> NotesStore::Create(const QString& file, const QByteArray& title) {
    if (QFileInfo::exists(file))
        LNFail(LNERR_DATABASE_EXISTS);
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        LNFail(LNERR_CANNOT_CREATE);
    }
    std::shared_ptr<NotesStore> store(new NotesStore(db, true));
    try {
        // Set before the write transaction begins, so the rollback journal is a separate file that
        // is deleted after each commit.
        store->Execute("PRAGMA journal_mode = DELETE");
        store->BeginWriting();
        for (const char* sql : SCHEMA)
            store->Execute(sql);
        // The id and version are written in the same transaction as the tables, so the commit
        // makes them appear together.
        store->Execute(("PRAGMA application_id = " + QByteArray::number(APPLICATION_ID)).constData());
        store->Execute(("PRAGMA user_version = " + QByteArray::number(FORMAT_VERSION)).constData());
        store->SetTitle(title);
        // The file exists from here on; commit its empty layout so that even a database that is
        // never closed properly is a valid, empty one.
        store->Commit();
    } catch (const LNFailure&) {
        // Dropping the store closes the connection before the file is removed.
        store.reset();
        QFile::remove(file);
        LNFail(LNERR_CANNOT_CREATE);
    }
    return store;
}

// A database without a title row yields a null array.
QByteArray NotesStore::Title() {
    std::lock_guard<std::mutex> lock(m_mutex);
    CSqliteStatement statement = Statement(S_TITLE, "SELECT value FROM meta WHERE key = 'title'");
    const int rc = statement.Step();
    Check(rc);
    return rc == SQLITE_ROW ? ColumnBytes(statement, 0) : QByteArray();
}

std::vector<NotesStore::ViewFolderRow> NotesStore::ViewFolders() {
    std::lock_guard<std::mutex> lock(m_mutex);
    CSqliteStatement statement =
        Statement(S_VIEW_FOLDERS, "SELECT vf_id, name, is_folder FROM view_folders ORDER BY vf_id");
    std::vector<ViewFolderRow> rows;
    int rc;
    // Rows come back in vf_id order, which is creation order because vf_id is assigned on insert.
    while ((rc = statement.Step()) == SQLITE_ROW)
        rows.push_back({statement.Int(0), ColumnBytes(statement, 1), int(statement.Int(2)) != 0});
    Check(rc);
    return rows;
}

std::vector<LNNOTEID> NotesStore::Entries(qint64 viewFolderId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CSqliteStatement statement =
        Statement(S_ENTRIES, "SELECT note_id FROM entries WHERE vf_id = ? ORDER BY position");
    statement.Bind(1, int64_t(viewFolderId));
    return NoteIds(statement);
}

// Steps to the end and checks the final result, so an error mid-way throws rather than returning a
// partial list.
std::vector<LNNOTEID> NotesStore::NoteIds(CSqliteStatement& statement) {
    std::vector<LNNOTEID> ids;
    int rc;
    while ((rc = statement.Step()) == SQLITE_ROW)
        ids.push_back(LNNOTEID(statement.Int(0)));
    Check(rc);
    return ids;
}

std::vector<LNNOTEID> NotesStore::LiveNotes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    CSqliteStatement statement =
        Statement(S_LIVE_NOTES, "SELECT note_id FROM notes WHERE deleted = 0 ORDER BY note_id");
    return NoteIds(statement);
}

// COUNT always yields one row; the 0 fallback covers only a step that returned DONE without a row.
LNINT NotesStore::EntryCount(qint64 viewFolderId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CSqliteStatement statement = Statement(S_ENTRY_COUNT, "SELECT COUNT(*) FROM entries WHERE vf_id = ?");
    statement.Bind(1, int64_t(viewFolderId));
    const int rc = statement.Step();
    Check(rc);
    return rc == SQLITE_ROW ? LNINT(statement.Int(0)) : 0;
}

// The note's row, read by `statement` (the note slot's, borrowed by the caller); fails for a note
// that is missing or deleted. The caller holds the lock.
NotesStore::NoteRow NotesStore::ReadNoteRow(LNNOTEID id, CSqliteStatement& statement) {
    // Assigned into the caller's object so the statement stays unreset, and the read transaction
    // stays open, for as long as the caller keeps it.
    statement = Statement(S_NOTE, "SELECT created, modified, size, deleted FROM notes WHERE note_id = ?");
    statement.Bind(1, int64_t(id));
    const int rc = statement.Step();
    Check(rc);
    if (rc != SQLITE_ROW)
        LNFail(LNERR_NOTE_NOT_FOUND);
    // Column 3 is the deleted flag that DeleteNote sets; a deletion stub is reported differently
    // from a missing note.
    if (int(statement.Int(3)) != 0)
        LNFail(LNERR_NOTE_DELETED);
    NoteRow note;
    note.created = ColumnBytes(statement, 0);
    note.modified = ColumnBytes(statement, 1);
    note.size = statement.Int(2);
    return note;
}

// Used only for its failures; the row itself is discarded.
void NotesStore::CheckNote(LNNOTEID id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    CSqliteStatement statement;
    ReadNoteRow(id, statement);
}

// Both output pointers must be non-null; items is cleared first and attachments is replaced whole.
NotesStore::NoteRow NotesStore::LoadNote(LNNOTEID id, std::vector<ItemRow>* items,
                                         std::vector<AttachmentRow>* attachments) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The row, the items and the attachments in one read transaction: each statement run by itself
    // takes the file's lock and checks the file for changes, a handful of system calls each time.
    // The row's statement is left unfinished until the others have run (a connection's read
    // transaction lasts while any of its statements is), which costs no statements of its own.
    CSqliteStatement row;
    const NoteRow note = ReadNoteRow(id, row);
    CSqliteStatement statement =
        Statement(S_ITEMS, "SELECT name, type, flags, value, rich FROM items WHERE note_id = ? ORDER BY seq");
    statement.Bind(1, int64_t(id));
    items->clear();
    int rc;
    while ((rc = statement.Step()) == SQLITE_ROW)
        items->push_back({ColumnBytes(statement, 0), LNITEMTYPE(statement.Int(1)), int(statement.Int(2)),
                          ColumnBytes(statement, 3), ColumnBytes(statement, 4)});
    Check(rc);
    *attachments = ReadAttachments(id);
    return note; // the row's statement is reset last, which ends the transaction
}

std::vector<NotesStore::AttachmentRow> NotesStore::Attachments(LNNOTEID id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return ReadAttachments(id);
}

// The caller holds the lock.
std::vector<NotesStore::AttachmentRow> NotesStore::ReadAttachments(LNNOTEID id) {
    CSqliteStatement statement =
        Statement(S_ATTACHMENTS, "SELECT att_id, name, size FROM attachments WHERE note_id = ? ORDER BY seq");
    statement.Bind(1, int64_t(id));
    std::vector<AttachmentRow> rows;
    int rc;
    while ((rc = statement.Step()) == SQLITE_ROW)
        rows.push_back({statement.Int(0), ColumnBytes(statement, 1), statement.Int(2)});
    Check(rc);
    return rows;
}

// Streams the attachment's blob, opened read-only by its att_id, into `path` in 64 KiB chunks; for
// example 150000 bytes go as 65536, 65536 and 18928. Any read or write failure removes the partial
// file before throwing.
void NotesStore::DetachAttachment(qint64 attachmentId, const QString& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_blob* blob = nullptr;
    const int rc = sqlite3_blob_open(m_db, "main", "attachments", "data", attachmentId, 0, &blob);
    if (rc != SQLITE_OK) {
        // Closing a null blob handle is a no-op, so this is harmless when the open gave none.
        sqlite3_blob_close(blob);
        FailFromSqlite(sqlite3_extended_errcode(m_db));
    }
    // Closes the blob on every exit, including the throws below. It is declared before `out`, so
    // the file is closed first.
    struct BlobCloser {
        sqlite3_blob* blob;
        ~BlobCloser() { sqlite3_blob_close(blob); }
    } closer{blob};
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        LNFail(LNERR_FILE_WRITE);
    const int total = sqlite3_blob_bytes(blob);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (int offset = 0; offset < total;) {
        const int count = qMin<int>(int(chunk.size()), total - offset);
        const int read = sqlite3_blob_read(blob, chunk.data(), count, offset);
        if (read != SQLITE_OK) {
            out.close();
            out.remove();
            FailFromSqlite(read);
        }
        if (out.write(chunk.constData(), count) != count) {
            out.close();
            out.remove();
            LNFail(LNERR_FILE_WRITE);
        }
        offset += count;
    }
    // The QFile destructor closes the file after a successful flush.
    if (!out.flush()) {
        out.close();
        out.remove();
        LNFail(LNERR_FILE_WRITE);
    }
}

// INSERT OR REPLACE keeps a single row under the key 'title', overwriting any earlier one.
void NotesStore::SetTitle(const QByteArray& title) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    CSqliteStatement statement =
        Statement(S_SET_TITLE, "INSERT OR REPLACE INTO meta(key, value) VALUES('title', ?)");
    statement.BindText(1, title);
    Check(statement.Step());
}

qint64 NotesStore::CreateViewFolder(const QByteArray& name, bool isFolder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    CSqliteStatement statement =
        Statement(S_INSERT_VIEW_FOLDER, "INSERT INTO view_folders(name, is_folder) VALUES(?, ?)");
    statement.BindText(1, name);
    statement.Bind(2, int(isFolder ? 1 : 0));
    Check(statement.Step());
    // vf_id is the rowid, so the last insert's rowid is the new folder's ID.
    return sqlite3_last_insert_rowid(m_db);
}

// Positions per view folder count up from 0. The first append to a folder reads MAX(position) + 1
// (0 when it has none, e.g. 5 after positions 0 to 4) and caches it; later appends only advance
// the cache.
void NotesStore::AppendEntry(qint64 viewFolderId, LNNOTEID id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    auto next = m_nextPosition.find(viewFolderId);
    if (next == m_nextPosition.end()) {
        CSqliteStatement statement =
            Statement(S_NEXT_POSITION, "SELECT IFNULL(MAX(position) + 1, 0) FROM entries WHERE vf_id = ?");
        statement.Bind(1, int64_t(viewFolderId));
        Check(statement.Step());
        next = m_nextPosition.emplace(viewFolderId, statement.Int(0)).first;
    }
    CSqliteStatement statement =
        Statement(S_INSERT_ENTRY, "INSERT INTO entries(vf_id, position, note_id) VALUES(?, ?, ?)");
    statement.Bind(1, int64_t(viewFolderId));
    statement.Bind(2, int64_t(next->second));
    statement.Bind(3, int64_t(id));
    Check(statement.Step());
    // Advanced only after the insert succeeded; a failed insert throws first and the position is
    // reused.
    ++next->second;
}

// IDs run from FIRST_NOTE_ID in steps of NOTE_ID_STEP. The first call reads the highest ID in the
// table: with none, MAX gives NULL, which reads as 0, and FIRST_NOTE_ID is used; with a highest ID
// of 100 the next is 104. Deletion stubs keep their rows, so their IDs are never handed out again.
LNNOTEID NotesStore::CreateNote(const QByteArray& created, const QByteArray& modified) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    if (m_nextNoteId == 0) {
        CSqliteStatement statement = Statement(S_MAX_NOTE_ID, "SELECT MAX(note_id) FROM notes");
        Check(statement.Step());
        const qint64 max = statement.Int(0);
        m_nextNoteId = max > 0 ? LNNOTEID(max) + NOTE_ID_STEP : FIRST_NOTE_ID;
    }
    const LNNOTEID id = m_nextNoteId;
    CSqliteStatement statement = Statement(
        S_INSERT_NOTE, "INSERT INTO notes(note_id, created, modified, size, deleted) VALUES(?, ?, ?, 0, 0)");
    statement.Bind(1, int64_t(id));
    statement.BindText(2, created);
    statement.BindText(3, modified);
    Check(statement.Step());
    m_nextNoteId += NOTE_ID_STEP;
    return id;
}

// Items are replaced whole and renumbered from seq 0; new attachments are numbered after the
// existing ones. The size returned and stored is the byte count of each item's name, value and
// rich text, plus the stored size of the existing attachments, plus the name and data of each new
// one; for items "Subject" = "Hi" it is 7 + 2 = 9.
LNSIZE NotesStore::SaveNote(LNNOTEID id, const QByteArray& created, const QByteArray& modified,
                            const std::vector<ItemRow>& items,
                            const std::vector<NewAttachment>& newAttachments) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    {
        CSqliteStatement statement = Statement(S_DELETE_ITEMS, "DELETE FROM items WHERE note_id = ?");
        statement.Bind(1, int64_t(id));
        Check(statement.Step());
    }
    LNSIZE size = 0;
    int seq = 0;
    for (const ItemRow& item : items) {
        CSqliteStatement insertItem = Statement(
            S_INSERT_ITEM,
            "INSERT INTO items(note_id, seq, name, type, flags, value, rich) VALUES(?, ?, ?, ?, ?, ?, ?)");
        insertItem.Bind(1, int64_t(id));
        insertItem.Bind(2, int(seq++));
        insertItem.BindText(3, item.name);
        insertItem.Bind(4, int64_t(item.type));
        insertItem.Bind(5, int(item.flags));
        insertItem.BindBlob(6, item.value);
        // A null rich value is stored as SQL NULL rather than as an empty blob.
        if (item.rich.isNull())
            insertItem.BindNull(7);
        else
            insertItem.BindBlob(7, item.rich);
        Check(insertItem.Step());
        size += item.name.size() + item.value.size() + item.rich.size();
    }
    qint64 attachmentSeq = 0;
    {
        CSqliteStatement statement = Statement(
            S_ATTACHMENT_COUNT, "SELECT IFNULL(MAX(seq) + 1, 0), IFNULL(SUM(size), 0) FROM attachments"
                                " WHERE note_id = ?");
        statement.Bind(1, int64_t(id));
        Check(statement.Step());
        attachmentSeq = statement.Int(0);
        size += statement.Int(1);
    }
    for (const NewAttachment& attachment : newAttachments) {
        CSqliteStatement insertAttachment =
            Statement(S_INSERT_ATTACHMENT,
                      "INSERT INTO attachments(note_id, seq, name, size, data) VALUES(?, ?, ?, ?, ?)");
        insertAttachment.Bind(1, int64_t(id));
        insertAttachment.Bind(2, int64_t(attachmentSeq++));
        insertAttachment.BindText(3, attachment.name);
        insertAttachment.Bind(4, int64_t(attachment.data.size()));
        insertAttachment.BindBlob(5, attachment.data);
        Check(insertAttachment.Step());
        size += attachment.name.size() + attachment.data.size();
    }
    CSqliteStatement statement =
        Statement(S_UPDATE_NOTE, "UPDATE notes SET created = ?, modified = ?, size = ? WHERE note_id = ?");
    statement.BindText(1, created);
    statement.BindText(2, modified);
    statement.Bind(3, int64_t(size));
    statement.Bind(4, int64_t(id));
    Check(statement.Step());
    // No row updated means no note row with this ID.
    if (sqlite3_changes(m_db) != 1)
        LNFail(LNERR_NOTE_NOT_FOUND);
    return size;
}

// The note is marked first, so an unknown ID throws before any items or attachments are touched.
void NotesStore::DeleteNote(LNNOTEID id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    // The note stays as a deletion stub: its ID is known and the entries that point at it remain,
    // as in a view index that has not caught up yet; opening it fails.
    {
        CSqliteStatement statement =
            Statement(S_DELETE_NOTE, "UPDATE notes SET deleted = 1, size = 0 WHERE note_id = ?");
        statement.Bind(1, int64_t(id));
        Check(statement.Step());
        if (sqlite3_changes(m_db) != 1)
            LNFail(LNERR_NOTE_NOT_FOUND);
    }
    {
        CSqliteStatement statement = Statement(S_DELETE_ITEMS, "DELETE FROM items WHERE note_id = ?");
        statement.Bind(1, int64_t(id));
        Check(statement.Step());
    }
    CSqliteStatement statement = Statement(S_DELETE_ATTACHMENTS, "DELETE FROM attachments WHERE note_id = ?");
    statement.Bind(1, int64_t(id));
    Check(statement.Step());
}

// A read-only store has no transaction, so this does nothing. Otherwise the next transaction
// begins right away, so later writes always have one to gather in.
void NotesStore::Commit() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_writable)
        return;
    if (m_transaction.IsActive())
        Check(m_transaction.Commit()); // a failed commit stays open, to be committed at the close
    BeginWriting();
}

// Immediate takes SQLite's write lock at the start instead of at the first write.
void NotesStore::BeginWriting() {
    m_transaction = CSqliteTransaction(m_db, CSqliteTransaction::Immediate);
    Check(m_transaction.BeginResult());
}
