/*
 * Current UTC time, or the installed override's answer; the override runs under the mutex, so it
 * must not call back here.
 */
#include "OsClock.h"

#include <QMutex>

namespace {
QMutex g_clockMutex;
std::function<QDateTime()> g_clock;
} // namespace

QDateTime CurrentDateTimeUtc() {
    QMutexLocker lock(&g_clockMutex);
    return g_clock ? g_clock() : QDateTime::currentDateTimeUtc();
}

void SetClockOverride(std::function<QDateTime()> clock) {
    QMutexLocker lock(&g_clockMutex);
    g_clock = std::move(clock);
}
