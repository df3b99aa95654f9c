#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The icon of an announcement badge, chosen by the content's icon name.
class AnnouncementIcon {
    Q_GADGET
    QML_VALUE_TYPE(announcementIcon)
public:
    enum Value { Megaphone, Info, Warning, Calendar, PartyPopper, Bell, Star, Crescent };
    Q_ENUM(Value)

    // The name trimmed and in lower case looked up in the table; anything else is the megaphone.
    [[nodiscard]] static Value fromName(const QString& iconName);
    // The drawing's key for the view ("megaphone", "info", ...).
    [[nodiscard]] static QString key(Value icon);
};
