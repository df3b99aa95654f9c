#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a modal dialog answers. Dismissed (a tap outside) counts as false for every caller.
class DialogResult {
    Q_GADGET
    QML_VALUE_TYPE(dialogResult)
public:
    enum Value { Dismissed, Accepted, Rejected };
    Q_ENUM(Value)

    [[nodiscard]] static bool isTrue(Value result) { return result == Accepted; }
};
