#include "LogCapture.h"
#include "PrivateSessionBus.h"
#include "adapters/ScreenSaverWakeLock.h"

#include <QDBusConnection>
#include <QTest>
#include <memory>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

// Stands in for the desktop's screen saver on the private bus and records what it was asked.
class RecordingScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QString application;
    QString reason;
    QList<uint> released;
    static constexpr uint kCookie = 4711;

public slots:
    uint Inhibit(const QString& applicationName, const QString& reasonForInhibit)
    {
        application = applicationName;
        reason = reasonForInhibit;
        return kCookie;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }
};

class tst_ScreenSaverWakeLock : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateSessionBus> m_bus;

private slots:
    void initTestCase() { m_bus = std::make_unique<PrivateSessionBus>(); }

    void withoutABusNothingWorksAndNothingCrashes()
    {
        ScreenSaverWakeLock lock(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("absent")));
        // Offscreen, so there is no X server to fall back on either.
        QVERIFY(!lock.acquire());
        QVERIFY(!lock.cookie().has_value());
    }

    void busWithoutScreenSaverIsNotEnough()
    {
        if (!m_bus->isRunning())
            QSKIP("dbus-daemon is not installed");
        ScreenSaverWakeLock lock(m_bus->connect(QStringLiteral("empty-bus-client")));
        QVERIFY(!lock.acquire());
    }

    void inhibitsAndReleasesWithTheCookie()
    {
        if (!m_bus->isRunning())
            QSKIP("dbus-daemon is not installed");
        QDBusConnection serverBus = m_bus->connect(QStringLiteral("screensaver"));
        RecordingScreenSaver screenSaver;
        QVERIFY(serverBus.registerObject(kPath, &screenSaver, QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService(kService));

        {
            ScreenSaverWakeLock lock(m_bus->connect(QStringLiteral("player")),
                                     QStringLiteral("Velquor Test"));
            QVERIFY(lock.acquire());
            QTRY_COMPARE(lock.cookie(), std::optional<uint>(RecordingScreenSaver::kCookie));
            QCOMPARE(screenSaver.application, QStringLiteral("Velquor Test"));
            QVERIFY(!screenSaver.reason.isEmpty());
            // Asking again keeps the one inhibition.
            QVERIFY(lock.acquire());
        }
        QTRY_COMPARE(screenSaver.released, QList<uint>{RecordingScreenSaver::kCookie});
        serverBus.unregisterService(kService);
    }

    void refusalIsSurvived()
    {
        if (!m_bus->isRunning())
            QSKIP("dbus-daemon is not installed");
        // A service under the name that does not implement the call answers with an error.
        QDBusConnection serverBus = m_bus->connect(QStringLiteral("broken-screensaver"));
        QObject nothing;
        QVERIFY(serverBus.registerObject(QStringLiteral("/elsewhere"), &nothing));
        QVERIFY(serverBus.registerService(kService));
        LogCapture log;
        ScreenSaverWakeLock lock(m_bus->connect(QStringLiteral("player-2")));
        QVERIFY(lock.acquire());
        QTRY_VERIFY(log.anyContains(QStringLiteral("refused")));
        QVERIFY(!lock.cookie().has_value());
        serverBus.unregisterService(kService);
    }
};

QTEST_GUILESS_MAIN(tst_ScreenSaverWakeLock)
#include "tst_screen_saver_wake_lock.moc"
