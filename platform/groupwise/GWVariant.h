#pragma once
// The VARIANT arguments of our GroupWise object API. A variant knows its kind, and every operation
// that takes one checks that the kind is the one it expects (a 64-bit type where a 64-bit type
// belongs, a string and not an empty variant where a text is asked for), so a caller that passes
// the wrong kind gets GW_E_INVALIDARG, as it would from the client. The store keeps the kind of
// every value it is given.
#include <QString>

#include <cstdint>

class CGWVariant {
public:
    // The kind numbers are those of the system's VARIANT types.
    enum Kind : int { VT_EMPTY = 0, VT_I2 = 2, VT_I4 = 3, VT_DATE = 7, VT_BSTR = 8, VT_I8 = 20 };

    CGWVariant() = default; // empty

    static CGWVariant FromI2(int16_t value);
    static CGWVariant FromI4(int32_t value);
    static CGWVariant FromI8(int64_t value);
    static CGWVariant FromDate(double oleDate);
    static CGWVariant FromString(const QString& text);

    Kind GetKind() const { return m_kind; }
    bool IsEmpty() const { return m_kind == VT_EMPTY; }
    bool IsInteger() const { return m_kind == VT_I2 || m_kind == VT_I4 || m_kind == VT_I8; }

    // The value in the form asked for; 0 or an empty text when the kind does not hold one.
    int64_t ToInteger() const { return IsInteger() ? m_integer : 0; }
    double ToDate() const { return m_kind == VT_DATE ? m_date : 0.0; }
    QString ToString() const { return m_kind == VT_BSTR ? m_text : QString(); }

    bool operator==(const CGWVariant& other) const;
    bool operator!=(const CGWVariant& other) const { return !(*this == other); }

    // "VT_I8 3", "VT_BSTR \"text\"": for test messages.
    QString Describe() const;
    static QString KindName(Kind kind);

private:
    Kind m_kind = VT_EMPTY;
    int64_t m_integer = 0;
    double m_date = 0.0;
    QString m_text;
};
