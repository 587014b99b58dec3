/*
 * Keeps a date and a time of day as separate components, each with its own presence flag. It
 * converts them between the setters and getters, a 12-hour display text, QDateTime, and a
 * fixed-width storage text. The setters validate every argument before storing any, so a failed
 * call leaves the value unchanged. Equality compares the storage text and FromStorageText parses
 * it back, so ToStorageText and the parser must stay in step.
 */
#include "LNDatetime.h"

#include "LNInternal.h"

#include <QDate>
#include <QTime>

LNSTATUS LNDatetime::SetDate(LNINT month, LNINT day, LNINT year) {
    return LNGuard([&] {
        // QDate::isValid checks the day against the month and leap years, so 2/29 passes only in a
        // leap year. The year bounds keep the storage text at exactly four year digits.
        if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
            LNFail(LNERR_INVALID_DATETIME);
        m_year = year;
        m_month = month;
        m_day = day;
        m_hasDate = true;
    });
}

LNSTATUS LNDatetime::SetTime(LNINT hour, LNINT minute, LNINT second, LNINT hundredths) {
    return LNGuard([&] {
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
            hundredths < 0 || hundredths > 99)
            LNFail(LNERR_INVALID_DATETIME);
        m_hour = hour;
        m_minute = minute;
        m_second = second;
        m_hundredth = hundredths;
        m_hasTime = true;
    });
}

namespace {
// After LNRaise the getter gives 0 instead of the stale stored component.
LNINT Component(bool present, LNINT value) {
    if (!present) {
        LNRaise(LNERR_INVALID_DATETIME);
        return 0;
    }
    return value;
}
} // namespace

LNINT LNDatetime::GetMonth() const {
    return Component(m_hasDate, m_month);
}
LNINT LNDatetime::GetDay() const {
    return Component(m_hasDate, m_day);
}
LNINT LNDatetime::GetYear() const {
    return Component(m_hasDate, m_year);
}
LNINT LNDatetime::GetHour() const {
    return Component(m_hasTime, m_hour);
}
LNINT LNDatetime::GetMinute() const {
    return Component(m_hasTime, m_minute);
}
LNINT LNDatetime::GetSecond() const {
    return Component(m_hasTime, m_second);
}

LNSTATUS LNDatetime::GetDate(LNINT* month, LNINT* day, LNINT* year) const {
    return LNGuard([&] {
        if (!m_hasDate)
            LNFail(LNERR_INVALID_DATETIME);
        // Each out-pointer may be null and is then skipped; nothing at all is written when the
        // value has no date.
        if (month)
            *month = m_month;
        if (day)
            *day = m_day;
        if (year)
            *year = m_year;
    });
}

LNSTATUS LNDatetime::GetText(LNString* text) const {
    return LNGuard([&] {
        if (!text)
            LNFail(LNERR_INVALID_ARGUMENT);
        if (IsNull())
            LNFail(LNERR_INVALID_DATETIME);
        QByteArray result;
        if (m_hasDate)
            result += QByteArray::number(m_month).rightJustified(2, '0') + '/' +
                      QByteArray::number(m_day).rightJustified(2, '0') + '/' +
                      QByteArray::number(m_year).rightJustified(4, '0');
        if (m_hasTime) {
            if (!result.isEmpty())
                result += ' ';
            // Hours 0 and 12 both map to 12: hour 0 gives "12 ... AM", hour 12 gives "12 ... PM",
            // and hour 13 gives "01 ... PM". Hundredths are never shown in this text.
            const int hour12 = m_hour % 12 == 0 ? 12 : m_hour % 12;
            result += QByteArray::number(hour12).rightJustified(2, '0') + ':' +
                      QByteArray::number(m_minute).rightJustified(2, '0') + ':' +
                      QByteArray::number(m_second).rightJustified(2, '0') + (m_hour < 12 ? " AM" : " PM");
        }
        *text = LNString(result);
    });
}

LNDatetime LNDatetime::FromQDateTime(const QDateTime& dateTime) {
    LNDatetime result;
    // An invalid QDateTime gives a null value, with neither date nor time.
    if (!dateTime.isValid())
        return result;
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    // A year outside 1..9999 leaves the whole value null, time included, because the storage form
    // has only four year digits.
    if (date.year() >= 1 && date.year() <= 9999) {
        result.m_year = date.year();
        result.m_month = date.month();
        result.m_day = date.day();
        result.m_hasDate = true;
        result.m_hour = time.hour();
        result.m_minute = time.minute();
        result.m_second = time.second();
        // Milliseconds are truncated to hundredths, so 999 ms becomes 99 and 5 ms becomes 0.
        result.m_hundredth = time.msec() / 10;
        result.m_hasTime = true;
    }
    return result;
}

QByteArray LNDatetime::ToStorageText() const {
    QByteArray text;
    // The date and time are joined by T alone. A time without a date therefore starts with T,
    // which is how FromStorageText tells it from a date.
    if (m_hasDate)
        text += QByteArray::number(m_year).rightJustified(4, '0') + '-' +
                QByteArray::number(m_month).rightJustified(2, '0') + '-' +
                QByteArray::number(m_day).rightJustified(2, '0');
    if (m_hasTime)
        text += 'T' + QByteArray::number(m_hour).rightJustified(2, '0') + ':' +
                QByteArray::number(m_minute).rightJustified(2, '0') + ':' +
                QByteArray::number(m_second).rightJustified(2, '0') + '.' +
                QByteArray::number(m_hundredth).rightJustified(2, '0');
    return text;
}

bool LNDatetime::FromStorageText(const QByteArray& text, LNDatetime* result) {
    LNDatetime value;
    QByteArray datePart = text;
    QByteArray timePart;
    // The first T splits the date from the time, and no T means a date only. An empty text parses
    // successfully as a null value.
    const qsizetype t = text.indexOf('T');
    if (t >= 0) {
        datePart = text.left(t);
        timePart = text.mid(t + 1);
    }
    // Each field must be exactly its width in ASCII digits, so a one-digit month such as "7" or a
    // leading sign is refused.
    auto number = [](const QByteArray& digits, int count, LNINT* out) {
        if (digits.size() != count)
            return false;
        for (char c : digits)
            if (c < '0' || c > '9')
                return false;
        *out = digits.toInt();
        return true;
    };
    if (!datePart.isEmpty()) {
        const QList<QByteArray> parts = datePart.split('-');
        // The m_year < 1 test refuses year "0000", which the four-digit check alone would let
        // through.
        if (parts.size() != 3 || !number(parts[0], 4, &value.m_year) ||
            !number(parts[1], 2, &value.m_month) || !number(parts[2], 2, &value.m_day) || value.m_year < 1 ||
            !QDate::isValid(value.m_year, value.m_month, value.m_day))
            return false;
        value.m_hasDate = true;
    }
    if (t >= 0) {
        const QList<QByteArray> parts = timePart.split(':');
        if (parts.size() != 3)
            return false;
        const QList<QByteArray> seconds = parts[2].split('.');
        // Hundredths need no range test, because two digits already bound them to 0..99.
        if (seconds.size() != 2 || !number(parts[0], 2, &value.m_hour) ||
            !number(parts[1], 2, &value.m_minute) || !number(seconds[0], 2, &value.m_second) ||
            !number(seconds[1], 2, &value.m_hundredth) || value.m_hour > 23 || value.m_minute > 59 ||
            value.m_second > 59)
            return false;
        value.m_hasTime = true;
    }
    *result = value;
    // The result is written only on success, so a malformed text leaves the caller's value
    // untouched.
    return true;
}
