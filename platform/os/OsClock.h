#pragma once
#include <QDateTime>
#include <functional>

// The current time, replaceable by tests.
QDateTime CurrentDateTimeUtc();
void SetClockOverride(std::function<QDateTime()> clock); // empty restores the real clock
