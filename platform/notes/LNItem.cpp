/*
 * Encodes and decodes the value bytes of typed items. Each typed value keeps two forms in step:
 * the decoded list m_values, and the encoded m_value inherited from LNItem, which is what Read and
 * GetValueSize see. Append extends both forms. Decode, called by LNNote after reading a stored
 * item, rebuilds the list from the bytes and returns false when they are malformed. Text and
 * date/time values share the length-prefixed framing of AppendCounted and SplitCounted.
 */
#include "LNItem.h"

#include "LNInternal.h"

#include <QtEndian>

#include <cstring>

namespace {

// Writes a 4-byte little-endian length, then the bytes; for example "ab" becomes 02 00 00 00 61
// 62.
void AppendCounted(QByteArray* value, const QByteArray& bytes) {
    const quint32 length = qToLittleEndian(quint32(bytes.size()));
    value->append(reinterpret_cast<const char*>(&length), 4);
    value->append(bytes);
}

// The inverse of AppendCounted. An empty value yields zero parts and succeeds; a length header
// shorter than 4 bytes, or a length that runs past the end, makes it fail.
bool SplitCounted(const QByteArray& value, QList<QByteArray>* parts) {
    parts->clear();
    qsizetype offset = 0;
    while (offset < value.size()) {
        if (value.size() - offset < 4)
            return false;
        quint32 length;
        std::memcpy(&length, value.constData() + offset, 4);
        length = qFromLittleEndian(length);
        offset += 4;
        // Compares against the remaining size instead of adding to offset, so a huge stored length
        // cannot overflow.
        if (qsizetype(length) > value.size() - offset)
            return false;
        parts->append(value.mid(offset, qsizetype(length)));
        offset += qsizetype(length);
    }
    return true;
}

} // namespace

// The subtraction form avoids overflow from offset + size. With a 10-byte value, offset 8 and size
// 2 succeed while size 3 fails; a size of 0 at offset 10 succeeds and copies nothing.
LNSTATUS LNItem::Read(LNSIZE offset, LNSIZE size, void* buffer) const {
    return LNGuard([&] {
        if (!buffer || offset < 0 || size < 0)
            LNFail(LNERR_INVALID_ARGUMENT);
        if (offset > m_value.size() || size > m_value.size() - offset)
            LNFail(LNERR_READ_BEYOND_VALUE);
        std::memcpy(buffer, m_value.constData() + offset, size_t(size));
    });
}

void LNText::Append(const LNString& value) {
    m_values.append(value.GetBytes());
    AppendCounted(&m_value, value.GetBytes());
}

// Reports through LNRaise directly rather than LNGuard, so when throwing is on this throws the
// status; otherwise it returns an empty string.
LNString LNText::operator[](LNINT index) const {
    if (index < 0 || index >= m_values.size()) {
        LNRaise(LNERR_INDEX_OUT_OF_RANGE);
        return LNString();
    }
    return LNString(m_values.at(index));
}

// For example {"a","b"} with ";" gives "a;b"; an empty list gives "".
LNSTATUS LNText::GetText(LNString* text, const LNString& separator) const {
    return LNGuard([&] {
        if (!text)
            LNFail(LNERR_INVALID_ARGUMENT);
        *text = LNString(m_values.join(separator.GetBytes()));
    });
}

bool LNText::Decode() {
    return SplitCounted(m_value, &m_values);
}

// memcpy copies the exact IEEE bit pattern, which is then stored little-endian so the bytes match
// Decode on any host.
void LNNumbers::Append(double value) {
    m_values.append(value);
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    bits = qToLittleEndian(bits);
    m_value.append(reinterpret_cast<const char*>(&bits), 8);
}

double LNNumbers::operator[](LNINT index) const {
    if (index < 0 || index >= m_values.size()) {
        LNRaise(LNERR_INDEX_OUT_OF_RANGE);
        return 0;
    }
    return m_values.at(index);
}

// For example 16 bytes give two numbers. 12 bytes return false before m_values is cleared, so the
// old list stays.
bool LNNumbers::Decode() {
    if (m_value.size() % 8 != 0)
        return false;
    m_values.clear();
    for (qsizetype offset = 0; offset < m_value.size(); offset += 8) {
        quint64 bits;
        std::memcpy(&bits, m_value.constData() + offset, 8);
        bits = qFromLittleEndian(bits);
        double number;
        std::memcpy(&number, &bits, 8);
        m_values.append(number);
    }
    return true;
}

// A null value is refused before anything is appended, so the list and the bytes stay in step.
LNSTATUS LNDatetimes::Append(const LNDatetime& value) {
    return LNGuard([&] {
        if (value.IsNull())
            LNFail(LNERR_INVALID_DATETIME);
        m_values.append(value);
        AppendCounted(&m_value, value.ToStorageText());
    });
}

LNDatetime LNDatetimes::operator[](LNINT index) const {
    if (index < 0 || index >= m_values.size()) {
        LNRaise(LNERR_INDEX_OUT_OF_RANGE);
        return LNDatetime();
    }
    return m_values.at(index);
}

// The first null value fails the whole call, and *text is then left unchanged.
LNSTATUS LNDatetimes::GetText(LNString* text, const LNString& separator) const {
    return LNGuard([&] {
        if (!text)
            LNFail(LNERR_INVALID_ARGUMENT);
        QByteArray joined;
        for (qsizetype i = 0; i < m_values.size(); ++i) {
            LNString one;
            if (m_values.at(i).IsNull())
                LNFail(LNERR_INVALID_DATETIME);
            // GetText of a non-null value cannot fail.
            m_values.at(i).GetText(&one);
            if (i > 0)
                joined += separator.GetBytes();
            joined += one.GetBytes();
        }
        *text = LNString(joined);
    });
}

// Nulls are rejected here as well, matching the rule that Append enforces.
bool LNDatetimes::Decode() {
    QList<QByteArray> parts;
    if (!SplitCounted(m_value, &parts))
        return false;
    m_values.clear();
    for (const QByteArray& part : parts) {
        LNDatetime value;
        if (!LNDatetime::FromStorageText(part, &value) || value.IsNull())
            return false;
        m_values.append(value);
    }
    return true;
}
