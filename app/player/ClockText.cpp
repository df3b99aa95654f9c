/*
 * Turns a time or a date into the overlay's text and keeps no state between calls. The
 * one-argument date hands the Arabic and the default locale to the three-argument one, which tries
 * their patterns in turn and ends in a format that needs no locale data.
 */
#include "player/ClockText.h"

using namespace Qt::StringLiterals;

namespace {

// Qt's own pattern letters: dddd is the weekday's name, MMMM the month's (ICU would say EEEE).
const QString kArabicDatePattern = u"dddd، d MMMM yyyy"_s;
const QString kNumericDatePattern = u"yyyy-MM-dd"_s;

} // namespace

QLocale ClockText::timeLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QLocale ClockText::dateLocale()
{
    return QLocale(QLocale::Arabic, QLocale::SaudiArabia);
}

QString ClockText::time(const QTime& time, bool twentyFourHour)
{
    return timeLocale().toString(time, twentyFourHour ? u"HH:mm:ss"_s : u"hh:mm:ss AP"_s);
}

QString ClockText::date(const QDate& date, const QLocale& arabic, const QLocale& fallback)
{
    if (arabic.language() == QLocale::Arabic) {
        const QString text = arabic.toString(date, kArabicDatePattern);
        if (!text.isEmpty())
            return text;
    }
    if (fallback.language() != QLocale::C) {
        const QString text = fallback.toString(date, kNumericDatePattern);
        if (!text.isEmpty())
            return text;
    }
    // An invalid date gives an empty text in both locales and so comes out here as "0-00-00".
    return plainDate(date);
}

QString ClockText::date(const QDate& date)
{
    return ClockText::date(date, dateLocale(), QLocale());
}

QString ClockText::plainDate(const QDate& date)
{
    return u"%1-%2-%3"_s.arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
