#pragma once

#include <QByteArray>
#include <QObject>

class Clock;
class ClockTimer;

// Tells the service manager how the player is, over the datagram socket systemd names in NOTIFY_SOCKET:
// "READY=1" once the interface is up, "WATCHDOG=1" every half watchdog period and "STOPPING=1" at the
// end. The pings come from a timer of the UI thread, so a UI thread that hangs stops them and systemd
// restarts the process. Without NOTIFY_SOCKET (started by hand, by an autostart entry) it does nothing.
class SystemdNotifier : public QObject {
    Q_OBJECT
public:
    struct Settings {
        // A file system path, or "@name" for the abstract namespace.
        QByteArray socket;
        qint64 watchdogUsec = 0;
    };

    // What the service manager set for this process; the variables are then removed, so the web
    // engine's helper processes do not take them for their own.
    [[nodiscard]] static Settings takeFromEnvironment();

    SystemdNotifier(Settings settings, Clock& clock, QObject* parent = nullptr);
    ~SystemdNotifier() override;

    [[nodiscard]] bool isActive() const { return m_fd >= 0; }
    // 0 without a watchdog.
    [[nodiscard]] int pingIntervalMs() const { return m_pingIntervalMs; }

    void notifyReady();
    // Once: the stop has begun.
    void notifyStopping();
    // One state line ("KEY=value"); false when it could not be sent.
    bool send(const QByteArray& state);

private:
    int m_fd = -1;
    QByteArray m_address;
    int m_pingIntervalMs = 0;
    ClockTimer* m_pings = nullptr;
    bool m_failureLogged = false;
    bool m_stopping = false;
};
