#pragma once
// Items: LNItem, the untyped view of one named value of a document (its name, type, flags and raw
// value bytes), and the typed values LNText, LNNumbers and LNDatetimes. LNRichText is in
// LNRichText.h. A typed value is built by appending to it and stored with LNNote::CreateItem; a
// stored one is read back with LNNote::GetItem.
//
// Value bytes of each type (what GetValueSize counts and Read reads):
//   text list   for each text: its length as a 32-bit little-endian number, then its UTF-8 bytes
//   numbers     each number as an 8-byte little-endian IEEE double
//   date/times  for each value: its length (32-bit little-endian), then LNDatetime's storage form
//   rich text   the plain text, UTF-8, paragraphs separated by CR LF
//   raw (0x15)  the bytes as stored
#include "LNDatetime.h"
#include "LNString.h"

#include <QByteArray>
#include <QList>

class LNItem {
public:
    LNItem() = default;
    // An item of any type with the given value bytes (raw items, and tests that need odd values).
    LNItem(LNITEMTYPE type, const QByteArray& value) : m_type(type), m_value(value) {}

    LNString GetName() const { return m_name; }
    LNITEMTYPE GetType() const { return m_type; }
    LNINT GetFlags() const { return m_flags; }
    LNSIZE GetValueSize() const { return m_value.size(); }

    // Copies `size` bytes of the value from `offset` into `buffer`. A range that does not lie
    // within the value fails with LNERR_READ_BEYOND_VALUE and copies nothing.
    LNSTATUS Read(LNSIZE offset, LNSIZE size, void* buffer) const;

protected:
    friend class LNNote;
    LNItem(LNITEMTYPE type) : m_type(type) {}

    LNString m_name;
    LNITEMTYPE m_type = LNITEMTYPE_NONE;
    LNINT m_flags = LNITEMFLAGS_NONE;
    QByteArray m_value;
};

class LNText : public LNItem {
public:
    LNText() : LNItem(LNITEMTYPE_TEXT) {}
    explicit LNText(const LNString& value) : LNText() { Append(value); }

    void Append(const LNString& value);
    LNINT GetCount() const { return LNINT(m_values.size()); }
    // The value at `index`; out of range fails with LNERR_INDEX_OUT_OF_RANGE and gives "".
    LNString operator[](LNINT index) const;
    // All values joined with `separator`.
    LNSTATUS GetText(LNString* text, const LNString& separator = ";") const;

private:
    friend class LNNote;
    bool Decode();
    QList<QByteArray> m_values;
};

class LNNumbers : public LNItem {
public:
    LNNumbers() : LNItem(LNITEMTYPE_NUMBERS) {}

    void Append(double value);
    LNINT GetCount() const { return LNINT(m_values.size()); }
    double operator[](LNINT index) const;

private:
    friend class LNNote;
    bool Decode();
    QList<double> m_values;
};

class LNDatetimes : public LNItem {
public:
    LNDatetimes() : LNItem(LNITEMTYPE_DATETIMES) {}

    // A null date/time cannot be stored: it fails with LNERR_INVALID_DATETIME.
    LNSTATUS Append(const LNDatetime& value);
    LNINT GetCount() const { return LNINT(m_values.size()); }
    LNDatetime operator[](LNINT index) const;
    // The text form of every value (LNDatetime::GetText) joined with `separator`.
    LNSTATUS GetText(LNString* text, const LNString& separator = ";") const;

private:
    friend class LNNote;
    bool Decode();
    QList<LNDatetime> m_values;
};
