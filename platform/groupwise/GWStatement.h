#pragma once
// One prepared statement of a store, borrowed for one use: bind, step, read, and on destruction it
// is reset so the store can hand it out again.
#include "GWVariant.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct sqlite3_stmt;

class CGWStatement {
public:
    // A borrowed statement is reset when done with; an owned one is finalized.
    explicit CGWStatement(sqlite3_stmt* statement, bool owned = false)
        : m_statement(statement), m_owned(owned) {}
    CGWStatement(CGWStatement&& other) noexcept : m_statement(other.m_statement), m_owned(other.m_owned) {
        other.m_statement = nullptr;
    }
    CGWStatement(const CGWStatement&) = delete;
    CGWStatement& operator=(const CGWStatement&) = delete;
    ~CGWStatement();

    bool IsValid() const { return m_statement != nullptr; }

    // Parameters count from 1, as in the SQL text.
    CGWStatement& Bind(int index, int64_t value);
    CGWStatement& Bind(int index, int value) { return Bind(index, int64_t(value)); }
    CGWStatement& Bind(int index, double value);
    CGWStatement& Bind(int index, const QString& value); // a null QString binds NULL
    CGWStatement& BindBlob(int index, const QByteArray& value);
    CGWStatement& BindNull(int index);
    // Binds the kind at `kindIndex` and the value at `valueIndex`.
    CGWStatement& BindVariant(int kindIndex, int valueIndex, const CGWVariant& value);

    // Steps once: true when a row is there to read.
    bool Next();
    // Runs a statement that returns no rows; true when it ran to its end.
    bool Run();

    // Columns count from 0.
    int64_t Int(int column) const;
    double Real(int column) const;
    QString Text(int column) const; // NULL reads as a null QString
    QByteArray Blob(int column) const;
    bool IsNull(int column) const;
    CGWVariant Variant(int kindColumn, int valueColumn) const;

private:
    sqlite3_stmt* m_statement = nullptr;
    bool m_owned = false;
};
