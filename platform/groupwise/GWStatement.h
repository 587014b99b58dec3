#pragma once
// One prepared statement of a store: the shared SQLite statement (platform/sqlite) with the store's
// VARIANT values. Binding keeps returning this type, so a statement is still bound and run in one
// expression.
#include "GWVariant.h"
#include "SqliteStatement.h"

#include <utility>

class CGWStatement : public CSqliteStatement {
public:
    using CSqliteStatement::CSqliteStatement;
    CGWStatement(CSqliteStatement&& statement) : CSqliteStatement(std::move(statement)) {}

    template <typename Value> CGWStatement& Bind(int index, const Value& value) {
        CSqliteStatement::Bind(index, value);
        return *this;
    }
    CGWStatement& BindBlob(int index, const QByteArray& value) {
        CSqliteStatement::BindBlob(index, value);
        return *this;
    }
    CGWStatement& BindNull(int index) {
        CSqliteStatement::BindNull(index);
        return *this;
    }
    // Binds the kind at `kindIndex` and the value at `valueIndex`.
    CGWStatement& BindVariant(int kindIndex, int valueIndex, const CGWVariant& value);

    CGWVariant Variant(int kindColumn, int valueColumn) const;
};
