#pragma once
// LNDatetime: one date and/or time of day, kept as its components (no time zone: what was set is
// what is read). A value may hold a date only, a time only, both, or nothing (a new object).
//
// Text form (GetText): "MM/DD/YYYY hh:mm:ss AM" with a 12-hour clock; a date alone gives
// "MM/DD/YYYY", a time alone "hh:mm:ss PM". A value without date and time has no text form.
#include "LNString.h"

#include <QByteArray>
#include <QDateTime>

class LNDatetime {
public:
    LNDatetime() = default;

    LNSTATUS SetDate(LNINT month, LNINT day, LNINT year);
    LNSTATUS SetTime(LNINT hour, LNINT minute, LNINT second, LNINT hundredths);

    LNBOOL HasDate() const { return m_hasDate; }
    LNBOOL HasTime() const { return m_hasTime; }
    LNBOOL IsNull() const { return !m_hasDate && !m_hasTime; }

    // Components; a date component of a value without date (or a time component of one without
    // time) fails with LNERR_INVALID_DATETIME and gives 0.
    LNINT GetMonth() const;
    LNINT GetDay() const;
    LNINT GetYear() const;
    LNINT GetHour() const;
    LNINT GetMinute() const;
    LNINT GetSecond() const;
    LNSTATUS GetDate(LNINT* month, LNINT* day, LNINT* year) const;

    LNSTATUS GetText(LNString* text) const;

    // Conversions of this library (sample data, tests, storage). A time of 00:00:00 from a QDateTime
    // is kept as a time; use SetDate alone for a date without time.
    static LNDatetime FromQDateTime(const QDateTime& dateTime);

    // Storage form: "YYYY-MM-DD", "Thh:mm:ss.hh" or both joined ("YYYY-MM-DDThh:mm:ss.hh"); empty
    // for a null value. Parse gives false for a malformed text.
    QByteArray ToStorageText() const;
    static bool FromStorageText(const QByteArray& text, LNDatetime* result);

    friend bool operator==(const LNDatetime& a, const LNDatetime& b) {
        return a.ToStorageText() == b.ToStorageText();
    }

private:
    bool m_hasDate = false;
    bool m_hasTime = false;
    LNINT m_year = 0, m_month = 0, m_day = 0;
    LNINT m_hour = 0, m_minute = 0, m_second = 0, m_hundredth = 0;
};
