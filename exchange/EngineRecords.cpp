/*
 * Gives the exchange records their shared behaviour by listing, for each record type, its text
 * fields and its other item fields, and running RecordText and RecordValue operations over those
 * lists. The public functions switch on the record type code and hand the matching record type to
 * one of four walks: terminating texts, ending texts inside their arrays, finding the filled
 * spans, or copying a received record. Clearing an item record touches only its header, its texts
 * up to their NUL and its values, which is enough only because Set never leaves bytes after a
 * text's first NUL. CopyReceivedItemRecord writes only the filled spans, so its target must
 * already be fresh or cleared.
 */
#include "EngineRecords.h"

namespace {
// Zeroes every byte of the record however large (a mail record is 923,218 bytes), then sets
// Format; ClearUsed reaches the same state at the cost of the texts alone.
template <typename Record> void Clear(Record* record) {
    std::memset(static_cast<void*>(record), 0, sizeof(Record));
    record->Header.Format = int16_t(ENGINE_RECORD_FORMAT);
}

// Every text field of each record, in record order.
template <typename F> void ForEachText(CEngineSettingsRecord& r, F f) {
    // The order must match the fields' order in the record: FilledSpans assumes each text lies
    // after the previous one.
    f(r.UserId), f(r.Password), f(r.ServerAddress), f(r.ServerPort), f(r.CachingMailboxPath);
    f(r.RemoteMailboxPath), f(r.ClientCommandLine), f(r.NetworkUser), f(r.NetworkPassword);
    f(r.NetworkSharePath), f(r.ProxyUserId);
}
template <typename F> void ForEachText(CEngineFolderRecord& r, F f) {
    f(r.FolderPath);
}
template <typename F> void ForEachText(CEngineMailRecord& r, F f) {
    f(r.BodyPath), f(r.RtfBodyPath), f(r.TextBodyPath), f(r.SendTo), f(r.SendToNames), f(r.CopyTo);
    f(r.CopyToNames), f(r.BlindCopyTo), f(r.BlindCopyToNames), f(r.Subject), f(r.FromName), f(r.FromAddress);
    f(r.DeliveryPriority), f(r.Importance), f(r.ReturnReceipt);
}
template <typename F> void ForEachText(CEngineAppointmentRecord& r, F f) {
    f(r.BodyPath), f(r.RtfBodyPath), f(r.TextBodyPath), f(r.Subject), f(r.FromName), f(r.FromAddress);
    f(r.SendTo), f(r.Location), f(r.ReturnReceipt), f(r.OrgConfidential);
}
template <typename F> void ForEachText(CEngineTaskRecord& r, F f) {
    f(r.BodyPath), f(r.RtfBodyPath), f(r.TextBodyPath), f(r.Subject), f(r.FromName), f(r.FromAddress);
    f(r.SendTo);
}
template <typename F> void ForEachText(CEngineContactRecord& r, F f) {
    f(r.BodyPath), f(r.RtfBodyPath), f(r.TextBodyPath), f(r.FullName), f(r.MailAddress);
}
template <typename F> void ForEachText(CEngineNoteRecord& r, F f) {
    f(r.BodyPath), f(r.RtfBodyPath), f(r.TextBodyPath), f(r.Subject), f(r.FromName), f(r.FromAddress);
    f(r.Categories);
}

// Per text: one shorter than its array gets every byte from its NUL on cleared; one that fills its
// array loses its last character to a NUL.
template <typename Record> void Terminate(void* record) {
    ForEachText(*static_cast<Record*>(record), [](auto& text) { text.Terminate(); });
}

template <typename Record> void EndInside(void* record) {
    ForEachText(*static_cast<Record*>(record), [](auto& text) { text.EndInside(); });
}

// Every field of each item record that is not text, after the header.
template <typename F> void ForEachValue(CEngineMailRecord& r, F f) {
    // With the header and texts, these values cover every byte of each item record, so ClearUsed
    // leaves nothing behind.
    f(r.Reserved), f(r.Created), f(r.LastModified), f(r.ReplyBy), f(r.OriginalModified);
}
template <typename F> void ForEachValue(CEngineAppointmentRecord& r, F f) {
    f(r.Start), f(r.End);
}
template <typename F> void ForEachValue(CEngineTaskRecord& r, F f) {
    f(r.Start), f(r.Due);
}
// A contact record holds nothing but its header and texts.
template <typename F> void ForEachValue(CEngineContactRecord&, F) {}
template <typename F> void ForEachValue(CEngineNoteRecord& r, F f) {
    f(r.Created), f(r.DiaryDate), f(r.LastModified);
}

// Every stretch of the record but the text arrays' rest after their text; the texts come in record
// order.
template <typename Record> void FilledSpans(const void* bytes, std::vector<RecordSpan>* spans) {
    // Only read: ForEachText hands out the fields of a record it may change.
    auto& record = *static_cast<Record*>(const_cast<void*>(bytes));
    const auto* base = static_cast<const unsigned char*>(bytes);
    // The first byte not yet covered: 0 at the header, then the end of the last text array passed.
    uint32_t from = 0;
    // Adds the bytes from `from` up to `end`; an empty text right after another array gives end ==
    // from and adds nothing. Example, a folder record with a 3-character path: add(16) gives {0,
    // 16}, from becomes 10010, and the closing add(10010) adds nothing.
    auto add = [&](uint32_t end) {
        if (end <= from)
            return;
        // A text that fills its array joins the stretch before it to the one after it.
        if (!spans->empty() && spans->back().offset + spans->back().size == from)
            spans->back().size += end - from;
        else
            spans->push_back({from, end - from});
    };
    ForEachText(record, [&](auto& text) {
        const auto offset = uint32_t(reinterpret_cast<const unsigned char*>(&text) - base);
        // Covers the gap before this array and its characters, but not its NUL, which lies in the
        // part sent as zeros.
        add(offset + uint32_t(text.Length() * 2));
        // A full array leaves `from` equal to the span's end, so the next add merges into it.
        from = offset + uint32_t(sizeof text);
    });
    // Takes in what follows the last text array, such as the two reserved flag bytes of a settings
    // record; a record that ends with a text adds nothing here.
    add(uint32_t(sizeof(Record)));
}

template <typename Record> void CopyReceived(const void* received, void* target) {
    std::vector<RecordSpan> spans;
    spans.reserve(32);
    // The spans are measured on `received` and copied to the same offsets; everything outside them
    // must already be zero in `target`.
    FilledSpans<Record>(received, &spans);
    auto* record = static_cast<Record*>(target);
    for (const RecordSpan& span : spans)
        std::memcpy(reinterpret_cast<unsigned char*>(record) + span.offset,
                    static_cast<const unsigned char*>(received) + span.offset, span.size);
    // The received header is dropped: Reserved and Size come back as zero whatever was sent.
    std::memset(static_cast<void*>(&record->Header), 0, sizeof record->Header);
    record->Header.Format = int16_t(ENGINE_RECORD_FORMAT);
    // A text that filled its array was copied whole, with no NUL; this puts one in its last
    // character.
    EndInside<Record>(record);
}

template <typename Record> void ClearUsed(Record* record) {
    std::memset(static_cast<void*>(&record->Header), 0, sizeof record->Header);
    record->Header.Format = int16_t(ENGINE_RECORD_FORMAT);
    // ClearText writes only up to the first NUL, so any byte left after it would survive; records
    // filled through Set have none.
    ForEachText(*record, [](auto& text) { text.ClearText(); });
    ForEachValue(*record, [](auto& value) { std::memset(value.bytes, 0, sizeof value.bytes); });
}
} // namespace

