#pragma once

#include "ui/ModuleUrl.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// A page or dialog of the player: the C++ side that holds its state and rules. Its QML view receives it
// as the required property `screen` and only draws it and forwards input.
class Screen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are created by the application")
    Q_PROPERTY(QUrl viewUrl READ viewUrl CONSTANT)
    Q_PROPERTY(bool isDialog READ isDialog CONSTANT)
public:
    using QObject::QObject;

    [[nodiscard]] virtual QUrl viewUrl() const = 0;
    [[nodiscard]] virtual bool isDialog() const { return false; }

    // Called once when the screen leaves the page stack for good: stop timers, cancel work.
    virtual void close() {}
};
