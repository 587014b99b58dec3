#include "DateFilter.h"

int GetDaysSinceStart(const QDateTime& date, const QDateTime& folderStart) {
    if (!date.isValid() || !folderStart.isValid() || !(date < folderStart))
        return 0;
    const qint64 ms = date.msecsTo(folderStart);
    return int(ms / (24LL * 60 * 60 * 1000));
}

bool IsDateInFilter(const DateFilterSettings& filter, const QDateTime& date, const QDateTime& folderStart) {
    if (filter.mode == DATE_FILTER_NONE)
        return true;
    if (filter.mode == DATE_FILTER_RANGES) {
        for (const DateRange& range : filter.ranges) {
            const QDateTime first(range.from.date(), QTime(0, 0), range.from.timeSpec());
            const QDateTime last(range.to.date(), QTime(23, 59, 59, 999), range.to.timeSpec());
            if (first <= date && date <= last)
                return true;
        }
        return false;
    }
    const int index = filter.periodIndex;
    if (index <= 0 || index >= DATE_PERIOD_COUNT)
        return true;
    if (!(date < folderStart))
        return false;
    return GetDaysSinceStart(date, folderStart) <= DATE_PERIODS[index].days;
}
