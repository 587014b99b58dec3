#include "NotesStore.h"

#include "LNInternal.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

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
    SLOT_COUNT
};

QByteArray ColumnBytes(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    return data && size > 0 ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

void BindBytes(sqlite3_stmt* statement, int index, const QByteArray& bytes) {
    sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
}

void BindText(sqlite3_stmt* statement, int index, const QByteArray& text) {
    sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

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

// Resets a statement when the scope ends, whatever way it ends.
struct StatementUse {
    sqlite3_stmt* statement;
    ~StatementUse() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

} // namespace

NotesStore::NotesStore(sqlite3* db, bool writable)
    : m_db(db), m_writable(writable), m_statements(SLOT_COUNT) {}

NotesStore::~NotesStore() {
    for (sqlite3_stmt* statement : m_statements)
        sqlite3_finalize(statement);
    if (m_inTransaction)
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

void NotesStore::FailFromSqlite(int rc) {
    LNFail(StatusOf(rc));
}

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

sqlite3_stmt* NotesStore::Statement(int slot, const char* sql) {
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
    return statement;
}

std::shared_ptr<NotesStore> NotesStore::Open(const QString& file, bool writable) {
    // Opening the file tells one this user may not read (no read permission, or a folder on its way
    // that the user may not enter) from one that is not there; the checks below judge the rest.
    // O_NONBLOCK: a path naming a pipe must not hang here.
    const int probe =
        ::open(QFile::encodeName(file).constData(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK);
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
    const int flags = (writable ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        LNFail(rc == SQLITE_CANTOPEN ? LNERR_FILE_NOT_FOUND : StatusOf(rc));
    }
    std::shared_ptr<NotesStore> store(new NotesStore(db, writable));
    auto pragma = [&](const char* sql) {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        qint64 value = 0;
        if (code == SQLITE_OK) {
            code = sqlite3_step(statement);
            if (code == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        if (code != SQLITE_ROW)
            store->FailFromSqlite(sqlite3_extended_errcode(db));
        return value;
    };
    if (pragma("PRAGMA application_id") != APPLICATION_ID)
        LNFail(LNERR_NOT_A_DATABASE);
    const qint64 version = pragma("PRAGMA user_version");
    if (version > FORMAT_VERSION)
        LNFail(LNERR_NEWER_FORMAT);
    if (version < 1)
        LNFail(LNERR_NOT_A_DATABASE);
    // A file shorter than the pages its header counts was cut short; SQLite would only notice when
    // a missing page is read.
    const qint64 pages = pragma("PRAGMA page_count");
    const qint64 pageSize = pragma("PRAGMA page_size");
    if (info.size() < pages * pageSize)
        LNFail(LNERR_DATABASE_DAMAGED);
    // The tables must be there and readable.
    std::lock_guard<std::mutex> lock(store->m_mutex);
    {
        sqlite3_stmt* statement = store->Statement(S_TITLE, "SELECT value FROM meta WHERE key = 'title'");
        StatementUse use{statement};
        store->Check(sqlite3_step(statement));
    }
    store->Statement(S_VIEW_FOLDERS, "SELECT vf_id, name, is_folder FROM view_folders ORDER BY vf_id");
    store->Statement(S_NOTE, "SELECT created, modified, size, deleted FROM notes WHERE note_id = ?");
    store->Statement(S_ITEMS,
                     "SELECT name, type, flags, value, rich FROM items WHERE note_id = ? ORDER BY seq");
    if (writable) {
        store->Execute("BEGIN IMMEDIATE");
        store->m_inTransaction = true;
    }
    return store;
}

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
        store->Execute("PRAGMA journal_mode = DELETE");
        store->Execute("BEGIN IMMEDIATE");
        store->m_inTransaction = true;
        for (const char* sql : SCHEMA)
            store->Execute(sql);
        store->Execute(("PRAGMA application_id = " + QByteArray::number(APPLICATION_ID)).constData());
        store->Execute(("PRAGMA user_version = " + QByteArray::number(FORMAT_VERSION)).constData());
        store->SetTitle(title);
        // The file exists from here on; commit its empty layout so that even a database that is
        // never closed properly is a valid, empty one.
        store->Commit();
    } catch (const LNFailure&) {
        store.reset();
        QFile::remove(file);
        LNFail(LNERR_CANNOT_CREATE);
    }
    return store;
}

QByteArray NotesStore::Title() {
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_stmt* statement = Statement(S_TITLE, "SELECT value FROM meta WHERE key = 'title'");
    StatementUse use{statement};
    const int rc = sqlite3_step(statement);
    Check(rc);
    return rc == SQLITE_ROW ? ColumnBytes(statement, 0) : QByteArray();
}

std::vector<NotesStore::ViewFolderRow> NotesStore::ViewFolders() {
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_stmt* statement =
        Statement(S_VIEW_FOLDERS, "SELECT vf_id, name, is_folder FROM view_folders ORDER BY vf_id");
    StatementUse use{statement};
    std::vector<ViewFolderRow> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(statement, 0), ColumnBytes(statement, 1),
                        sqlite3_column_int(statement, 2) != 0});
    Check(rc);
    return rows;
}

std::vector<LNNOTEID> NotesStore::Entries(qint64 viewFolderId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_stmt* statement =
        Statement(S_ENTRIES, "SELECT note_id FROM entries WHERE vf_id = ? ORDER BY position");
    StatementUse use{statement};
    sqlite3_bind_int64(statement, 1, viewFolderId);
    std::vector<LNNOTEID> ids;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        ids.push_back(LNNOTEID(sqlite3_column_int64(statement, 0)));
    Check(rc);
    return ids;
}

LNINT NotesStore::EntryCount(qint64 viewFolderId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_stmt* statement = Statement(S_ENTRY_COUNT, "SELECT COUNT(*) FROM entries WHERE vf_id = ?");
    StatementUse use{statement};
    sqlite3_bind_int64(statement, 1, viewFolderId);
    const int rc = sqlite3_step(statement);
    Check(rc);
    return rc == SQLITE_ROW ? LNINT(sqlite3_column_int64(statement, 0)) : 0;
}

// The note's row; fails for a note that is missing or deleted. The caller holds the lock.
NotesStore::NoteRow NotesStore::ReadNoteRow(LNNOTEID id) {
    sqlite3_stmt* statement =
        Statement(S_NOTE, "SELECT created, modified, size, deleted FROM notes WHERE note_id = ?");
    StatementUse use{statement};
    sqlite3_bind_int64(statement, 1, id);
    const int rc = sqlite3_step(statement);
    Check(rc);
    if (rc != SQLITE_ROW)
        LNFail(LNERR_NOTE_NOT_FOUND);
    if (sqlite3_column_int(statement, 3) != 0)
        LNFail(LNERR_NOTE_DELETED);
    NoteRow note;
    note.created = ColumnBytes(statement, 0);
    note.modified = ColumnBytes(statement, 1);
    note.size = sqlite3_column_int64(statement, 2);
    return note;
}

void NotesStore::CheckNote(LNNOTEID id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ReadNoteRow(id);
}

NotesStore::NoteRow NotesStore::LoadNote(LNNOTEID id, std::vector<ItemRow>* items) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const NoteRow note = ReadNoteRow(id);
    sqlite3_stmt* statement =
        Statement(S_ITEMS, "SELECT name, type, flags, value, rich FROM items WHERE note_id = ? ORDER BY seq");
    StatementUse use{statement};
    sqlite3_bind_int64(statement, 1, id);
    items->clear();
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        items->push_back({ColumnBytes(statement, 0), LNITEMTYPE(sqlite3_column_int64(statement, 1)),
                          sqlite3_column_int(statement, 2), ColumnBytes(statement, 3),
                          ColumnBytes(statement, 4)});
    Check(rc);
    return note;
}

std::vector<NotesStore::AttachmentRow> NotesStore::Attachments(LNNOTEID id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_stmt* statement =
        Statement(S_ATTACHMENTS, "SELECT att_id, name, size FROM attachments WHERE note_id = ? ORDER BY seq");
    StatementUse use{statement};
    sqlite3_bind_int64(statement, 1, id);
    std::vector<AttachmentRow> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW)
        rows.push_back({sqlite3_column_int64(statement, 0), ColumnBytes(statement, 1),
                        sqlite3_column_int64(statement, 2)});
    Check(rc);
    return rows;
}

