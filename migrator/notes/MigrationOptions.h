#pragma once
// The answers of the migration options that the item loop and the body export read: kinds of items,
// the date filter and the body format. The options sheet of the wizard fills them; the Notes side
// only reads them, so nothing here knows a dialog.
#include <QDateTime>
#include <QList>
#include <QString>

#include <cstdint>

// Kinds to migrate, a bit set.
using ItemTypeMask = uint32_t;
enum : ItemTypeMask {
    ITEM_MASK_JOURNAL = 0x01,
    ITEM_MASK_CONTACT = 0x02,
    ITEM_MASK_TASK = 0x04,
    ITEM_MASK_MAIL = 0x08,
    ITEM_MASK_CALENDAR = 0x10,
    ITEM_MASK_ALL = 0x1F,
};

enum DateFilterMode : int32_t {
    DATE_FILTER_NONE = 0,
    DATE_FILTER_PERIOD = 1,
    DATE_FILTER_RANGES = 2,
};

// One range of the user's list, inclusive at both ends, as the date pickers gave it (a day with the
// picker's time of day).
struct DateRange {
    QDateTime from;
    QDateTime to;
};

struct DateFilterSettings {
    DateFilterMode mode = DATE_FILTER_NONE;
    int32_t periodIndex = 0; // position in the period list
    QList<DateRange> ranges;
};

enum BodyFormat : int32_t {
    BODY_FORMAT_TEXT = 1,
    BODY_FORMAT_RTF = 2,
    BODY_FORMAT_RTF_BEST = 3,
};

// The predefined periods, in list order: the entry's text and its length in days (0 for index 0,
// which lets every item pass). A month counts 30 days and a year 365; there is no calendar arithmetic.
struct DatePeriod {
    const char* text;
    int days;
};
constexpr int DATE_PERIOD_COUNT = 14;
inline constexpr DatePeriod DATE_PERIODS[DATE_PERIOD_COUNT] = {
    {"Migrate all", 0},
    {"Latest 1 week items", 7},
    {"Latest 2 weeks items", 14},
    {"Latest 3 weeks items", 21},
    {"Latest 1 month items", 30},
    {"Latest 3 months items", 90},
    {"Latest 6 months items", 180},
    {"Latest 9 months items", 270},
    {"Latest 1 Year items", 365},
    {"Latest 2 Years items", 730},
    {"Latest 3 Years items", 1095},
    {"Latest 4 Years items", 4 * 365},
    {"Latest 5 Years items", 5 * 365},
    {"Latest 6 Years items", 6 * 365},
};

// What a run uses when nobody chose: every kind, no date filter, plain text bodies.
struct MigrationOptions {
    ItemTypeMask itemMask = ITEM_MASK_ALL;
    DateFilterSettings dateFilter;
    BodyFormat bodyFormat = BODY_FORMAT_TEXT;
};
