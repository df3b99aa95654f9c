#pragma once

#include "platform/WakeLock.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

class Clock;
class ClockTimer;
class QDBusServiceWatcher;

// Keeps the display on through the desktop's org.freedesktop.ScreenSaver inhibition, and on X11 also
// switches off the X server's own blanking and power saving, which no desktop inhibition covers on a
// bare X session.
//
// The inhibition is held for the life of the process: a refused call is asked again after a while, and
// a screen saver that (re)starts on the bus is asked afresh, since a new one knows nothing of the old
// one's inhibitions.
class ScreenSaverWakeLock : public WakeLock {
public:
    static constexpr int kRetryMs = 30000;

    explicit ScreenSaverWakeLock(Clock& clock, QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QString applicationName = QStringLiteral("Velquor"));
    ~ScreenSaverWakeLock() override;
    ScreenSaverWakeLock(const ScreenSaverWakeLock&) = delete;
    ScreenSaverWakeLock& operator=(const ScreenSaverWakeLock&) = delete;

    // True when an inhibition was asked for or the X screen saver was switched off.
    bool acquire() override;

    // The screen saver's cookie once it has answered.
    [[nodiscard]] std::optional<uint> cookie() const { return m_cookie; }
    // Inhibit calls sent so far (the first and every renewal).
    [[nodiscard]] int inhibitRequests() const { return m_inhibitRequests; }

private:
    bool inhibitOverDBus();
    void sendInhibit();
    void onScreenSaverOwnerChanged(const QString& newOwner);
    bool disableXScreenSaver();

    QDBusConnection m_bus;
    QString m_applicationName;
    // Receives the asynchronous answers and the watcher's signals; destroyed with the lock, so a late
    // answer is dropped.
    QObject m_replyContext;
    ClockTimer* m_retryTimer;
    QDBusServiceWatcher* m_watcher = nullptr;
    std::optional<uint> m_cookie;
    bool m_requested = false;
    bool m_wanted = false;
    bool m_inhibitPending = false;
    int m_inhibitRequests = 0;
};