void NotesStore::DetachAttachment(qint64 attachmentId, const QString& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_blob* blob = nullptr;
    const int rc = sqlite3_blob_open(m_db, "main", "attachments", "data", attachmentId, 0, &blob);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(blob);
        FailFromSqlite(sqlite3_extended_errcode(m_db));
    }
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
    if (!out.flush()) {
        out.close();
        out.remove();
        LNFail(LNERR_FILE_WRITE);
    }
}

void NotesStore::SetTitle(const QByteArray& title) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    sqlite3_stmt* statement =
        Statement(S_SET_TITLE, "INSERT OR REPLACE INTO meta(key, value) VALUES('title', ?)");
    StatementUse use{statement};
    BindText(statement, 1, title);
    Check(sqlite3_step(statement));
}

qint64 NotesStore::CreateViewFolder(const QByteArray& name, bool isFolder) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    sqlite3_stmt* statement =
        Statement(S_INSERT_VIEW_FOLDER, "INSERT INTO view_folders(name, is_folder) VALUES(?, ?)");
    StatementUse use{statement};
    BindText(statement, 1, name);
    sqlite3_bind_int(statement, 2, isFolder ? 1 : 0);
    Check(sqlite3_step(statement));
    return sqlite3_last_insert_rowid(m_db);
}

