#pragma once
// The exchange records: everything the main program tells the engine, one fixed-layout record per
// request, sent as the bytes of WM_COPYDATA (record type code in dwData). Compiled into both
// programs. Every record is byte-packed, little-endian, with text as NUL-terminated UTF-16LE in
// fixed arrays and dates as 8-byte OLE dates (0 = no date). The offsets and sizes are part of the
// contract between the two programs and are checked at compile time below.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include <sys/mman.h>

enum : uint16_t { ENGINE_RECORD_FORMAT = 1 };

enum : uint32_t {
    ENGINE_RECORD_SETTINGS = 100,
    ENGINE_RECORD_FOLDER = 104,
    ENGINE_RECORD_MAIL = 105,
    ENGINE_RECORD_APPOINTMENT = 106,
    ENGINE_RECORD_TASK = 107,
    ENGINE_RECORD_CONTACT = 108,
    ENGINE_RECORD_NOTE = 109,
    ENGINE_RECORD_LOGOUT = 110,
    ENGINE_RECORD_FINISH = 111,
};

enum : uint32_t {
    ENGINE_RECORD_HEADER_SIZE = 10,
    ENGINE_RECORD_SETTINGS_SIZE = 13017,
    ENGINE_RECORD_FOLDER_SIZE = 10010,
    ENGINE_RECORD_MAIL_SIZE = 923218,
    ENGINE_RECORD_APPOINTMENT_SIZE = 527158,
    ENGINE_RECORD_TASK_SIZE = 265778,
    ENGINE_RECORD_CONTACT_SIZE = 3618,
    ENGINE_RECORD_NOTE_SIZE = 6714,
};

// True when the `size` bytes at `bytes` are all zero.
bool RecordBytesAreZero(const unsigned char* bytes, size_t size);

#pragma pack(push, 1)

// A fixed array of N UTF-16 characters inside a packed record. Its characters may sit at any byte
// offset (the settings record has one at an odd offset), so every access goes through memcpy.
template <size_t N> struct RecordText {
    char16_t chars[N];

    static constexpr size_t Capacity = N;

    // Copies at most N - 1 characters and the NUL; a longer value is cut, never written past the
    // array. A cut that would split a surrogate pair drops its first half too. A value that holds a
    // NUL ends there, as a receiver reads it, and what a longer earlier value left after the new NUL
    // is cleared: nothing ever follows the first NUL of an array that only Set has written.
    // True when the whole value went in; after a cut, Length() tells how much of it did.
    bool Set(const QString& value) {
        const size_t previous = Length();
        const qsizetype nul = value.indexOf(QChar(0));
        const size_t available = size_t(nul < 0 ? value.size() : nul);
        size_t count = available < N - 1 ? available : N - 1;
        if (count > 0 && count < size_t(value.size()) && value.at(qsizetype(count - 1)).isHighSurrogate())
            --count;
        std::memcpy(Bytes(), value.utf16(), count * 2);
        const size_t end = previous < N ? previous + 1 : N;
        std::memset(Bytes() + count * 2, 0, (end > count ? end - count : 1) * 2);
        return count == size_t(value.size());
    }

    // True when the whole value fits: at most N - 1 characters, leaving room for the NUL.
    static bool Fits(const QString& value) { return size_t(value.size()) < N; }

    // A list of entries joined by `separator` (recipients joined by ";"): a list longer than the
    // array keeps the whole entries that fit, in order, and never a piece of one. True when the
    // whole list went in.
    bool SetList(const QString& value, QChar separator) {
        if (Fits(value))
            return Set(value);
        // A separator at index N - 1 or before ends a prefix of at most N - 1 characters.
        const qsizetype cut = value.lastIndexOf(separator, qsizetype(N - 1));
        Set(cut > 0 ? value.left(cut) : QString());
        return false;
    }

    // The text up to the first NUL; a array with no NUL at all is read to its end and no further.
    // Only the text itself is copied, never the rest of the array.
    QString Get() const {
        const size_t length = Length();
        QString text(qsizetype(length), Qt::Uninitialized);
        std::memcpy(text.data(), Bytes(), length * 2);
        return text;
    }

    size_t Length() const {
        for (size_t i = 0; i < N; ++i)
            if (At(i) == 0)
                return i;
        return N;
    }

    char16_t At(size_t index) const {
        char16_t c;
        std::memcpy(&c, Bytes() + index * 2, 2);
        return c;
    }

    bool IsEmpty() const { return At(0) == 0; }

    // Clears the array, given that nothing follows its first NUL (as Set leaves it): only the text
    // and its NUL are written, not the whole array.
    void ClearText() { std::memset(Bytes(), 0, (Length() < N ? Length() + 1 : N) * 2); }

    // Keeps the text up to its first NUL and clears everything after it, ending the array with a NUL
    // in any case: what a receiver does before it trusts a record from outside.
    // Makes the array end with a NUL when it has none (the text is cut by one character); the bytes
    // after the first NUL are left as they are, for nothing reads past it.
    void EndInside() {
        if (Length() == N) {
            const char16_t nul = 0;
            std::memcpy(Bytes() + (N - 1) * 2, &nul, 2);
        }
    }

    // The bytes after the NUL are only read to see whether they need clearing: a record from our own
    // sender has none, and its arrays are mostly empty.
    void Terminate() {
        const size_t length = Length() < N ? Length() : N - 1;
        unsigned char* tail = Bytes() + length * 2;
        const size_t tailBytes = (N - length) * 2;
        if (!RecordBytesAreZero(tail, tailBytes))
            std::memset(tail, 0, tailBytes);
    }

private:
    unsigned char* Bytes() { return reinterpret_cast<unsigned char*>(this); }
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(this); }
};

