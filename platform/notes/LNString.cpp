/*
 * Wraps UTF-8 bytes in a QByteArray and converts them to and from UTF-16 with Qt's stateless
 * converters, reporting failures as statuses through LNGuard.
 */
#include "LNString.h"

#include "LNInternal.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <cstring>

LNString::LNString(const char* text) : m_bytes(text ? QByteArray(text) : QByteArray()) {}

// A null pointer or a length of zero or less gives the empty text.
LNString::LNString(const char* text, LNINT length)
    : m_bytes(text && length > 0 ? QByteArray(text, length) : QByteArray()) {}

LNString::LNString(const QByteArray& bytes) : m_bytes(bytes) {}

LNString& LNString::operator+=(const LNString& other) {
    m_bytes += other.m_bytes;
    return *this;
}

LNString operator+(const LNString& a, const LNString& b) {
    return LNString(a.m_bytes + b.m_bytes);
}

LNSTATUS LNStringTranslate(const LNString& text, LNCHARSET charset, char16_t* buffer, LNINT bufferBytes) {
    return LNGuard([&] {
        if (charset != LNCHARSET_UTF16 || !buffer || bufferBytes < 0)
            LNFail(LNERR_INVALID_ARGUMENT);
        // The stateless decoder keeps nothing between calls, so all of `text` is judged in this
        // one call.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        const QString decoded = decoder.decode(text.GetBytes());
        if (decoder.hasError())
            LNFail(LNERR_TRANSLATE);
        // Each UTF-16 unit takes two bytes: "héllo" is five units, so ten bytes. A 10-byte buffer
        // takes them without a terminator, and a 12-byte buffer also gets the zero unit.
        const qint64 bytes = qint64(decoded.size()) * 2;
        if (bytes > bufferBytes)
            LNFail(LNERR_BUFFER_TOO_SMALL);
        std::memcpy(buffer, decoded.utf16(), size_t(bytes));
        if (bytes + 2 <= bufferBytes)
            buffer[decoded.size()] = 0;
    });
}

LNSTATUS LNStringTranslate(const char16_t* text, LNINT length, LNCHARSET charset, LNString* result) {
    return LNGuard([&] {
        if (charset != LNCHARSET_UTF16 || !result || length < 0 || (!text && length > 0))
            LNFail(LNERR_INVALID_ARGUMENT);
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The view covers exactly `length` units, so no terminator is needed, and a null `text`
        // passes only with length 0.
        const QByteArray encoded = encoder.encode(QStringView(text, length));
        if (encoder.hasError())
            LNFail(LNERR_TRANSLATE);
        *result = LNString(encoded);
    });
}
