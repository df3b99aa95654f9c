#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

// The two lines of the clock overlay. The time always in American English (Latin digits, AM/PM); the
// date with Arabic weekday and month names, falling back to a numeric date when the Arabic locale
// data is not there.
class ClockText {
public:
    // "HH:mm:ss", or "hh:mm:ss" with the AM/PM marker.
    [[nodiscard]] static QString time(const QTime& time, bool twentyFourHour);

    // Weekday، day month year in `arabic`; when that locale is not Arabic (Qt stands the C locale in
    // for one it has no data for) or gives nothing, "yyyy-MM-dd" in `fallback`; when that is the C
    // locale or gives nothing too, plainDate().
    [[nodiscard]] static QString date(const QDate& date, const QLocale& arabic, const QLocale& fallback);
    // With Saudi Arabic and the process's default locale.
    [[nodiscard]] static QString date(const QDate& date);
    // Year, month and day in Latin digits, the two last with two digits: "2026-03-09".
    [[nodiscard]] static QString plainDate(const QDate& date);

    [[nodiscard]] static QLocale timeLocale();
    [[nodiscard]] static QLocale dateLocale();
};
