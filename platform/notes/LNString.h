#pragma once
// LNString: the library's 8-bit text. Here it holds UTF-8; LNStringTranslate converts between it
// and the program's 16-bit text.
#include "LNGlobal.h"

#include <QByteArray>

class LNString {
public:
    LNString() = default;
    LNString(const char* text);                 // NUL-terminated; null gives the empty text
    LNString(const char* text, LNINT length);   // exactly `length` bytes
    explicit LNString(const QByteArray& bytes); // the bytes as they are

    // The text, NUL-terminated; never null.
    const char* GetBuf() const { return m_bytes.constData(); }
    // Its length in bytes, without the terminating NUL.
    LNINT GetBufLength() const { return LNINT(m_bytes.size()); }
    // The text in the platform's character set (UTF-8 here, so the same bytes as GetBuf).
    const char* GetPlatformTextPtr() const { return m_bytes.constData(); }

    bool IsNull() const { return m_bytes.isEmpty(); }
    const QByteArray& GetBytes() const { return m_bytes; }

    LNString& operator+=(const LNString& other);
    friend LNString operator+(const LNString& a, const LNString& b);
    friend bool operator==(const LNString& a, const LNString& b) { return a.m_bytes == b.m_bytes; }
    friend bool operator!=(const LNString& a, const LNString& b) { return a.m_bytes != b.m_bytes; }

private:
    QByteArray m_bytes;
};

// LNString to 16-bit text: writes the UTF-16 code units of `text` into `buffer`, which holds
// `bufferBytes` bytes, followed by a zero unit when there is room for one. Fails with
// LNERR_BUFFER_TOO_SMALL when the units do not fit, LNERR_TRANSLATE when `text` is not valid UTF-8,
// LNERR_INVALID_ARGUMENT for a character set other than LNCHARSET_UTF16.
LNSTATUS LNStringTranslate(const LNString& text, LNCHARSET charset, char16_t* buffer, LNINT bufferBytes);

// 16-bit text to LNString: `length` code units from `text`. Fails with LNERR_TRANSLATE when the
// units are not valid UTF-16 (a lone surrogate).
LNSTATUS LNStringTranslate(const char16_t* text, LNINT length, LNCHARSET charset, LNString* result);
