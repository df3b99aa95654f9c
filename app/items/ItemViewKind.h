#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Which view shows a piece of content. The item view factory builds one view class per kind.
class ItemViewKind {
    Q_GADGET
    QML_VALUE_TYPE(itemViewKind)
public:
    enum Value { Announcement, Split, Web, Image, Video, LiveWeb, LiveVideo };
    Q_ENUM(Value)
};
