#include "NotesDates.h"

#include "ItemValueReaders.h"
#include "LotusNotesReader.h"
#include "OleDate.h"
#include "OsClock.h"

namespace {
// The years an OLE date-time can be composed of.
constexpr int FIRST_YEAR = 100;
constexpr int LAST_YEAR = 9999;

// Year, month, day, hour, minute and second as one date-time; invalid when they make none.
QDateTime Compose(int year, int month, int day, int hour, int minute, int second) {
    if (year < FIRST_YEAR || year > LAST_YEAR)
        return QDateTime();
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}
} // namespace

namespace {
// Only whether the value has a text form matters; when it has none, `why` says why.
bool HasTextForm(const LNDatetime& dateTime, QString* why) {
    try {
        LNString text;
        const LNSTATUS status = dateTime.GetText(&text);
        if (status == LNNOERROR)
            return true;
        *why = NotesErrorMessage(status);
    } catch (...) {
        *why = CurrentFailureText();
    }
    return false;
}
} // namespace

QDateTime LNDatetimeToOleDate(const LNDatetime& dateTime, QString* unread) {
    QString why;
    if (!HasTextForm(dateTime, &why)) {
        if (unread)
            *unread = why;
        return CurrentDateTimeUtc().toUTC();
    }
    LNINT parts[6] = {0, 0, 0, 0, 0, 0}; // month, day, year, hour, minute, second
    LNINT(LNDatetime::*const getters[6])
    () const = {&LNDatetime::GetMonth, &LNDatetime::GetDay,    &LNDatetime::GetYear,
                &LNDatetime::GetHour,  &LNDatetime::GetMinute, &LNDatetime::GetSecond};
    int i = 0;
    try {
        for (; i < 6; ++i)
            parts[i] = (dateTime.*getters[i])();
    } catch (...) {
        // A date alone has no time to read, and a time alone no date: only a component the value
        // holds and still could not be read is a failure.
        const bool held = i < 3 ? dateTime.HasDate() : dateTime.HasTime();
        if (held && unread)
            *unread = CurrentFailureText();
    }
    return Compose(parts[2], parts[0], parts[1], parts[3], parts[4], parts[5]);
}

QDateTime ComposeDateTime(const LNDatetime& dateTime) {
    LNINT month = 0, day = 0, year = 0;
    dateTime.GetDate(&month, &day, &year);
    const LNINT second = dateTime.GetSecond();
    const LNINT minute = dateTime.GetMinute();
    const LNINT hour = dateTime.GetHour();
    return Compose(year, month, day, hour, minute, second);
}

QDateTime ComposeDate(const LNDatetime& dateTime) {
    LNINT month = 0, day = 0, year = 0;
    dateTime.GetDate(&month, &day, &year);
    return Compose(year, month, day, 0, 0, 0);
}

double RecordDateValue(const QDateTime& dateTime) {
    return ToOleDate(dateTime);
}

QDateTime FilterDate(double recordDate) {
    return FromOleDate(recordDate, Qt::UTC);
}

QDateTime WallClockReading(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return QDateTime();
    return QDateTime(dateTime.date(), dateTime.time(), Qt::UTC);
}

QDateTime CurrentWallClockReading() {
    return WallClockReading(CurrentDateTimeUtc().toLocalTime());
}
