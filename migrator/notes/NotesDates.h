#pragma once
// Notes date-times as the dates of the exchange records. Notes values carry no time zone, and
// neither do OLE dates: a value's clock reading is kept as it is, as Notes shows it, in a QDateTime
// of spec Qt::UTC that stands for the bare reading (no zone, so no daylight-saving gap or overlap
// can make a reading invalid or move it). An invalid result stands for a date whose components make
// no date; it gives 0 (no date) in a record.
#include "LNNotes.h"

#include <QDateTime>

// The value's month, day, year, hour, minute and second composed into one date-time. Components
// that cannot be read, from the first one that fails on, count 0 (a date alone is its midnight; a
// time alone makes no date). A value without any text form gives the current UTC time. `unread`,
// when given, receives the library's message when the value had no text form, or when a component
// the value holds (a date's, or a time's) could not be read; it is left alone otherwise.
QDateTime LNDatetimeToOleDate(const LNDatetime& dateTime, QString* unread = nullptr);

// The value's date (LNDatetime::GetDate) with its second, minute and hour, composed; a failing read
// reaches the caller.
QDateTime ComposeDateTime(const LNDatetime& dateTime);
// The value's date alone, at 00:00:00; a failing read reaches the caller.
QDateTime ComposeDate(const LNDatetime& dateTime);

// A date-time as a record's OLE date; 0 when it is invalid.
double RecordDateValue(const QDateTime& dateTime);
// A record's OLE date as the date-time the date filter tests (0 is 30 December 1899).
QDateTime FilterDate(double recordDate);

// The clock reading of a date-time of any spec, as a bare reading (spec Qt::UTC): what the date
// filter compares, so that days are counted between readings, not as elapsed hours.
QDateTime WallClockReading(const QDateTime& dateTime);
// The current local time's clock reading: the moment a folder's ages are measured from.
QDateTime CurrentWallClockReading();
