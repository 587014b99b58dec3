/*
 * Keeps the library's process-wide switches (throwing of errors and the rich-text text limit) in
 * atomics, maps statuses to the messages users read, and provides LNRaise, the single point where
 * a status is either returned or thrown. Because LNRaise reads the throwing switch on every call,
 * changing it affects the next operation on any thread. LNGetErrorMessageText searches the status
 * table and copies the message into the caller's buffer, trimmed so no UTF-8 character is split.
 */
#include "LNGlobal.h"

#include <QByteArray>

#include <atomic>
#include <cstring>

namespace {
// 0 or 1, atomic so any thread may flip it while others are reporting statuses.
std::atomic<int> g_throwAll{0};
// Starts at the default and is never below 1, because LNSetRichTextTextLimit maps smaller values
// back to the default.
std::atomic<LNINT> g_richTextLimit{LN_RICHTEXT_DEFAULT_TEXT_LIMIT};

struct StatusText {
    LNSTATUS status;
    const char* text;
};

// One message per status; the texts are what a user reads after a failed operation.
const StatusText STATUS_TEXTS[] = {
    {LNNOERROR, "No error"},
    {LNWARN_MORE_TEXT, "More text remains than one call delivers"},
    {LNERR_NOT_INITIALIZED, "The Notes library has not been initialized"},
    {LNERR_NO_INSTALLATION, "No Notes installation was found"},
    {LNERR_BAD_INSTALLATION, "The settings file of the Notes installation is missing or cannot be read"},
    {LNERR_THREAD_NOT_INITIALIZED, "The Notes library was not initialized for this thread"},
    {LNERR_SERVER_NOT_FOUND, "The server is not known to this Notes installation"},
    {LNERR_FILE_NOT_FOUND, "File does not exist"},
    {LNERR_INVALID_PATH, "The path lies outside the data folder of the server"},
    {LNERR_NOT_A_DATABASE, "The file is not a Notes database"},
    {LNERR_DATABASE_DAMAGED, "The database is damaged and cannot be read"},
    {LNERR_NEWER_FORMAT, "The database was written by a newer version and cannot be read by this one"},
    {LNERR_DATABASE_NOT_OPEN, "The database is not open"},
    {LNERR_DATABASE_EXISTS, "A database of that name already exists"},
    {LNERR_DATABASE_READ_ONLY, "The database is open for reading only"},
    {LNERR_CANNOT_CREATE, "The database cannot be created"},
    {LNERR_STORAGE, "The database file cannot be read or written"},
    {LNERR_ACCESS_DENIED, "You are not allowed to read this file (permission denied)"},
    {LNERR_VIEW_NOT_FOUND, "No view or folder of that name exists"},
    {LNERR_VIEW_EXISTS, "A view or folder of that name already exists"},
    {LNERR_VIEW_NOT_OPEN, "The view or folder is not open"},
    {LNERR_INDEX_OUT_OF_RANGE, "Index is out of range"},
    {LNERR_NOTE_NOT_FOUND, "Invalid or nonexistent document"},
    {LNERR_NOTE_DELETED, "The document has been deleted"},
    {LNERR_NOTE_NOT_OPEN, "The document is not open"},
    {LNERR_ITEM_NOT_FOUND, "Item not found"},
    {LNERR_WRONG_ITEM_TYPE, "The item is not of the requested type"},
    {LNERR_INVALID_ARGUMENT, "Invalid argument"},
    {LNERR_READ_BEYOND_VALUE, "The read goes beyond the end of the item's value"},
    {LNERR_INVALID_DATETIME, "The date/time is not set or not valid"},
    {LNERR_UNKNOWN_FORMAT, "Unknown export format"},
    {LNERR_FILTER_NOT_FOUND, "The export filter is not installed"},
    {LNERR_FILE_WRITE, "The file cannot be written"},
    {LNERR_FILE_READ, "The file cannot be read"},
    {LNERR_TRANSLATE, "The text cannot be translated"},
    {LNERR_BUFFER_TOO_SMALL, "The buffer is too small for the text"},
};
} // namespace

void LNSetThrowAllErrorsGlobal(LNBOOL throwAll) {
    g_throwAll.store(throwAll ? 1 : 0);
}

LNBOOL LNGetThrowAllErrorsGlobal() {
    return g_throwAll.load();
}

// Searches the table linearly. A status that is not in it gets a generated text in upper-case hex
// without leading zeros; for example 0x0999 becomes "Unknown error 0x999".
LNINT LNGetErrorMessageText(LNSTATUS status, char* buffer, LNINT bufferSize, LNINT /*options*/) {
    QByteArray text;
    for (const StatusText& entry : STATUS_TEXTS) {
        if (entry.status == status) {
            text = entry.text;
            break;
        }
    }
    if (text.isEmpty())
        text = "Unknown error 0x" + QByteArray::number(status, 16).toUpper();
    // Checked only after the text is chosen: a null or empty buffer gets nothing written and the
    // call returns 0.
    if (!buffer || bufferSize <= 0)
        return 0;
    // One byte is kept for the terminator, so a bufferSize of 1 yields length 0 and only the NUL.
    qsizetype length = qMin<qsizetype>(text.size(), bufferSize - 1);
    // Never cut a UTF-8 sequence in half.
    while (length > 0 && length < text.size() && (uchar(text.at(length)) & 0xC0) == 0x80)
        --length;
    // If the byte at `length` is a continuation byte (10xxxxxx), the cut falls inside a character,
    // so the loop has stepped back to that character's lead byte. For example, a two-byte
    // character at bytes 4 and 5 with bufferSize 6 gives length 5, which becomes 4. Text that fits
    // whole is not trimmed.
    std::memcpy(buffer, text.constData(), size_t(length));
    buffer[length] = '\0';
    // The count of bytes copied, not counting the NUL.
    return LNINT(length);
}

void LNSetRichTextTextLimit(LNINT bytes) {
    // For example 0 or -5 restore 60000.
    g_richTextLimit.store(bytes < 1 ? LN_RICHTEXT_DEFAULT_TEXT_LIMIT : bytes);
}

LNINT LNGetRichTextTextLimit() {
    return g_richTextLimit.load();
}

// LNWARN_MORE_TEXT is exempt so the GetText continuation is always returned. The thrown value is a
// plain LNSTATUS, not LNFailure, so it escapes LNGuard and reaches the caller's own catch.
LNSTATUS LNRaise(LNSTATUS status) {
    if (status != LNNOERROR && status != LNWARN_MORE_TEXT && g_throwAll.load())
        throw status;
    return status;
}
