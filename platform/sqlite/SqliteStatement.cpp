/*
 * Wraps SQLite statement handles and transactions in move-only owners whose destructors end what
 * they hold. A statement either owns its handle, made by Prepare and finalized on release, or
 * borrows one a store keeps, which on release is reset and its bindings cleared for reuse. Binds
 * do nothing and steps return SQLITE_MISUSE when no handle is held. A transaction holds its
 * database only from a BEGIN that succeeded until a commit or rollback, so the destructor rolls
 * back only what is still open.
 */
#include "SqliteStatement.h"

#include <sqlite3.h>

#include <utility>

// The moved-from object is left with a null handle, so its destructor releases nothing; m_owned
// must travel along because the handle alone cannot tell whether to finalize or reset.
CSqliteStatement::CSqliteStatement(CSqliteStatement&& other) noexcept
    : m_statement(std::exchange(other.m_statement, nullptr)), m_owned(other.m_owned) {}

CSqliteStatement& CSqliteStatement::operator=(CSqliteStatement&& other) noexcept {
    if (this != &other) {
        // The handle held here is finalized or reset before being overwritten; the self-check
        // keeps a self-move from releasing the handle it would take.
        Release();
        m_statement = std::exchange(other.m_statement, nullptr);
        m_owned = other.m_owned;
    }
    return *this;
}

CSqliteStatement::~CSqliteStatement() {
    Release();
}

void CSqliteStatement::Release() {
    if (!m_statement)
        return;
    if (m_owned) {
        sqlite3_finalize(m_statement);
    } else {
        // Reset ends any step in progress, and clearing the bindings keeps this use's values from
        // reaching the next borrower.
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
    m_statement = nullptr;
}

CSqliteStatement CSqliteStatement::Prepare(sqlite3* db, const char* sql, int* result) {
    sqlite3_stmt* statement = nullptr;
    // A null db skips the prepare call entirely, so the code is SQLITE_MISUSE and the statement
    // stays null.
    const int code = db ? sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) : SQLITE_MISUSE;
    if (result)
        *result = code;
    if (code != SQLITE_OK) {
        sqlite3_finalize(statement);
        return CSqliteStatement();
    }
    return CSqliteStatement(statement, true);
}

CSqliteStatement& CSqliteStatement::Bind(int index, int64_t value) {
    if (m_statement)
        sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

CSqliteStatement& CSqliteStatement::Bind(int index, double value) {
    if (m_statement)
        sqlite3_bind_double(m_statement, index, value);
    return *this;
}

CSqliteStatement& CSqliteStatement::Bind(int index, const QString& value) {
    if (!m_statement)
        return *this;
    if (value.isNull())
        sqlite3_bind_null(m_statement, index);
    else
        sqlite3_bind_text16(m_statement, index, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT);
    return *this;
}

CSqliteStatement& CSqliteStatement::BindText(int index, const QByteArray& utf8) {
    if (m_statement)
        sqlite3_bind_text64(m_statement, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                            SQLITE_TRANSIENT, SQLITE_UTF8);
    return *this;
}

CSqliteStatement& CSqliteStatement::BindBlob(int index, const QByteArray& value) {
    if (m_statement)
        sqlite3_bind_blob64(m_statement, index, value.constData(), sqlite3_uint64(value.size()),
                            SQLITE_TRANSIENT);
    return *this;
}

CSqliteStatement& CSqliteStatement::BindNull(int index) {
    if (m_statement)
        sqlite3_bind_null(m_statement, index);
    return *this;
}

int CSqliteStatement::Step() {
    return m_statement ? sqlite3_step(m_statement) : SQLITE_MISUSE;
}

bool CSqliteStatement::Next() {
    return Step() == SQLITE_ROW;
}

bool CSqliteStatement::Run() {
    if (!m_statement)
        return false;
    int rc;
    // Rows are stepped past and dropped; only the final code counts, so an error after some rows
    // still gives false.
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

int64_t CSqliteStatement::Int(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double CSqliteStatement::Real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

QString CSqliteStatement::Text(int column) const {
    // The type is checked first so NULL reads as a null QString, while a null pointer for a
    // non-NULL value reads as an empty, non-null one.
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return QString();
    const void* text = sqlite3_column_text16(m_statement, column);
    // Read after text16 so it counts the UTF-16 form; six bytes make three QChars.
    const int bytes = sqlite3_column_bytes16(m_statement, column);
    if (!text)
        return QStringLiteral("");
    return QString(reinterpret_cast<const QChar*>(text), bytes / 2);
}

QByteArray CSqliteStatement::Blob(int column) const {
    const void* data = sqlite3_column_blob(m_statement, column);
    const int bytes = sqlite3_column_bytes(m_statement, column);
    return data ? QByteArray(static_cast<const char*>(data), bytes) : QByteArray();
}

bool CSqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

CSqliteTransaction::CSqliteTransaction(sqlite3* db, Mode mode) {
    // IMMEDIATE takes the write lock at BEGIN, while plain BEGIN waits until the first write.
    m_beginResult =
        db ? sqlite3_exec(db, mode == Immediate ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr)
           : SQLITE_MISUSE;
    // m_db is set only on success, so a failed BEGIN leaves nothing to commit or roll back.
    if (m_beginResult == SQLITE_OK)
        m_db = db;
}

CSqliteTransaction::CSqliteTransaction(CSqliteTransaction&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr)), m_beginResult(other.m_beginResult) {}

CSqliteTransaction& CSqliteTransaction::operator=(CSqliteTransaction&& other) noexcept {
    if (this != &other) {
        Rollback();
        m_db = std::exchange(other.m_db, nullptr);
        m_beginResult = other.m_beginResult;
    }
    return *this;
}

CSqliteTransaction::~CSqliteTransaction() {
    Rollback();
}

int CSqliteTransaction::Commit() {
    if (!m_db)
        return SQLITE_MISUSE;
    const int code = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    // On failure m_db stays set, so the destructor's rollback still ends the transaction.
    if (code == SQLITE_OK)
        m_db = nullptr;
    return code;
}

void CSqliteTransaction::Rollback() {
    if (!m_db)
        return;
    // SQLite may have rolled back by itself after a failed statement; the ROLLBACK then does nothing.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Cleared whatever ROLLBACK returned, so a later Rollback or the destructor does not run it
    // again.
    m_db = nullptr;
}
