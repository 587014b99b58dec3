/*
 * Builds typed variants through one factory per kind, each setting the kind tag and only the field
 * that kind uses, and compares and describes them by that tag. Equality first requires the same
 * kind, so an I4 of 3 and an I8 of 3 differ. It then compares only the field that kind owns, and
 * all three integer kinds share m_integer.
 */
#include "GWVariant.h"

CGWVariant CGWVariant::FromI2(int16_t value) {
    CGWVariant v;
    v.m_kind = VT_I2;
    v.m_integer = value;
    return v;
}

CGWVariant CGWVariant::FromI4(int32_t value) {
    CGWVariant v;
    v.m_kind = VT_I4;
    v.m_integer = value;
    return v;
}

CGWVariant CGWVariant::FromI8(int64_t value) {
    CGWVariant v;
    v.m_kind = VT_I8;
    v.m_integer = value;
    return v;
}

CGWVariant CGWVariant::FromDate(double oleDate) {
    CGWVariant v;
    v.m_kind = VT_DATE;
    v.m_date = oleDate;
    return v;
}

CGWVariant CGWVariant::FromString(const QString& text) {
    CGWVariant v;
    v.m_kind = VT_BSTR;
    // A string variant never holds a null text: an empty string is still a string.
    v.m_text = text.isNull() ? QStringLiteral("") : text;
    return v;
}

bool CGWVariant::operator==(const CGWVariant& other) const {
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case VT_EMPTY:
        return true;
    case VT_DATE:
        return m_date == other.m_date;
    case VT_BSTR:
        return m_text == other.m_text;
    default:
        // The three integer kinds all land here, and so would any kind outside the enum.
        return m_integer == other.m_integer;
    }
}

QString CGWVariant::KindName(Kind kind) {
    switch (kind) {
    case VT_EMPTY:
        return QStringLiteral("VT_EMPTY");
    case VT_I2:
        return QStringLiteral("VT_I2");
    case VT_I4:
        return QStringLiteral("VT_I4");
    case VT_DATE:
        return QStringLiteral("VT_DATE");
    case VT_BSTR:
        return QStringLiteral("VT_BSTR");
    case VT_I8:
        return QStringLiteral("VT_I8");
    }
    // Reached only for a kind number outside the listed ones; for example, a kind cast from 11
    // describes as "VT_11".
    return QStringLiteral("VT_%1").arg(int(kind));
}

QString CGWVariant::Describe() const {
    switch (m_kind) {
    case VT_EMPTY:
        return KindName(m_kind);
    case VT_DATE:
        // Seventeen significant digits print a double so that it reads back as the same value,
        // where the default six would cut off fractions of a day.
        return KindName(m_kind) + ' ' + QString::number(m_date, 'g', 17);
    case VT_BSTR:
        return KindName(m_kind) + QStringLiteral(" \"") + m_text + '"';
    default:
        return KindName(m_kind) + ' ' + QString::number(m_integer);
    }
}