// A little-endian number at any byte offset.
template <typename T> struct RecordValue {
    unsigned char bytes[sizeof(T)];
    T Get() const {
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    void Set(T value) { std::memcpy(bytes, &value, sizeof value); }
    RecordValue& operator=(T value) {
        Set(value);
        return *this;
    }
    operator T() const { return Get(); }
};
using RecordInt16 = RecordValue<int16_t>;
using RecordInt32 = RecordValue<int32_t>;
using RecordDate = RecordValue<double>; // OLE date, 0 = none

// Header of every record.
struct CEngineRecord {
    unsigned char Reserved[4]; // no meaning; ignored by the engine
    RecordInt32 Size;          // total size for item records 105-109, else 0
    RecordInt16 Format;        // ENGINE_RECORD_FORMAT
};

struct CEngineSettingsRecord {
    CEngineRecord Header;
    RecordInt32 Mode;
    RecordText<1000> UserId;
    RecordText<1000> Password;
    RecordText<260> ServerAddress;
    RecordText<260> ServerPort;
    RecordText<260> CachingMailboxPath;
    RecordText<260> RemoteMailboxPath;
    RecordText<2000> ClientCommandLine;
    RecordText<400> NetworkUser;
    RecordText<400> NetworkPassword;
    RecordText<400> NetworkSharePath;
    unsigned char UseProxy;
    RecordText<260> ProxyUserId;
    unsigned char ReservedFlag1;
    unsigned char ReservedFlag2;

    CEngineSettingsRecord();
};

struct CEngineFolderRecord {
    CEngineRecord Header;
    RecordText<5000> FolderPath;

    CEngineFolderRecord();
};

struct CEngineMailRecord {
    CEngineRecord Header;
    RecordText<260> BodyPath;
    RecordText<260> RtfBodyPath;
    RecordText<260> TextBodyPath;
    RecordText<65536> SendTo;
    RecordText<65536> SendToNames;
    RecordText<65536> CopyTo;
    RecordText<65536> CopyToNames;
    RecordText<65536> BlindCopyTo;
    RecordText<65536> BlindCopyToNames;
    RecordText<65536> Subject;
    RecordText<1024> FromName;
    RecordText<1024> FromAddress;
    RecordInt32 Reserved;
    RecordDate Created;
    RecordDate LastModified;
    RecordDate ReplyBy;
    RecordDate OriginalModified;
    RecordText<2> DeliveryPriority;
    RecordText<2> Importance;
    RecordText<2> ReturnReceipt;

    CEngineMailRecord();
};

struct CEngineAppointmentRecord {
    CEngineRecord Header;
    RecordText<260> BodyPath;
    RecordText<260> RtfBodyPath;
    RecordText<260> TextBodyPath;
    RecordText<65536> Subject;
    RecordText<65536> FromName;
    RecordText<512> FromAddress;
    RecordText<65536> SendTo;
    RecordText<65536> Location;
    RecordDate Start;
    RecordDate End;
    RecordText<2> ReturnReceipt;
    RecordText<128> OrgConfidential;

    CEngineAppointmentRecord();
};

struct CEngineTaskRecord {
    CEngineRecord Header;
    RecordText<260> BodyPath;
    RecordText<260> RtfBodyPath;
    RecordText<260> TextBodyPath;
    RecordText<65536> Subject;
    RecordText<512> FromName;
    RecordText<512> FromAddress;
    RecordText<65536> SendTo;
    RecordDate Start;
    RecordDate Due;

    CEngineTaskRecord();
};

struct CEngineContactRecord {
    CEngineRecord Header;
    RecordText<260> BodyPath;
    RecordText<260> RtfBodyPath;
    RecordText<260> TextBodyPath;
    RecordText<512> FullName;
    RecordText<512> MailAddress;

    CEngineContactRecord();
};

struct CEngineNoteRecord {
    CEngineRecord Header;
    RecordText<260> BodyPath;
    RecordText<260> RtfBodyPath;
    RecordText<260> TextBodyPath;
    RecordText<1024> Subject;
    RecordText<512> FromName;
    RecordText<512> FromAddress;
    RecordDate Created;
    RecordDate DiaryDate;
    RecordDate LastModified;
    RecordText<512> Categories;

    CEngineNoteRecord();
};

#pragma pack(pop)

// The error of a value that does not fit its record field: `what` it is, its length and the limit.
QString FieldTooLongText(const QString& what, const QString& value, size_t capacity);

// True when `value` fits the record field `Field` (a RecordText) whole. A value that does not fit is
// never sent cut short: false, with the error in *error.
template <typename Field> bool FitsField(const QString& value, const QString& what, QString* error) {
    if (Field::Fits(value))
        return true;
    if (error)
        *error = FieldTooLongText(what, value, Field::Capacity);
    return false;
}

// The byte count each record type must have; 0 for a code that is not a record of its own.
uint32_t EngineRecordSize(uint32_t type);

// Makes every text field of a received record end inside its array, with nothing after its first
// NUL: a receiver reads a record from another process this way before it uses any field.
void TerminateRecordTexts(uint32_t type, void* record);

// Makes every text field of a received record end inside its array, cutting a text that fills its
// array by one character; what follows a text's first NUL is not touched. Enough for a receiver
// that reads every text up to its NUL (Get), at the cost of the texts alone, not the record's size.
void EndRecordTexts(uint32_t type, void* record);

// A stretch of a record, in bytes from its start.
struct RecordSpan {
    uint32_t offset = 0;
    uint32_t size = 0;
};

// The stretches of a record of `type` that a receiver reads: all of it but the rest of each text
// array from its text's end (its first NUL) on, in order. A record filled through Set holds zeros
// there, and a receiver reads no text past its NUL, so a sender may pack these stretches alone and
// send the rest as zeros, at the cost of the texts instead of the record's size (a mail record is
// 923,218 bytes, of which an item fills a few hundred). False, with no stretches, for a code that
// is not a record with texts.
bool RecordFilledSpans(uint32_t type, const void* record, std::vector<RecordSpan>* spans);

// Makes `record`, a record of `type` that is fresh or was cleared by ClearItemRecord, hold what a
// receiver reads of `received`, the bytes of a record of that type from another process: the header
// of a fresh record (Size 0, Format 1), every other field but the texts as it came, and each text up
// to its first NUL, ending inside its array (a text that fills its array is cut by one character).
// What follows a text's NUL is not copied, so the cost is that of the texts, not of the record's size,
// and `received` is only read. Nothing happens for a code that is not an item record.
void CopyReceivedItemRecord(uint32_t type, const void* received, void* record);

// Makes a record that was filled through Set as fresh again (every byte zero but Format) at the cost
// of the texts it holds rather than of its size: a sender that fills one record per item reuses it.
void ClearItemRecord(CEngineMailRecord* record);
void ClearItemRecord(CEngineAppointmentRecord* record);
void ClearItemRecord(CEngineTaskRecord* record);
void ClearItemRecord(CEngineContactRecord* record);
void ClearItemRecord(CEngineNoteRecord* record);

// A fresh item record (every byte zero but Format) in memory of its own that starts as untouched
// zero pages: the stretches that no item ever writes (most of a mail record's arrays) stay shared
// zero pages, which cost nothing to hold and little to read when the record is packed for sending.
// A sender that fills one record per item keeps one of these and clears it with ClearItemRecord.
// Get() is null when no such memory could be had.
template <typename Record> class EngineRecordBuffer {
public:
    EngineRecordBuffer() {
        void* memory = ::mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        // Zero bytes are a fresh record but for its format.
        m_record = std::launder(reinterpret_cast<Record*>(memory));
        m_record->Header.Format = int16_t(ENGINE_RECORD_FORMAT);
    }
    ~EngineRecordBuffer() {
        if (m_record)
            ::munmap(m_record, kBytes);
    }
    EngineRecordBuffer(const EngineRecordBuffer&) = delete;
    EngineRecordBuffer& operator=(const EngineRecordBuffer&) = delete;

    Record* Get() const { return m_record; }

private:
    static constexpr size_t kBytes = (sizeof(Record) + 4095) & ~size_t(4095);
    Record* m_record = nullptr;
};

// ---- the wire layout, checked ------------------------------------------------------------------
#define PAVREL_CHECK_FIELD(type, field, offset)                                                              \
    static_assert(offsetof(type, field) == (offset), #type "::" #field)

static_assert(sizeof(CEngineRecord) == ENGINE_RECORD_HEADER_SIZE);
PAVREL_CHECK_FIELD(CEngineRecord, Size, 4);
PAVREL_CHECK_FIELD(CEngineRecord, Format, 8);

static_assert(sizeof(CEngineSettingsRecord) == ENGINE_RECORD_SETTINGS_SIZE);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, Mode, 10);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, UserId, 14);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, Password, 2014);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, ServerAddress, 4014);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, ServerPort, 4534);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, CachingMailboxPath, 5054);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, RemoteMailboxPath, 5574);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, ClientCommandLine, 6094);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, NetworkUser, 10094);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, NetworkPassword, 10894);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, NetworkSharePath, 11694);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, UseProxy, 12494);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, ProxyUserId, 12495);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, ReservedFlag1, 13015);
PAVREL_CHECK_FIELD(CEngineSettingsRecord, ReservedFlag2, 13016);

