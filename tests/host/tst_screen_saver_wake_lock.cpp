#include "LogCapture.h"
#include "ManualClock.h"
#include "PrivateSessionBus.h"
#include "adapters/ScreenSaverWakeLock.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QScopeGuard>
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

// A screen saver that refuses the first inhibitions it is asked for, as one that is still starting up.
class ReluctantScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    int refusals = 1;
    int calls = 0;
    static constexpr uint kCookie = 99;

public slots:
    uint Inhibit(const QString&, const QString&)
    {
        ++calls;
        if (refusals > 0) {
            --refusals;
            sendErrorReply(QDBusError::Failed, QStringLiteral("not ready yet"));
            return 0;
        }
        return kCookie;
    }
    void UnInhibit(uint) {}
};

class tst_ScreenSaverWakeLock : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    ManualClock m_clock;

private slots:
    void initTestCase() { m_bus = std::make_unique<PrivateSessionBus>(); }

    void withoutABusNothingWorksAndNothingCrashes()
    {
        ScreenSaverWakeLock lock(m_clock,
                                 QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                               QStringLiteral("absent")));
        // Offscreen, so there is no X server to fall back on either.
        QVERIFY(!lock.acquire());
        QVERIFY(!lock.cookie().has_value());
    }

    void busWithoutScreenSaverIsNotEnough()
    {
        if (!m_bus->isRunning())
            QSKIP("dbus-daemon is not installed");
        ScreenSaverWakeLock lock(m_clock, m_bus->connect(QStringLiteral("empty-bus-client")));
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
            ScreenSaverWakeLock lock(m_clock, m_bus->connect(QStringLiteral("player")),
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
        ScreenSaverWakeLock lock(m_clock, m_bus->connect(QStringLiteral("player-2")));
        QVERIFY(lock.acquire());
        QTRY_VERIFY(log.anyContains(QStringLiteral("refused")));
        QVERIFY(!lock.cookie().has_value());
        serverBus.unregisterService(kService);
    }

    void refusedInhibitionIsAskedForAgain()
    {
        if (!m_bus->isRunning())
            QSKIP("dbus-daemon is not installed");
        QDBusConnection serverBus = m_bus->connect(QStringLiteral("reluctant-screensaver"));
        ReluctantScreenSaver screenSaver;
        screenSaver.refusals = 2;
        QVERIFY(serverBus.registerObject(kPath, &screenSaver, QDBusConnection::ExportAllSlots));
        QVERIFY(serverBus.registerService(kService));
        LogCapture log;
        ScreenSaverWakeLock lock(m_clock, m_bus->connect(QStringLiteral("player-3")));
        QVERIFY(lock.acquire());
        QTRY_COMPARE(screenSaver.calls, 1);
        QTRY_VERIFY(log.anyContains(QStringLiteral("refused")));

        m_clock.advanceBy(ScreenSaverWakeLock::kRetryMs - 1);
        // A retry sends its call as its timer fires, so the count tells at once whether one was due.
        QCOMPARE(lock.inhibitRequests(), 1);
        QCOMPARE(screenSaver.calls, 1);
        m_clock.advanceBy(1);
        QTRY_COMPARE(screenSaver.calls, 2); // refused once more
        m_clock.advanceBy(ScreenSaverWakeLock::kRetryMs);
        QTRY_COMPARE(lock.cookie(), std::optional<uint>(ReluctantScreenSaver::kCookie));
        QCOMPARE(screenSaver.calls, 3);

        // Held now: no more calls however long it runs.
        m_clock.advanceBy(10 * ScreenSaverWakeLock::kRetryMs);
        QCOMPARE(lock.inhibitRequests(), 3);
        QCOMPARE(screenSaver.calls, 3);
        serverBus.unregisterService(kService);
    }

    void restartedScreenSaverIsAskedAfresh_data()
    {
        QTest::addColumn<bool>("presentAtStart");
        QTest::newRow("screen saver restarts") << true;
        QTest::newRow("screen saver appears after the player") << false;
    }
    void restartedScreenSaverIsAskedAfresh()
    {
        QFETCH(bool, presentAtStart);
        if (!m_bus->isRunning())
            QSKIP("dbus-daemon is not installed");
        ScreenSaverWakeLock lock(m_clock, m_bus->connect(QStringLiteral("player-4")));
        RecordingScreenSaver first;
        QDBusConnection firstBus = m_bus->connect(QStringLiteral("first-screensaver"));
        RecordingScreenSaver second;
        QDBusConnection secondBus = m_bus->connect(QStringLiteral("second-screensaver"));
        // The next row starts without a screen saver, whatever happens in this one.
        const auto unregister = qScopeGuard([&] {
            firstBus.unregisterService(kService);
            secondBus.unregisterService(kService);
        });
        if (presentAtStart) {
            QVERIFY(firstBus.registerObject(kPath, &first, QDBusConnection::ExportAllSlots));
            QVERIFY(firstBus.registerService(kService));
            QVERIFY(lock.acquire());
            QTRY_COMPARE(lock.cookie(), std::optional<uint>(RecordingScreenSaver::kCookie));
            // It goes away (crash, restart of the desktop session) ...
            QVERIFY(firstBus.unregisterService(kService));
            QTRY_VERIFY(!lock.cookie().has_value());
        } else {
            QVERIFY(!lock.acquire());
        }

        // ... and a new one knows nothing of the inhibition until it is asked.
        QVERIFY(secondBus.registerObject(kPath, &second, QDBusConnection::ExportAllSlots));
        QVERIFY(secondBus.registerService(kService));
        QTRY_COMPARE(second.application, QStringLiteral("Velquor"));
        QTRY_COMPARE(lock.cookie(), std::optional<uint>(RecordingScreenSaver::kCookie));
        QCOMPARE(lock.inhibitRequests(), presentAtStart ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(tst_ScreenSaverWakeLock)
#include "tst_screen_saver_wake_lock.moc"
