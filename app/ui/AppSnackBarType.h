#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The four kinds of floating message, with their look.
class AppSnackBarType {
    Q_GADGET
    QML_VALUE_TYPE(appSnackBarType)
public:
    enum Value { Success, Error, Warning, Info };
    Q_ENUM(Value)

    struct Look {
        QString icon;
        QColor iconColor;
        QColor frameColor;
        QColor background;
    };
    [[nodiscard]] static Look look(Value type);
};
