#pragma once
// One prepared SQLite statement with bound values: bind, step, read. A borrowed statement (one a
// store prepared once and keeps) is reset and its bindings cleared when this object is done with
// it, so the store can hand it out again; an owned one (prepared here) is finalized.
#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3;
struct sqlite3_stmt;

class CSqliteStatement {
public:
    explicit CSqliteStatement(sqlite3_stmt* statement = nullptr, bool owned = false)
        : m_statement(statement), m_owned(owned) {}
    CSqliteStatement(CSqliteStatement&& other) noexcept;
    CSqliteStatement& operator=(CSqliteStatement&& other) noexcept;
    CSqliteStatement(const CSqliteStatement&) = delete;
    CSqliteStatement& operator=(const CSqliteStatement&) = delete;
    ~CSqliteStatement();

    // Prepares `sql` on `db` as an owned statement; an invalid one when it does not compile (*result,
    // when given, is SQLite's result code).
    static CSqliteStatement Prepare(sqlite3* db, const char* sql, int* result = nullptr);

    bool IsValid() const { return m_statement != nullptr; }
    sqlite3_stmt* Handle() const { return m_statement; }

    // Parameters count from 1, as in the SQL text. Binding on an invalid statement does nothing.
    CSqliteStatement& Bind(int index, int64_t value);
    CSqliteStatement& Bind(int index, int value) { return Bind(index, int64_t(value)); }
    CSqliteStatement& Bind(int index, double value);
    // UTF-16 text; a null QString binds NULL. The byte length is given, so a NUL inside is kept.
    CSqliteStatement& Bind(int index, const QString& value);
    // UTF-8 text as it stands.
    CSqliteStatement& BindText(int index, const QByteArray& utf8);
    CSqliteStatement& BindBlob(int index, const QByteArray& value);
    CSqliteStatement& BindNull(int index);

    // Steps once and returns SQLite's code: SQLITE_ROW, SQLITE_DONE or an error (SQLITE_MISUSE for
    // an invalid statement).
    int Step();
    // Steps once: true when a row is there to read.
    bool Next();
    // Runs a statement that returns no rows; true when it ran to its end.
    bool Run();

    // Columns count from 0.
    int64_t Int(int column) const;
    double Real(int column) const;
    QString Text(int column) const; // NULL reads as a null QString
    // The column's bytes (text as UTF-8); a null QByteArray for NULL and for a zero-length blob.
    QByteArray Blob(int column) const;
    bool IsNull(int column) const;

private:
    void Release();

    sqlite3_stmt* m_statement = nullptr;
    bool m_owned = false;
};

// A transaction that rolls back unless it was committed: begun by the constructor, ended by Commit
// or, when the object goes before that, by a rollback.
class CSqliteTransaction {
public:
    enum Mode { Deferred, Immediate };

    CSqliteTransaction() = default; // not begun
    explicit CSqliteTransaction(sqlite3* db, Mode mode = Deferred);
    CSqliteTransaction(CSqliteTransaction&& other) noexcept;
    CSqliteTransaction& operator=(CSqliteTransaction&& other) noexcept;
    CSqliteTransaction(const CSqliteTransaction&) = delete;
    CSqliteTransaction& operator=(const CSqliteTransaction&) = delete;
    ~CSqliteTransaction();

    // True from a BEGIN that succeeded until the transaction is committed or rolled back.
    bool IsActive() const { return m_db != nullptr; }
    // SQLite's code of the BEGIN (SQLITE_OK when it began).
    int BeginResult() const { return m_beginResult; }
    // Commits; SQLite's code. A commit that fails leaves the transaction to be rolled back.
    int Commit();
    void Rollback();

private:
    sqlite3* m_db = nullptr;
    int m_beginResult = 0;
};
