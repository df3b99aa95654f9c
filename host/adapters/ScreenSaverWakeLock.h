#pragma once

#include "platform/WakeLock.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

// Keeps the display on through the desktop's org.freedesktop.ScreenSaver inhibition, and on X11 also
// switches off the X server's own blanking and power saving, which no desktop inhibition covers on a
// bare X session.
class ScreenSaverWakeLock : public WakeLock {
public:
    explicit ScreenSaverWakeLock(QDBusConnection bus = QDBusConnection::sessionBus(),
                                 QString applicationName = QStringLiteral("Velquor"));
    ~ScreenSaverWakeLock() override;
    ScreenSaverWakeLock(const ScreenSaverWakeLock&) = delete;
    ScreenSaverWakeLock& operator=(const ScreenSaverWakeLock&) = delete;

    // True when an inhibition was asked for or the X screen saver was switched off.
    bool acquire() override;

    // The screen saver's cookie once it has answered.
    [[nodiscard]] std::optional<uint> cookie() const { return m_cookie; }

private:
    bool inhibitOverDBus();
    bool disableXScreenSaver();

    QDBusConnection m_bus;
    QString m_applicationName;
    // Receives the asynchronous answer; destroyed with the lock, so a late answer is dropped.
    QObject m_replyContext;
    std::optional<uint> m_cookie;
    bool m_requested = false;
};
