#pragma once
// The date filter of a run: does an item's date pass the user's period or ranges?
#include "MigrationOptions.h"

#include <QDateTime>

// Whole days from `date` to `folderStart`, the fraction cut off; 0 when the date is not earlier.
// Dates are compared and counted as clock readings (their zone is not looked at): an item two
// calendar days old is two days old also across a daylight-saving change.
int GetDaysSinceStart(const QDateTime& date, const QDateTime& folderStart);

// No filter: every date passes. Ranges: the date lies in at least one range, each range taken from the start
// of its first day to the end of its last day (the pickers keep a time of day, which must not drop items of
// the first day). Period: index 0, or an index outside the table, lets every date pass; otherwise the date
// must be earlier than the folder's start and at most the period's length in whole days older.
bool IsDateInFilter(const DateFilterSettings& filter, const QDateTime& date, const QDateTime& folderStart);