void ClearItemRecord(CEngineMailRecord* record) {
    ClearUsed(record);
}
void ClearItemRecord(CEngineAppointmentRecord* record) {
    ClearUsed(record);
}
void ClearItemRecord(CEngineTaskRecord* record) {
    ClearUsed(record);
}
void ClearItemRecord(CEngineContactRecord* record) {
    ClearUsed(record);
}
void ClearItemRecord(CEngineNoteRecord* record) {
    ClearUsed(record);
}

// Example, size 100: one 64-byte block is read as eight 8-byte words, then bytes 64 to 99 one at a
// time; size 0 returns true.
bool RecordBytesAreZero(const unsigned char* bytes, size_t size) {
    // 64 bytes at a time, so the compiler can use wide loads; records are mostly empty arrays.
    size_t i = 0;
    for (; i + 64 <= size; i += 64) {
        uint64_t any = 0;
        for (size_t k = 0; k < 64; k += 8) {
            uint64_t word;
            // memcpy rather than a cast, since the bytes may sit at any alignment, as RecordText
            // arrays do.
            std::memcpy(&word, bytes + i + k, sizeof word);
            any |= word;
        }
        if (any != 0)
            return false;
    }
    for (; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

CEngineSettingsRecord::CEngineSettingsRecord() {
    Clear(this);
}
CEngineFolderRecord::CEngineFolderRecord() {
    Clear(this);
}
CEngineMailRecord::CEngineMailRecord() {
    Clear(this);
}
CEngineAppointmentRecord::CEngineAppointmentRecord() {
    Clear(this);
}
CEngineTaskRecord::CEngineTaskRecord() {
    Clear(this);
}
CEngineContactRecord::CEngineContactRecord() {
    Clear(this);
}
CEngineNoteRecord::CEngineNoteRecord() {
    Clear(this);
}

// The limit shown is capacity - 1, the room left beside the NUL: 259 for a RecordText<260>; the
// whole value is quoted at the end.
QString FieldTooLongText(const QString& what, const QString& value, size_t capacity) {
    return QStringLiteral("%1 is too long for the engine: %2 characters where at most %3 fit (%4)")
        .arg(what)
        .arg(value.size())
        .arg(capacity - 1)
        .arg(value);
}

uint32_t EngineRecordSize(uint32_t type) {
    switch (type) {
    case ENGINE_RECORD_SETTINGS:
        return ENGINE_RECORD_SETTINGS_SIZE;
    case ENGINE_RECORD_FOLDER:
        return ENGINE_RECORD_FOLDER_SIZE;
    case ENGINE_RECORD_MAIL:
        return ENGINE_RECORD_MAIL_SIZE;
    case ENGINE_RECORD_APPOINTMENT:
        return ENGINE_RECORD_APPOINTMENT_SIZE;
    case ENGINE_RECORD_TASK:
        return ENGINE_RECORD_TASK_SIZE;
    case ENGINE_RECORD_CONTACT:
        return ENGINE_RECORD_CONTACT_SIZE;
    case ENGINE_RECORD_NOTE:
        return ENGINE_RECORD_NOTE_SIZE;
    // Logout and finish carry no body: their record is the 10-byte header alone.
    case ENGINE_RECORD_LOGOUT:
    case ENGINE_RECORD_FINISH:
        return ENGINE_RECORD_HEADER_SIZE;
    default:
        return 0;
    }
}

// Unlike CopyReceivedItemRecord, this covers the settings and folder records too; any other code,
// logout and finish included, leaves the record as is.
void TerminateRecordTexts(uint32_t type, void* record) {
    switch (type) {
    case ENGINE_RECORD_SETTINGS:
        return Terminate<CEngineSettingsRecord>(record);
    case ENGINE_RECORD_FOLDER:
        return Terminate<CEngineFolderRecord>(record);
    case ENGINE_RECORD_MAIL:
        return Terminate<CEngineMailRecord>(record);
    case ENGINE_RECORD_APPOINTMENT:
        return Terminate<CEngineAppointmentRecord>(record);
    case ENGINE_RECORD_TASK:
        return Terminate<CEngineTaskRecord>(record);
    case ENGINE_RECORD_CONTACT:
        return Terminate<CEngineContactRecord>(record);
    case ENGINE_RECORD_NOTE:
        return Terminate<CEngineNoteRecord>(record);
    default:
        return;
    }
}

bool RecordFilledSpans(uint32_t type, const void* record, std::vector<RecordSpan>* spans) {
    // Cleared first, so a false return leaves no stretches from an earlier call.
    spans->clear();
    switch (type) {
    case ENGINE_RECORD_SETTINGS:
        FilledSpans<CEngineSettingsRecord>(record, spans);
        return true;
    case ENGINE_RECORD_FOLDER:
        FilledSpans<CEngineFolderRecord>(record, spans);
        return true;
    case ENGINE_RECORD_MAIL:
        FilledSpans<CEngineMailRecord>(record, spans);
        return true;
    case ENGINE_RECORD_APPOINTMENT:
        FilledSpans<CEngineAppointmentRecord>(record, spans);
        return true;
    case ENGINE_RECORD_TASK:
        FilledSpans<CEngineTaskRecord>(record, spans);
        return true;
    case ENGINE_RECORD_CONTACT:
        FilledSpans<CEngineContactRecord>(record, spans);
        return true;
    case ENGINE_RECORD_NOTE:
        FilledSpans<CEngineNoteRecord>(record, spans);
        return true;
    default:
        return false;
    }
}

// Only the five item records 105 to 109 are copied; settings, folder and unknown codes leave
// `record` untouched.
void CopyReceivedItemRecord(uint32_t type, const void* received, void* record) {
    switch (type) {
    case ENGINE_RECORD_MAIL:
        return CopyReceived<CEngineMailRecord>(received, record);
    case ENGINE_RECORD_APPOINTMENT:
        return CopyReceived<CEngineAppointmentRecord>(received, record);
    case ENGINE_RECORD_TASK:
        return CopyReceived<CEngineTaskRecord>(received, record);
    case ENGINE_RECORD_CONTACT:
        return CopyReceived<CEngineContactRecord>(received, record);
    case ENGINE_RECORD_NOTE:
        return CopyReceived<CEngineNoteRecord>(received, record);
    default:
        return;
    }
}

// At most one write per text, to the last character of an array that has no NUL, where
// TerminateRecordTexts may clear each array's whole tail.
void EndRecordTexts(uint32_t type, void* record) {
    switch (type) {
    case ENGINE_RECORD_SETTINGS:
        return EndInside<CEngineSettingsRecord>(record);
    case ENGINE_RECORD_FOLDER:
        return EndInside<CEngineFolderRecord>(record);
    case ENGINE_RECORD_MAIL:
        return EndInside<CEngineMailRecord>(record);
    case ENGINE_RECORD_APPOINTMENT:
        return EndInside<CEngineAppointmentRecord>(record);
    case ENGINE_RECORD_TASK:
        return EndInside<CEngineTaskRecord>(record);
    case ENGINE_RECORD_CONTACT:
        return EndInside<CEngineContactRecord>(record);
    case ENGINE_RECORD_NOTE:
        return EndInside<CEngineNoteRecord>(record);
    default:
        return;
    }
}
