// What the player tells systemd over NOTIFY_SOCKET, and when.
#include "LogCapture.h"
#include "ManualClock.h"
#include "NotifySocket.h"
#include "kiosk/SystemdNotifier.h"

#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

class TestSystemdNotifier : public QObject {
    Q_OBJECT

private slots:
    void readyPingsAndStopping_data()
    {
        QTest::addColumn<bool>("abstract");
        QTest::newRow("socket in the file system") << false;
        QTest::newRow("socket in the abstract namespace") << true;
    }
    void readyPingsAndStopping()
    {
        QFETCH(bool, abstract);
        QTemporaryDir dir;
        const QByteArray address = abstract ? QByteArray("@velquor-test-") + QByteArray::number(::getpid())
                                            : dir.filePath(QStringLiteral("notify")).toLocal8Bit();
        NotifySocket manager(address);
        QVERIFY(manager.isOpen());
        ManualClock clock;
        LogCapture log;
        SystemdNotifier notifier({address, 20'000'000}, clock);
        QVERIFY(notifier.isActive());
        QCOMPARE(notifier.pingIntervalMs(), 10000);

        notifier.notifyReady();
        QCOMPARE(manager.take(), QByteArrayList{"READY=1"});
        clock.advanceBy(9999);
        QVERIFY(manager.take().isEmpty());
        clock.advanceBy(1);
        QCOMPARE(manager.take(), QByteArrayList{"WATCHDOG=1"});
        clock.advanceBy(30000);
        QCOMPARE(manager.take(), QByteArrayList(3, "WATCHDOG=1"));

        notifier.notifyStopping();
        QCOMPARE(manager.take(), QByteArrayList{"STOPPING=1"});
        clock.advanceBy(60000);
        QVERIFY(manager.take().isEmpty());
        QVERIFY(log.anyContains(QStringLiteral("[Watchdog] systemd watchdog of 20000 ms")));
    }

    void withoutAWatchdogOnlyReadiness()
    {
        QTemporaryDir dir;
        const QByteArray address = dir.filePath(QStringLiteral("notify")).toLocal8Bit();
        NotifySocket manager(address);
        ManualClock clock;
        SystemdNotifier notifier({address, 0}, clock);
        QCOMPARE(notifier.pingIntervalMs(), 0);
        clock.advanceBy(600000);
        QVERIFY(manager.take().isEmpty());
        notifier.notifyReady();
        QCOMPARE(manager.take(), QByteArrayList{"READY=1"});
    }

    void startedByHandItDoesNothing_data()
    {
        QTest::addColumn<QByteArray>("socket");
        QTest::newRow("no socket") << QByteArray();
        QTest::newRow("relative path") << QByteArray("notify");
        QTest::newRow("path too long") << QByteArray("/") + QByteArray(200, 'x');
    }
    void startedByHandItDoesNothing()
    {
        QFETCH(QByteArray, socket);
        ManualClock clock;
        SystemdNotifier notifier({socket, 20'000'000}, clock);
        QVERIFY(!notifier.isActive());
        QVERIFY(!notifier.send("READY=1"));
        QCOMPARE(clock.activeTimerCount(), 0);
    }

    void managerThatWentAwayIsLoggedOnce()
    {
        QTemporaryDir dir;
        ManualClock clock;
        LogCapture log;
        SystemdNotifier notifier({dir.filePath(QStringLiteral("gone")).toLocal8Bit(), 2'000'000}, clock);
        clock.advanceBy(10000);
        QCOMPARE(log.linesContaining(QStringLiteral("could not notify systemd")).size(), 1);
    }

    void environment_data()
    {
        QTest::addColumn<QByteArray>("usec");
        QTest::addColumn<QByteArray>("pid");
        QTest::addColumn<qint64>("expectedUsec");
        const QByteArray self = QByteArray::number(::getpid());
        QTest::newRow("watchdog for this process") << QByteArray("30000000") << self << 30'000'000LL;
        QTest::newRow("watchdog without a pid") << QByteArray("30000000") << QByteArray() << 30'000'000LL;
        QTest::newRow("watchdog meant for another process")
            << QByteArray("30000000") << QByteArray("1") << 0LL;
        QTest::newRow("no watchdog") << QByteArray() << QByteArray() << 0LL;
        QTest::newRow("garbage") << QByteArray("soon") << self << 0LL;
    }
    void environment()
    {
        QFETCH(QByteArray, usec);
        QFETCH(QByteArray, pid);
        QFETCH(qint64, expectedUsec);
        qputenv("NOTIFY_SOCKET", "/run/user/1000/systemd/notify");
        usec.isEmpty() ? qunsetenv("WATCHDOG_USEC") : qputenv("WATCHDOG_USEC", usec);
        pid.isEmpty() ? qunsetenv("WATCHDOG_PID") : qputenv("WATCHDOG_PID", pid);
        const SystemdNotifier::Settings settings = SystemdNotifier::takeFromEnvironment();
        QCOMPARE(settings.socket, QByteArray("/run/user/1000/systemd/notify"));
        QCOMPARE(settings.watchdogUsec, expectedUsec);
        // Child processes (the web engine's) must not inherit them.
        QVERIFY(!qEnvironmentVariableIsSet("NOTIFY_SOCKET"));
        QVERIFY(!qEnvironmentVariableIsSet("WATCHDOG_USEC"));
        QVERIFY(!qEnvironmentVariableIsSet("WATCHDOG_PID"));
    }
};

QTEST_GUILESS_MAIN(TestSystemdNotifier)
#include "tst_systemd_notifier.moc"
