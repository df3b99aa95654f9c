#include "items/PlaceholderItem.h"

QString PlaceholderItem::caption() const
{
    switch (kind()) {
    case ItemViewKind::Video:
    case ItemViewKind::LiveVideo:
        return QStringLiteral("فيديو");
    case ItemViewKind::Web:
    case ItemViewKind::LiveWeb:
        return QStringLiteral("صفحة ويب");
    case ItemViewKind::Split:
        return QStringLiteral("شاشة مقسمة");
    case ItemViewKind::Announcement:
    case ItemViewKind::Image:
        break;
    }
    return QString();
}
