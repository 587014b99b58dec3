#pragma once
// Notes date-times as the dates of the exchange records. Notes values carry no time zone, and
// neither do OLE dates: a value's clock reading is kept as it is, in a QDateTime of local time (the
// time the date filter compares with). An invalid result stands for a date whose components make
// no date; it gives 0 (no date) in a record.
#include "LNNotes.h"

#include <QDateTime>

// The value's month, day, year, hour, minute and second composed into one date-time. Components
// that cannot be read, from the first one that fails on, count 0 (a date alone is its midnight; a
// time alone makes no date). A value without any text form gives the current UTC time.
QDateTime LNDatetimeToOleDate(const LNDatetime& dateTime);

// The value's date (LNDatetime::GetDate) with its second, minute and hour, composed; a failing read
// reaches the caller.
QDateTime ComposeDateTime(const LNDatetime& dateTime);
// The value's date alone, at 00:00:00; a failing read reaches the caller.
QDateTime ComposeDate(const LNDatetime& dateTime);

// A date-time as a record's OLE date; 0 when it is invalid.
double RecordDateValue(const QDateTime& dateTime);
// A record's OLE date as the date-time the date filter tests (0 is 30 December 1899).
QDateTime FilterDate(double recordDate);
