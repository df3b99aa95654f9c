#include "FakeSystemTimeStatus.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "server/GroupClock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The server's clock: this many milliseconds since the epoch at the manual clocks' start.
const qint64 kServerStart = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch();

// One answer that took `roundTripMs`, from a server whose clock is exact.
void hearServer(GroupClock& group, ManualClock& clock, qint64 roundTripMs)
{
    const qint64 sent = clock.monotonicMs();
    clock.advanceBy(roundTripMs);
    group.addServerSample(sent, clock.monotonicMs(), kServerStart + sent + roundTripMs / 2);
}

} // namespace

class TestGroupClock : public QObject {
    Q_OBJECT

private slots:
    // Screens whose own clocks are apart, none of them synchronised, read the same group time once they
    // heard the server.
    void unsynchronisedScreensAgreeOnTheServersTime_data()
    {
        QTest::addColumn<qint64>("wallClockOffMs");
        QTest::newRow("on time") << qint64(0);
        QTest::newRow("3 s ahead") << qint64(3'000);
        QTest::newRow("2 min behind") << qint64(-120'000);
    }
    void unsynchronisedScreensAgreeOnTheServersTime()
    {
        QFETCH(qint64, wallClockOffMs);
        ManualClock clock;
        clock.setWallClockBy(wallClockOffMs);
        FakeSystemTimeStatus status;
        GroupClock group(clock, &status);
        group.setInUse(true);
        QCOMPARE(group.nowMs(), kServerStart + wallClockOffMs); // nothing better known yet

        hearServer(group, clock, 8);
        QCOMPARE(group.choice().source, GroupClockChoice::Source::Server);
        QCOMPARE(group.nowMs(), kServerStart + clock.monotonicMs());
        clock.advanceBy(60'000);
        QCOMPARE(group.nowMs(), kServerStart + clock.monotonicMs());
        QCOMPARE(group.choice().errorMs, 4);
    }

    void aSynchronisedClockThatAgreesIsTheGroupsClock()
    {
        ManualClock clock;
        FakeSystemTimeStatus status;
        status.reading = {true, 7};
        GroupClock group(clock, &status);
        group.setInUse(true);
        clock.setWallClockBy(5); // within the server's error and the margin
        hearServer(group, clock, 20);
        QCOMPARE(group.choice().source, GroupClockChoice::Source::System);
        QCOMPARE(group.nowMs(), clock.currentDateTime().toMSecsSinceEpoch());
    }

    void notableChangesAreAnnounced()
    {
        ManualClock clock;
        FakeSystemTimeStatus status;
        GroupClock group(clock, &status);
        group.setInUse(true);
        QSignalSpy changed(&group, &GroupClock::timeChanged);

        hearServer(group, clock, 10); // the system clock (on time here) to the server's: same time
        QCOMPARE(changed.count(), 1);
        // A sample 6 ms apart (the server's clock slewed) is better, but moves less than 10 ms.
        const qint64 sent = clock.monotonicMs();
        clock.advanceBy(2);
        group.addServerSample(sent, sent + 2, kServerStart + sent + 1 + 6);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(group.nowMs(), kServerStart + clock.monotonicMs() + 6);
        // The server's clock was set 2 s on: a contradicting sample takes over and is announced.
        const qint64 later = clock.monotonicMs();
        clock.advanceBy(4);
        group.addServerSample(later, later + 4, kServerStart + later + 2 + 2'000);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(group.nowMs(), kServerStart + clock.monotonicMs() + 2'000);
    }

    // On the system's clock, a clock set by hand (or stepped by its daemon) moves the group's time at
    // the next look; until then the group's time runs on steadily.
    void aWallClockSetWhileOnItIsSeenAtTheNextLook()
    {
        ManualClock clock;
        FakeSystemTimeStatus status;
        status.reading = {true, 3};
        GroupClock group(clock, &status);
        group.setInUse(true);
        QSignalSpy changed(&group, &GroupClock::timeChanged);
        const qint64 before = group.nowMs();
        clock.setWallClockBy(1'500);
        QCOMPARE(group.nowMs(), before);
        group.reevaluate();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(group.nowMs(), before + 1'500);
        QVERIFY(status.reads >= 2);
    }

    void losingSynchronisationGoesToTheServer()
    {
        ManualClock clock;
        FakeSystemTimeStatus status;
        status.reading = {true, 3};
        GroupClock group(clock, &status);
        group.setInUse(true);
        hearServer(group, clock, 6);
        QCOMPARE(group.choice().source, GroupClockChoice::Source::System);
        QSignalSpy changed(&group, &GroupClock::timeChanged);
        status.reading = {false, 16'000};
        group.reevaluate();
        QCOMPARE(group.choice().source, GroupClockChoice::Source::Server);
        QCOMPARE(group.choice().reason, GroupClockChoice::Reason::SystemUnsynchronized);
        QCOMPARE(changed.count(), 1);
    }

    // Only a clock that a timeline plays on logs: a screen outside any synchronised group says nothing
    // new.
    void logsOnlyWhileInUse()
    {
        LogCapture log;
        ManualClock clock;
        clock.setWallClockBy(-3'000);
        FakeSystemTimeStatus status;
        GroupClock group(clock, &status);
        hearServer(group, clock, 4);
        QVERIFY(log.linesContaining(QStringLiteral("[GroupClock]")).isEmpty());
        QCOMPARE(status.reads, 1); // only when it was made: its status is not read while unused

        group.setInUse(true);
        QCOMPARE(
            log.linesContaining(QStringLiteral("[GroupClock]")),
            QStringList{QStringLiteral("[GroupClock] On the server's clock: +3000 ms from the system clock, "
                                       "within 2 ms (the system clock is not synchronised)")});
        // A better sample that moves nothing notable is not worth a line.
        hearServer(group, clock, 2);
        QCOMPARE(log.linesContaining(QStringLiteral("[GroupClock]")).size(), 1);
    }

    void noStatusCountsAsUnsynchronised()
    {
        ManualClock clock;
        GroupClock group(clock, nullptr);
        group.setInUse(true);
        QCOMPARE(group.choice().reason, GroupClockChoice::Reason::NoServerTime);
        hearServer(group, clock, 4);
        QCOMPARE(group.choice().reason, GroupClockChoice::Reason::SystemUnsynchronized);
    }
};

QTEST_GUILESS_MAIN(TestGroupClock)
#include "tst_group_clock.moc"
