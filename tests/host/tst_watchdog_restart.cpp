// The watchdog seen from the service manager's side: a tiny supervisor of our own that does what
// systemd does with WatchdogSec (abort the process when its pings stop, start it again), around the
// host's notifier with the stall hook armed. A UI thread that hangs must stop the pings.
#include "NotifySocket.h"
#include "kiosk/UiStallHook.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

constexpr int kWatchdogMs = 1500;

struct Supervised {
    QProcess process;
    QByteArrayList heard;
};

void start(Supervised& run, const QByteArray& socket, int stallAfterMs)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("NOTIFY_SOCKET"), QString::fromLocal8Bit(socket));
    env.insert(QStringLiteral("WATCHDOG_USEC"), QString::number(kWatchdogMs * 1000));
    env.remove(QString::fromLatin1(UiStallHook::kVariable));
    if (stallAfterMs >= 0)
        env.insert(QString::fromLatin1(UiStallHook::kVariable), QString::number(stallAfterMs));
    run.process.setProcessEnvironment(env);
    run.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.process.start(QStringLiteral(VELQUOR_WATCHDOG_HELPER), QStringList());
}

// Listens the way systemd does: every message counts as a sign of life; silence for the watchdog's
// time is a hang. Returns whether it hung, giving up after `patienceMs`.
bool hangsWithin(NotifySocket& manager, Supervised& run, int patienceMs)
{
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < patienceMs) {
        const QByteArray message = manager.waitForOne(kWatchdogMs);
        if (message.isEmpty())
            return run.process.state() == QProcess::Running;
        run.heard << message;
    }
    return false;
}

} // namespace

class TestWatchdogRestart : public QObject {
    Q_OBJECT

private slots:
    void stalledUiThreadIsRestarted()
    {
        QTemporaryDir dir;
        NotifySocket manager(dir.filePath(QStringLiteral("notify")).toLocal8Bit());
        QVERIFY(manager.isOpen());

        Supervised first;
        start(first, manager.address(), 1500);
        QVERIFY(first.process.waitForStarted());
        QVERIFY(hangsWithin(manager, first, 30000));
        QCOMPARE(first.heard.value(0), QByteArray("READY=1"));
        QVERIFY2(first.heard.count("WATCHDOG=1") >= 2, first.heard.join(' ').constData());

        // As systemd: SIGABRT for the hung process, then a fresh start.
        ::kill(pid_t(first.process.processId()), SIGABRT);
        QVERIFY(first.process.waitForFinished(10000));
        QCOMPARE(first.process.exitStatus(), QProcess::CrashExit);

        Supervised second;
        start(second, manager.address(), -1);
        QVERIFY(second.process.waitForStarted());
        // Healthy: it keeps pinging for several watchdog periods.
        QVERIFY(!hangsWithin(manager, second, 4 * kWatchdogMs));
        QCOMPARE(second.heard.value(0), QByteArray("READY=1"));
        QVERIFY(second.heard.count("WATCHDOG=1") >= 3);
        second.process.terminate();
        QVERIFY(second.process.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(TestWatchdogRestart)
#include "tst_watchdog_restart.moc"
