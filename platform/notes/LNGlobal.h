#pragma once
// Basic types, item types, statuses and error handling of our Notes class library.
//
// Every operation reports a 32-bit status. Once LNSetThrowAllErrorsGlobal(TRUE) has run, a failing
// operation throws its status (an LNSTATUS) instead of returning it; callers catch it at their own
// boundary and ask LNGetErrorMessageText for the message. The one exception is the continuation
// status LNWARN_MORE_TEXT of LNRichText::GetText, which is always returned, never thrown.
#include <QtGlobal>

using LNSTATUS = quint32;
using LNINT = qint32;
using LNBOOL = int;
using LNNOTEID = quint32;
using LNITEMTYPE = quint32;
using LNSIZE = qint64; // sizes of values, attachments and notes; 64-bit so large files never go negative
using LNCHARSET = LNINT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Item types. Rich text, text list and the raw type keep the numbers the reading code relies on;
// the others are this library's own.
enum : LNITEMTYPE {
    LNITEMTYPE_NONE = 0,          // GetItemType of an item that does not exist
    LNITEMTYPE_RICHTEXT = 1,      // LNRichText
    LNITEMTYPE_RAW = 0x15,        // uninterpreted bytes (Read gives them back as stored)
    LNITEMTYPE_NUMBERS = 0x300,   // LNNumbers
    LNITEMTYPE_DATETIMES = 0x400, // LNDatetimes
    LNITEMTYPE_TEXT = 0x501, // LNText: a list of one or more texts (names are texts with LNITEMFLAGS_NAMES)
};

// Item flags.
enum : LNINT {
    LNITEMFLAGS_NONE = 0,
    LNITEMFLAGS_NAMES = 0x1, // the texts are Notes names (CN=.../O=...) or addresses
};

// Character sets of LNStringTranslate.
enum : LNCHARSET {
    LNCHARSET_UTF16 = 0, // the program's 16-bit text (UTF-16, native byte order)
};

// Statuses. 0 is success; LNWARN_MORE_TEXT is the continuation of LNRichText::GetText; everything
// else is an error with a message from LNGetErrorMessageText.
enum : LNSTATUS {
    LNNOERROR = 0,
    LNWARN_MORE_TEXT = 0xD000014F,

    LNERR_NOT_INITIALIZED = 0x0401,
    LNERR_NO_INSTALLATION = 0x0402,
    LNERR_BAD_INSTALLATION = 0x0403,
    LNERR_THREAD_NOT_INITIALIZED = 0x0404,

    LNERR_SERVER_NOT_FOUND = 0x0410,
    LNERR_FILE_NOT_FOUND = 0x0411,
    LNERR_INVALID_PATH = 0x0412,
    LNERR_NOT_A_DATABASE = 0x0413,
    LNERR_DATABASE_DAMAGED = 0x0414,
    LNERR_NEWER_FORMAT = 0x0415,
    LNERR_DATABASE_NOT_OPEN = 0x0416,
    LNERR_DATABASE_EXISTS = 0x0417,
    LNERR_DATABASE_READ_ONLY = 0x0418,
    LNERR_CANNOT_CREATE = 0x0419,
    LNERR_STORAGE = 0x041A,
    LNERR_ACCESS_DENIED = 0x041B,

    LNERR_VIEW_NOT_FOUND = 0x0420,
    LNERR_VIEW_EXISTS = 0x0421,
    LNERR_VIEW_NOT_OPEN = 0x0422,
    LNERR_INDEX_OUT_OF_RANGE = 0x0423,

    LNERR_NOTE_NOT_FOUND = 0x0430,
    LNERR_NOTE_DELETED = 0x0431,
    LNERR_NOTE_NOT_OPEN = 0x0432,
    LNERR_ITEM_NOT_FOUND = 0x0433,
    LNERR_WRONG_ITEM_TYPE = 0x0434,
    LNERR_INVALID_ARGUMENT = 0x0435,
    LNERR_READ_BEYOND_VALUE = 0x0436,

    LNERR_INVALID_DATETIME = 0x0440,

    LNERR_UNKNOWN_FORMAT = 0x0450,
    LNERR_FILTER_NOT_FOUND = 0x0451,
    LNERR_FILE_WRITE = 0x0452,
    LNERR_FILE_READ = 0x0453,

    LNERR_TRANSLATE = 0x0460,
    LNERR_BUFFER_TOO_SMALL = 0x0461,
};

// Switches throwing of failing statuses on (TRUE) or off for the whole process.
void LNSetThrowAllErrorsGlobal(LNBOOL throwAll);
LNBOOL LNGetThrowAllErrorsGlobal();

// Copies the message of `status` (UTF-8, NUL-terminated, cut at a character boundary to fit) into
// `buffer` of `bufferSize` bytes and returns its length in bytes. `options` is reserved (0).
LNINT LNGetErrorMessageText(LNSTATUS status, char* buffer, LNINT bufferSize, LNINT options = 0);

// The most text (in bytes of LNString) that one LNRichText::GetText call delivers; more gives
// LNWARN_MORE_TEXT. Process-wide; tests set it low to exercise the piecewise reading.
constexpr LNINT LN_RICHTEXT_DEFAULT_TEXT_LIMIT = 60000;
void LNSetRichTextTextLimit(LNINT bytes); // values below 1 restore the default
LNINT LNGetRichTextTextLimit();

// The export filter that writes the richer RTF (font and colour tables).
inline constexpr const char* LN_EXPORT_FILTER_RTF = "nxrtf2.dll";
// The only export format.
inline constexpr const char* LN_EXPORT_FORMAT_RTF = "RTF";

// Reports `status` the library's way: throws it when throwing is on and it is an error, returns it
// otherwise. Every public operation ends through here.
LNSTATUS LNRaise(LNSTATUS status);
