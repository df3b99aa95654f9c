#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QTemporaryDir>

// A D-Bus daemon of the test's own, with no activatable services, so a test decides exactly which
// services exist on its "session bus". Stopped with the object.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    [[nodiscard]] static bool isAvailable();
    [[nodiscard]] bool isRunning() const { return !m_address.isEmpty(); }
    [[nodiscard]] QString address() const { return m_address; }
    // A new connection to this bus under `name`.
    [[nodiscard]] QDBusConnection connect(const QString& name) const;
    [[nodiscard]] bool hasOwner(const QString& serviceName) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};
