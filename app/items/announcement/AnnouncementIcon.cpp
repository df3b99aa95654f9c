/*
 * Works in two steps, from a free-form name to an enum value and from there to the view's key, so
 * that several names can share one drawing: " VIP " becomes Star and then "star".
 */
#include "items/announcement/AnnouncementIcon.h"

AnnouncementIcon::Value AnnouncementIcon::fromName(const QString& iconName)
{
    // Folded once here, so the names compared below must be written in lower case to match.
    const QString name = iconName.trimmed().toLower();
    if (name == u"info" || name == u"information")
        return Info;
    if (name == u"warning" || name == u"alert")
        return Warning;
    if (name == u"event" || name == u"calendar")
        return Calendar;
    if (name == u"celebration" || name == u"party")
        return PartyPopper;
    if (name == u"notification" || name == u"bell")
        return Bell;
    if (name == u"star" || name == u"vip")
        return Star;
    if (name == u"ramadan" || name == u"crescent")
        return Crescent;
    return Megaphone;
}

QString AnnouncementIcon::key(Value icon)
{
    // Without a default label, compilers can warn about an enumerator that has no case. Megaphone
    // leaves the switch for the shared return below.
    switch (icon) {
    case Info:
        return QStringLiteral("info");
    case Warning:
        return QStringLiteral("warning");
    case Calendar:
        return QStringLiteral("calendar");
    case PartyPopper:
        return QStringLiteral("party");
    case Bell:
        return QStringLiteral("bell");
    case Star:
        return QStringLiteral("star");
    case Crescent:
        return QStringLiteral("crescent");
    case Megaphone:
        break;
    }
    return QStringLiteral("megaphone");
}
