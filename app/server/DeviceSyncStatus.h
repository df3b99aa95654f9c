#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The last known state of the link to the management server.
class DeviceSyncStatus {
    Q_GADGET
    QML_VALUE_TYPE(deviceSyncStatus)
public:
    enum Value {
        OnlineSynced, // the last heartbeat was accepted and nothing is missing, or the last sync succeeded
        Syncing,      // a configuration download is running (or its answer was not accepted)
        LaggingNeedsSync,  // the last configuration download failed; an older revision is on screen
        ServerUnreachable, // the last heartbeat failed or was not accepted
        OfflineNoNetwork,  // the device has no network connection
    };
    Q_ENUM(Value)

    // Online is anything but having no network at all.
    [[nodiscard]] static bool isOnline(Value status) { return status != OfflineNoNetwork; }
};