void NotesStore::AppendEntry(qint64 viewFolderId, LNNOTEID id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    auto next = m_nextPosition.find(viewFolderId);
    if (next == m_nextPosition.end()) {
        sqlite3_stmt* statement =
            Statement(S_NEXT_POSITION, "SELECT IFNULL(MAX(position) + 1, 0) FROM entries WHERE vf_id = ?");
        StatementUse use{statement};
        sqlite3_bind_int64(statement, 1, viewFolderId);
        Check(sqlite3_step(statement));
        next = m_nextPosition.emplace(viewFolderId, sqlite3_column_int64(statement, 0)).first;
    }
    sqlite3_stmt* statement =
        Statement(S_INSERT_ENTRY, "INSERT INTO entries(vf_id, position, note_id) VALUES(?, ?, ?)");
    StatementUse use{statement};
    sqlite3_bind_int64(statement, 1, viewFolderId);
    sqlite3_bind_int64(statement, 2, next->second);
    sqlite3_bind_int64(statement, 3, id);
    Check(sqlite3_step(statement));
    ++next->second;
}

LNNOTEID NotesStore::CreateNote(const QByteArray& created, const QByteArray& modified) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    if (m_nextNoteId == 0) {
        sqlite3_stmt* statement = Statement(S_MAX_NOTE_ID, "SELECT MAX(note_id) FROM notes");
        StatementUse use{statement};
        Check(sqlite3_step(statement));
        const qint64 max = sqlite3_column_int64(statement, 0);
        m_nextNoteId = max > 0 ? LNNOTEID(max) + NOTE_ID_STEP : FIRST_NOTE_ID;
    }
    const LNNOTEID id = m_nextNoteId;
    sqlite3_stmt* statement = Statement(
        S_INSERT_NOTE, "INSERT INTO notes(note_id, created, modified, size, deleted) VALUES(?, ?, ?, 0, 0)");
    StatementUse use{statement};
    sqlite3_bind_int64(statement, 1, id);
    BindText(statement, 2, created);
    BindText(statement, 3, modified);
    Check(sqlite3_step(statement));
    m_nextNoteId += NOTE_ID_STEP;
    return id;
}

