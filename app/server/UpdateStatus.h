#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Where the player's own update stands. This host sets idle, checking, available, upToDate and error;
// downloading and installing come from a platform that installs builds.
class UpdateStatus {
    Q_GADGET
    QML_VALUE_TYPE(updateStatus)
public:
    enum Value { Idle, Checking, Available, UpToDate, Downloading, Installing, Error };
    Q_ENUM(Value)

    // While a download or the installer runs, nothing may interrupt it.
    [[nodiscard]] static bool isBusy(Value status) { return status == Downloading || status == Installing; }
};
