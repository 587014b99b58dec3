// The date filter: periods measured in whole days from the folder's start, and inclusive day ranges.
#include "DateFilter.h"
#include "LocalZone.h"

#include <gtest/gtest.h>

namespace {
const QDateTime kStart(QDate(2026, 6, 15), QTime(12, 0), Qt::LocalTime);

DateFilterSettings Period(int index) {
    DateFilterSettings filter;
    filter.mode = DATE_FILTER_PERIOD;
    filter.periodIndex = index;
    return filter;
}
} // namespace

TEST(DateFilter, PeriodsCountWholeDaysBeforeTheFolderStart) {
    struct Case {
        int index;
        qint64 secondsBeforeStart;
        bool passes;
    };
    const qint64 day = 86400, hour = 3600;
    const Case cases[] = {
        {1, 7 * day + 23 * hour, true}, // 7 days 23 hours counts as 7
        {1, 8 * day, false},
        {1, 2 * hour, true},
        {1, -hour, false}, // after the start
        {1, 0, false},     // at the start
        {0, -100 * day, true},
        {13, 6 * 365 * day + 23 * hour, true},
        {13, (6 * 365 + 1) * day, false},
        {4, 30 * day, true},
        {4, 31 * day, false},
        {14, 10000 * day, true}, // outside the table: no filter
        {-1, 10000 * day, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDateInFilter(Period(c.index), kStart.addSecs(-c.secondsBeforeStart), kStart), c.passes)
            << "index " << c.index << ", " << c.secondsBeforeStart << " s before the start";
}

TEST(DateFilter, RangesCoverWholeDaysAndAnyRangeWill) {
    DateFilterSettings filter;
    filter.mode = DATE_FILTER_RANGES;
    EXPECT_FALSE(IsDateInFilter(filter, kStart, kStart)) << "an empty list lets nothing pass";

    // The pickers keep their time of day (here 15:30); the range still starts at midnight.
    filter.ranges.append({QDateTime(QDate(2026, 1, 10), QTime(15, 30), Qt::LocalTime),
                          QDateTime(QDate(2026, 1, 20), QTime(15, 30), Qt::LocalTime)});
    filter.ranges.append({QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::LocalTime),
                          QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::LocalTime)});
    struct Case {
        QDateTime date;
        bool passes;
    };
    const Case cases[] = {
        {QDateTime(QDate(2026, 1, 10), QTime(8, 0), Qt::LocalTime), true},
        {QDateTime(QDate(2026, 1, 20), QTime(23, 59), Qt::LocalTime), true},
        {QDateTime(QDate(2026, 1, 21), QTime(0, 0), Qt::LocalTime), false},
        {QDateTime(QDate(2026, 1, 9), QTime(23, 59), Qt::LocalTime), false},
        {QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::LocalTime), true}, // second range
        {QDateTime(QDate(2026, 2, 1), QTime(12, 0), Qt::LocalTime), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDateInFilter(filter, c.date, kStart), c.passes) << c.date.toString().toStdString();
}

TEST(DateFilter, DaysSinceStart) {
    EXPECT_EQ(GetDaysSinceStart(kStart.addSecs(-(3 * 86400 + 7200)), kStart), 3);
    EXPECT_EQ(GetDaysSinceStart(kStart.addSecs(60), kStart), 0);
    EXPECT_EQ(GetDaysSinceStart(QDateTime(), kStart), 0);
}

// Ages are whole calendar days between the two clock readings, as the dates show them: a daylight-
// saving change between the item and the folder's start neither adds nor takes away a day.
TEST(DateFilter, DaysAreCountedBetweenClockReadingsAcrossDaylightSavingChanges) {
    const LocalZone berlin("Europe/Berlin"); // clocks go forward on 29 March 2026, back on 25 October
    auto local = [](int month, int day, int hour, int minute) {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute), Qt::LocalTime);
    };
    struct Case {
        const char* name;
        QDateTime date, start;
        int days;
        bool inOneWeek;
    };
    const Case cases[] = {
        {"8 days and half an hour over the spring change", local(3, 25, 11, 30), local(4, 2, 12, 0), 8,
         false},
        {"7 days 23.5 hours over the autumn change", local(10, 22, 12, 30), local(10, 30, 12, 0), 7, true},
        {"dated in the spring gap", QDateTime(QDate(2026, 3, 29), QTime(2, 30), Qt::UTC), local(4, 2, 12, 0),
         4, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetDaysSinceStart(c.date, c.start), c.days) << c.name;
        EXPECT_EQ(IsDateInFilter(Period(1), c.date, c.start), c.inOneWeek) << c.name;
    }
}