static_assert(sizeof(CEngineFolderRecord) == ENGINE_RECORD_FOLDER_SIZE);
PAVREL_CHECK_FIELD(CEngineFolderRecord, FolderPath, 10);

static_assert(sizeof(CEngineMailRecord) == ENGINE_RECORD_MAIL_SIZE);
PAVREL_CHECK_FIELD(CEngineMailRecord, BodyPath, 10);
PAVREL_CHECK_FIELD(CEngineMailRecord, RtfBodyPath, 530);
PAVREL_CHECK_FIELD(CEngineMailRecord, TextBodyPath, 1050);
PAVREL_CHECK_FIELD(CEngineMailRecord, SendTo, 1570);
PAVREL_CHECK_FIELD(CEngineMailRecord, SendToNames, 132642);
PAVREL_CHECK_FIELD(CEngineMailRecord, CopyTo, 263714);
PAVREL_CHECK_FIELD(CEngineMailRecord, CopyToNames, 394786);
PAVREL_CHECK_FIELD(CEngineMailRecord, BlindCopyTo, 525858);
PAVREL_CHECK_FIELD(CEngineMailRecord, BlindCopyToNames, 656930);
PAVREL_CHECK_FIELD(CEngineMailRecord, Subject, 788002);
PAVREL_CHECK_FIELD(CEngineMailRecord, FromName, 919074);
PAVREL_CHECK_FIELD(CEngineMailRecord, FromAddress, 921122);
PAVREL_CHECK_FIELD(CEngineMailRecord, Reserved, 923170);
PAVREL_CHECK_FIELD(CEngineMailRecord, Created, 923174);
PAVREL_CHECK_FIELD(CEngineMailRecord, LastModified, 923182);
PAVREL_CHECK_FIELD(CEngineMailRecord, ReplyBy, 923190);
PAVREL_CHECK_FIELD(CEngineMailRecord, OriginalModified, 923198);
PAVREL_CHECK_FIELD(CEngineMailRecord, DeliveryPriority, 923206);
PAVREL_CHECK_FIELD(CEngineMailRecord, Importance, 923210);
PAVREL_CHECK_FIELD(CEngineMailRecord, ReturnReceipt, 923214);

