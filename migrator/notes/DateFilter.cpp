/*
 * Decides whether an item's date passes the run's date filter, comparing dates as clock readings
 * through WallClockReading. The period mode counts whole days with GetDaysSinceStart against the
 * period lengths in DATE_PERIODS.
 */
#include "DateFilter.h"

#include "NotesDates.h"

namespace {
constexpr qint64 MS_PER_DAY = 24LL * 60 * 60 * 1000;
} // namespace

// Both sides are taken as clock readings: the days between them are those a calendar shows, whatever
// daylight-saving change lies between.
int GetDaysSinceStart(const QDateTime& date, const QDateTime& folderStart) {
    const QDateTime from = WallClockReading(date);
    const QDateTime to = WallClockReading(folderStart);
    if (!from.isValid() || !to.isValid() || !(from < to))
        return 0;
    // The span is positive here, and dividing by a whole day drops the fraction: 3 days and 5
    // hours (77 hours) gives 3.
    return int(from.msecsTo(to) / MS_PER_DAY);
}

bool IsDateInFilter(const DateFilterSettings& filter, const QDateTime& date, const QDateTime& folderStart) {
    if (filter.mode == DATE_FILTER_NONE)
        return true;
    const QDateTime reading = WallClockReading(date);
    if (filter.mode == DATE_FILTER_RANGES) {
        for (const DateRange& range : filter.ranges) {
            // Each range is widened to whole days, from midnight of its first day to the last
            // millisecond of its last. A range picked as 10:00 on both days still takes an item at
            // 08:00 of its first day.
            const QDateTime first(WallClockReading(range.from).date(), QTime(0, 0), Qt::UTC);
            const QDateTime last(WallClockReading(range.to).date(), QTime(23, 59, 59, 999), Qt::UTC);
            if (first <= reading && reading <= last)
                return true;
        }
        return false;
    }
    const int index = filter.periodIndex;
    if (index <= 0 || index >= DATE_PERIOD_COUNT)
        return true;
    // A date at or after the folder's start fails the period. With a 30-day period, a date 30.5
    // days before the start counts as 30 and passes, while one 31 days before fails.
    if (!(reading < WallClockReading(folderStart)))
        return false;
    return GetDaysSinceStart(date, folderStart) <= DATE_PERIODS[index].days;
}
