#include "OleDate.h"

#include <cmath>

namespace {
const QDateTime& OleEpoch(Qt::TimeSpec spec) {
    static const QDateTime utc(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    static const QDateTime local(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime);
    return spec == Qt::UTC ? utc : local;
}
constexpr double kMsPerDay = 86400000.0;
} // namespace

double ToOleDate(const QDateTime& dateTime) {
    if (!dateTime.isValid())
        return 0.0;
    // Wall-clock arithmetic: the date's own clock reading, whatever its zone, as OLE dates carry none.
    const QDateTime wall(dateTime.date(), dateTime.time(), Qt::UTC);
    const double ms = double(OleEpoch(Qt::UTC).msecsTo(wall));
    // OLE dates before the epoch count days backwards but the time of day forwards.
    double days = std::floor(ms / kMsPerDay);
    const double fraction = (ms - days * kMsPerDay) / kMsPerDay;
    if (days < 0 && fraction > 0)
        return days - fraction + 0.0;
    return days + fraction;
}

QDateTime FromOleDate(double oleDate, Qt::TimeSpec spec) {
    if (!std::isfinite(oleDate))
        return QDateTime();
    const double days = std::trunc(oleDate);
    const double fraction = std::fabs(oleDate - days);
    const qint64 ms = qint64(std::llround(days * kMsPerDay + fraction * kMsPerDay));
    const QDateTime wall = OleEpoch(Qt::UTC).addMSecs(ms);
    return QDateTime(wall.date(), wall.time(), spec);
}