static_assert(sizeof(CEngineAppointmentRecord) == ENGINE_RECORD_APPOINTMENT_SIZE);
PAVREL_CHECK_FIELD(CEngineAppointmentRecord, Subject, 1570);
PAVREL_CHECK_FIELD(CEngineAppointmentRecord, FromName, 132642);
PAVREL_CHECK_FIELD(CEngineAppointmentRecord, FromAddress, 263714);
PAVREL_CHECK_FIELD(CEngineAppointmentRecord, SendTo, 264738);
PAVREL_CHECK_FIELD(CEngineAppointmentRecord, Location, 395810);
PAVREL_CHECK_FIELD(CEngineAppointmentRecord, Start, 526882);
PAVREL_CHECK_FIELD(CEngineAppointmentRecord, End, 526890);
PAVREL_CHECK_FIELD(CEngineAppointmentRecord, ReturnReceipt, 526898);
PAVREL_CHECK_FIELD(CEngineAppointmentRecord, OrgConfidential, 526902);

static_assert(sizeof(CEngineTaskRecord) == ENGINE_RECORD_TASK_SIZE);
PAVREL_CHECK_FIELD(CEngineTaskRecord, Subject, 1570);
PAVREL_CHECK_FIELD(CEngineTaskRecord, FromName, 132642);
PAVREL_CHECK_FIELD(CEngineTaskRecord, FromAddress, 133666);
PAVREL_CHECK_FIELD(CEngineTaskRecord, SendTo, 134690);
PAVREL_CHECK_FIELD(CEngineTaskRecord, Start, 265762);
PAVREL_CHECK_FIELD(CEngineTaskRecord, Due, 265770);

static_assert(sizeof(CEngineContactRecord) == ENGINE_RECORD_CONTACT_SIZE);
PAVREL_CHECK_FIELD(CEngineContactRecord, FullName, 1570);
PAVREL_CHECK_FIELD(CEngineContactRecord, MailAddress, 2594);

static_assert(sizeof(CEngineNoteRecord) == ENGINE_RECORD_NOTE_SIZE);
PAVREL_CHECK_FIELD(CEngineNoteRecord, Subject, 1570);
PAVREL_CHECK_FIELD(CEngineNoteRecord, FromName, 3618);
PAVREL_CHECK_FIELD(CEngineNoteRecord, FromAddress, 4642);
PAVREL_CHECK_FIELD(CEngineNoteRecord, Created, 5666);
PAVREL_CHECK_FIELD(CEngineNoteRecord, DiaryDate, 5674);
PAVREL_CHECK_FIELD(CEngineNoteRecord, LastModified, 5682);
PAVREL_CHECK_FIELD(CEngineNoteRecord, Categories, 5690);

#undef PAVREL_CHECK_FIELD
