#include "GWStatement.h"

#include <sqlite3.h>

CGWStatement::~CGWStatement() {
    if (m_statement && m_owned) {
        sqlite3_finalize(m_statement);
    } else if (m_statement) {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }
}

CGWStatement& CGWStatement::Bind(int index, int64_t value) {
    if (m_statement)
        sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

CGWStatement& CGWStatement::Bind(int index, double value) {
    if (m_statement)
        sqlite3_bind_double(m_statement, index, value);
    return *this;
}

CGWStatement& CGWStatement::Bind(int index, const QString& value) {
    if (!m_statement)
        return *this;
    if (value.isNull())
        sqlite3_bind_null(m_statement, index);
    else
        // Byte length given, so a text that holds a NUL character is kept whole.
        sqlite3_bind_text16(m_statement, index, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT);
    return *this;
}

CGWStatement& CGWStatement::BindBlob(int index, const QByteArray& value) {
    if (m_statement)
        sqlite3_bind_blob64(m_statement, index, value.constData(), sqlite3_uint64(value.size()),
                            SQLITE_TRANSIENT);
    return *this;
}

CGWStatement& CGWStatement::BindNull(int index) {
    if (m_statement)
        sqlite3_bind_null(m_statement, index);
    return *this;
}

CGWStatement& CGWStatement::BindVariant(int kindIndex, int valueIndex, const CGWVariant& value) {
    Bind(kindIndex, int64_t(value.GetKind()));
    switch (value.GetKind()) {
    case CGWVariant::VT_EMPTY:
        return BindNull(valueIndex);
    case CGWVariant::VT_DATE:
        return Bind(valueIndex, value.ToDate());
    case CGWVariant::VT_BSTR:
        return Bind(valueIndex, value.ToString());
    default:
        return Bind(valueIndex, value.ToInteger());
    }
}

bool CGWStatement::Next() {
    return m_statement && sqlite3_step(m_statement) == SQLITE_ROW;
}

bool CGWStatement::Run() {
    if (!m_statement)
        return false;
    int rc;
    while ((rc = sqlite3_step(m_statement)) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

int64_t CGWStatement::Int(int column) const {
    return sqlite3_column_int64(m_statement, column);
}

double CGWStatement::Real(int column) const {
    return sqlite3_column_double(m_statement, column);
}

QString CGWStatement::Text(int column) const {
    if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
        return QString();
    const void* text = sqlite3_column_text16(m_statement, column);
    const int bytes = sqlite3_column_bytes16(m_statement, column);
    if (!text)
        return QStringLiteral("");
    return QString(reinterpret_cast<const QChar*>(text), bytes / 2);
}

QByteArray CGWStatement::Blob(int column) const {
    const void* data = sqlite3_column_blob(m_statement, column);
    const int bytes = sqlite3_column_bytes(m_statement, column);
    return data ? QByteArray(static_cast<const char*>(data), bytes) : QByteArray();
}

bool CGWStatement::IsNull(int column) const {
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

CGWVariant CGWStatement::Variant(int kindColumn, int valueColumn) const {
    switch (CGWVariant::Kind(Int(kindColumn))) {
    case CGWVariant::VT_I2:
        return CGWVariant::FromI2(int16_t(Int(valueColumn)));
    case CGWVariant::VT_I4:
        return CGWVariant::FromI4(int32_t(Int(valueColumn)));
    case CGWVariant::VT_I8:
        return CGWVariant::FromI8(Int(valueColumn));
    case CGWVariant::VT_DATE:
        return CGWVariant::FromDate(Real(valueColumn));
    case CGWVariant::VT_BSTR:
        return CGWVariant::FromString(Text(valueColumn));
    default:
        return CGWVariant();
    }
}
