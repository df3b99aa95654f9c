/*
 * Checks, by a table of cases, how the group's clock is chosen between the system's wall clock and
 * the server's time. Each row holds the inputs of one GroupClockChoice::choose call and the
 * source, reason, offset and error expected back. Offsets are milliseconds counted from the
 * monotonic clock, so kWall is the system clock's own offset and the server's are written as
 * distances from it. No real clock is read, so the rows depend neither on one another nor on when
 * they run.
 */
#include "server/GroupClockChoice.h"

#include <QTest>

using Source = GroupClockChoice::Source;
using Reason = GroupClockChoice::Reason;
using Reading = SystemTimeStatus::Reading;
using Estimate = ServerClockOffset::Estimate;

Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Reason)
Q_DECLARE_METATYPE(std::optional<Estimate>)
Q_DECLARE_METATYPE(std::optional<GroupClockChoice>)

// The system's wall clock, less its monotonic clock.
constexpr qint64 kWall = 1'718'000'000'000;

class TestGroupClockChoice : public QObject {
    Q_OBJECT

private slots:
    void choose_data()
    {
        // The values of a row must follow this order and have exactly these types, hence
        // qint64(12) below rather than a plain int.
        QTest::addColumn<bool>("synchronized");
        QTest::addColumn<std::optional<Estimate>>("server");
        QTest::addColumn<std::optional<GroupClockChoice>>("previous");
        QTest::addColumn<Source>("source");
        QTest::addColumn<Reason>("reason");
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<qint64>("errorMs");

        const std::optional<GroupClockChoice> none;
        // An earlier choice in the server's favour. Rows that pass it as `previous` test the
        // tighter limit for coming back.
        const std::optional<GroupClockChoice> leftForServer =
            GroupClockChoice{Source::Server, Reason::ServerDisagrees, kWall + 45, 5};
        QTest::newRow("synchronised, no server time yet: the system clock")
            << true << std::optional<Estimate>() << none << Source::System << Reason::SystemSynchronized
            << kWall << qint64(12);
        QTest::newRow("synchronised, the server agrees: the system clock, steadier than a round trip")
            << true << std::optional<Estimate>(Estimate{kWall + 8, 4}) << none << Source::System
            << Reason::SystemSynchronized << kWall << qint64(12);
        // 30 ms apart with a server error of 10 ms still agrees, which leaves a margin of 20 ms;
        // the row with 31 ms goes to the server.
        QTest::newRow("synchronised, the server just within error and margin")
            << true << std::optional<Estimate>(Estimate{kWall - 30, 10}) << none << Source::System
            << Reason::SystemSynchronized << kWall << qint64(12);
        QTest::newRow("synchronised, the server 3 s apart: the group follows the server")
            << true << std::optional<Estimate>(Estimate{kWall + 3'000, 4}) << none << Source::Server
            << Reason::ServerDisagrees << kWall + 3'000 << qint64(4);
        QTest::newRow("synchronised, the server just beyond error and margin")
            << true << std::optional<Estimate>(Estimate{kWall - 31, 10}) << none << Source::Server
            << Reason::ServerDisagrees << kWall - 31 << qint64(10);
        // Once the group has left for the server, the margin shrinks to 10 ms: with an error of 4
        // ms, 14 ms apart returns to the system clock and 15 ms does not. The result carries the
        // new estimate, kWall + 15, not the 45 of the earlier choice.
        QTest::newRow("back from the server only well within the margin")
            << true << std::optional<Estimate>(Estimate{kWall + 15, 4}) << leftForServer << Source::Server
            << Reason::ServerDisagrees << kWall + 15 << qint64(4);
        QTest::newRow("and then it is the system clock again")
            << true << std::optional<Estimate>(Estimate{kWall + 14, 4}) << leftForServer << Source::System
            << Reason::SystemSynchronized << kWall << qint64(12);
        QTest::newRow("not synchronised, with server time: the server, whatever the wall clock says")
            << false << std::optional<Estimate>(Estimate{kWall + 2, 3}) << none << Source::Server
            << Reason::SystemUnsynchronized << kWall + 2 << qint64(3);
        QTest::newRow("not synchronised, a clock 3 s off: the server")
            << false << std::optional<Estimate>(Estimate{kWall - 3'000, 3}) << none << Source::Server
            << Reason::SystemUnsynchronized << kWall - 3'000 << qint64(3);
        // An error of -1 means unknown. The 12 ms that the reading still holds must not be passed
        // on for an unsynchronised clock.
        QTest::newRow("not synchronised, no server time: the system clock, error unknown")
            << false << std::optional<Estimate>() << none << Source::System << Reason::NoServerTime << kWall
            << qint64(-1);
    }
    void choose()
    {
        QFETCH(bool, synchronized);
        QFETCH(std::optional<Estimate>, server);
        QFETCH(std::optional<GroupClockChoice>, previous);
        QFETCH(Source, source);
        QFETCH(Reason, reason);
        QFETCH(qint64, offsetMs);
        QFETCH(qint64, errorMs);
        const Reading system{synchronized, 12};
        const GroupClockChoice choice = GroupClockChoice::choose(system, server, kWall, previous);
        QCOMPARE(choice.source, source);
        QCOMPARE(choice.reason, reason);
        QCOMPARE(choice.offsetToMonotonicMs, offsetMs);
        QCOMPARE(choice.errorMs, errorMs);
    }
};

QTEST_GUILESS_MAIN(TestGroupClockChoice)
#include "tst_group_clock_choice.moc"
