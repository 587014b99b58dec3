#pragma once
// OLE automation dates: days since 1899-12-30 00:00 as a double, the fraction being the time of day.
// The value 0 stands for "no date" in the exchange records, so callers decide what 0 means.
#include <QDateTime>

double ToOleDate(const QDateTime& dateTime); // an invalid date gives 0
QDateTime FromOleDate(double oleDate, Qt::TimeSpec spec = Qt::UTC);