LNSIZE NotesStore::SaveNote(LNNOTEID id, const QByteArray& created, const QByteArray& modified,
                            const std::vector<ItemRow>& items,
                            const std::vector<NewAttachment>& newAttachments) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    {
        sqlite3_stmt* statement = Statement(S_DELETE_ITEMS, "DELETE FROM items WHERE note_id = ?");
        StatementUse use{statement};
        sqlite3_bind_int64(statement, 1, id);
        Check(sqlite3_step(statement));
    }
    LNSIZE size = 0;
    sqlite3_stmt* insertItem = Statement(
        S_INSERT_ITEM,
        "INSERT INTO items(note_id, seq, name, type, flags, value, rich) VALUES(?, ?, ?, ?, ?, ?, ?)");
    int seq = 0;
    for (const ItemRow& item : items) {
        StatementUse use{insertItem};
        sqlite3_bind_int64(insertItem, 1, id);
        sqlite3_bind_int(insertItem, 2, seq++);
        BindText(insertItem, 3, item.name);
        sqlite3_bind_int64(insertItem, 4, item.type);
        sqlite3_bind_int(insertItem, 5, item.flags);
        BindBytes(insertItem, 6, item.value);
        if (item.rich.isNull())
            sqlite3_bind_null(insertItem, 7);
        else
            BindBytes(insertItem, 7, item.rich);
        Check(sqlite3_step(insertItem));
        size += item.name.size() + item.value.size() + item.rich.size();
    }
    qint64 attachmentSeq = 0;
    {
        sqlite3_stmt* statement = Statement(
            S_ATTACHMENT_COUNT, "SELECT IFNULL(MAX(seq) + 1, 0), IFNULL(SUM(size), 0) FROM attachments"
                                " WHERE note_id = ?");
        StatementUse use{statement};
        sqlite3_bind_int64(statement, 1, id);
        Check(sqlite3_step(statement));
        attachmentSeq = sqlite3_column_int64(statement, 0);
        size += sqlite3_column_int64(statement, 1);
    }
    sqlite3_stmt* insertAttachment = Statement(
        S_INSERT_ATTACHMENT, "INSERT INTO attachments(note_id, seq, name, size, data) VALUES(?, ?, ?, ?, ?)");
    for (const NewAttachment& attachment : newAttachments) {
        StatementUse use{insertAttachment};
        sqlite3_bind_int64(insertAttachment, 1, id);
        sqlite3_bind_int64(insertAttachment, 2, attachmentSeq++);
        BindText(insertAttachment, 3, attachment.name);
        sqlite3_bind_int64(insertAttachment, 4, attachment.data.size());
        BindBytes(insertAttachment, 5, attachment.data);
        Check(sqlite3_step(insertAttachment));
        size += attachment.name.size() + attachment.data.size();
    }
    sqlite3_stmt* statement =
        Statement(S_UPDATE_NOTE, "UPDATE notes SET created = ?, modified = ?, size = ? WHERE note_id = ?");
    StatementUse use{statement};
    BindText(statement, 1, created);
    BindText(statement, 2, modified);
    sqlite3_bind_int64(statement, 3, size);
    sqlite3_bind_int64(statement, 4, id);
    Check(sqlite3_step(statement));
    if (sqlite3_changes(m_db) != 1)
        LNFail(LNERR_NOTE_NOT_FOUND);
    return size;
}

void NotesStore::DeleteNote(LNNOTEID id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    RequireWritable();
    // The note stays as a deletion stub: its ID is known and the entries that point at it remain,
    // as in a view index that has not caught up yet; opening it fails.
    {
        sqlite3_stmt* statement =
            Statement(S_DELETE_NOTE, "UPDATE notes SET deleted = 1, size = 0 WHERE note_id = ?");
        StatementUse use{statement};
        sqlite3_bind_int64(statement, 1, id);
        Check(sqlite3_step(statement));
        if (sqlite3_changes(m_db) != 1)
            LNFail(LNERR_NOTE_NOT_FOUND);
    }
    {
        sqlite3_stmt* statement = Statement(S_DELETE_ITEMS, "DELETE FROM items WHERE note_id = ?");
        StatementUse use{statement};
        sqlite3_bind_int64(statement, 1, id);
        Check(sqlite3_step(statement));
    }
    sqlite3_stmt* statement = Statement(S_DELETE_ATTACHMENTS, "DELETE FROM attachments WHERE note_id = ?");
    StatementUse use{statement};
    sqlite3_bind_int64(statement, 1, id);
    Check(sqlite3_step(statement));
}

void NotesStore::Commit() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_writable)
        return;
    if (m_inTransaction) {
        Execute("COMMIT");
        m_inTransaction = false;
    }
    Execute("BEGIN IMMEDIATE");
    m_inTransaction = true;
}
