#include "PlaybackFixtures.h"
#include "player/SyncTimeline.h"

#include <QTest>

using Slot = SyncTimeline::Slot;

// A reference moment on the group's clock (2024-06-10 06:13:20 UTC).
constexpr qint64 kReference = 1'718'000'000'000;

class TestSyncTimeline : public QObject {
    Q_OBJECT

private slots:
    void slotAt_data()
    {
        QTest::addColumn<qint64>("referenceMs");
        QTest::addColumn<QList<qint64>>("durationsMs");
        QTest::addColumn<qint64>("groupMs");
        QTest::addColumn<int>("position");
        QTest::addColumn<qint64>("intoTurnMs");
        QTest::addColumn<qint64>("turnMs");

        const QList<qint64> three{10'000, 5'000, 7'000}; // a loop of 22 s
        QTest::newRow("at the reference: the first item begins")
            << kReference << three << kReference << 0 << qint64(0) << qint64(10'000);
        QTest::newRow("inside the second item")
            << kReference << three << kReference + 12'500 << 1 << qint64(2'500) << qint64(5'000);
        QTest::newRow("a turn holds its start, not its end")
            << kReference << three << kReference + 15'000 << 2 << qint64(0) << qint64(7'000);
        QTest::newRow("the last millisecond of the loop")
            << kReference << three << kReference + 21'999 << 2 << qint64(6'999) << qint64(7'000);
        QTest::newRow("the loop comes round")
            << kReference << three << kReference + 22'000 << 0 << qint64(0) << qint64(10'000);
        // 3 h 1 min 7.3 s: 493 whole loops of 22 s (10 846 s) leave 1.3 s of the first item.
        QTest::newRow("hours later, durations not dividing the time")
            << kReference << three << kReference + 10'847'300 << 0 << qint64(1'300) << qint64(10'000);
        QTest::newRow("reference in the future: the loops run back from it")
            << kReference << three << kReference - 1'000 << 2 << qint64(6'000) << qint64(7'000);
        QTest::newRow("reference far in the future")
            << kReference << three << kReference - 22'000 * 1000 - 9'999 << 1 << qint64(2'001)
            << qint64(5'000);
        QTest::newRow("a playlist of one item") << kReference << QList<qint64>{15'000} << kReference + 47'000
                                                << 0 << qint64(2'000) << qint64(15'000);
        QTest::newRow("one item, before the reference")
            << kReference << QList<qint64>{15'000} << kReference - 1 << 0 << qint64(14'999) << qint64(15'000);
        QTest::newRow("the reference moved 5 s later: 5 s less into the same loop")
            << kReference + 5'000 << three << kReference + 12'500 << 0 << qint64(7'500) << qint64(10'000);
        QTest::newRow("the reference moved by a whole loop: nothing changes")
            << kReference + 22'000 << three << kReference + 12'500 << 1 << qint64(2'500) << qint64(5'000);
    }
    void slotAt()
    {
        QFETCH(qint64, referenceMs);
        QFETCH(QList<qint64>, durationsMs);
        QFETCH(qint64, groupMs);
        QFETCH(int, position);
        QFETCH(qint64, intoTurnMs);
        QFETCH(qint64, turnMs);

        const Slot slot = SyncTimeline(referenceMs, durationsMs).slotAt(groupMs);
        QCOMPARE(slot.position, position);
        QCOMPARE(groupMs - slot.startMs, intoTurnMs);
        QCOMPARE(slot.durationMs(), turnMs);
    }

    // Two screens whose clocks read the same group time find the same turn, whatever their own clocks
    // say: a clock offset only matters through the group's time, which GroupClock makes agree.
    void screensOnTheSameGroupTimeAgree_data()
    {
        QTest::addColumn<qint64>("screenClockOffsetMs");
        QTest::newRow("a screen 3 s ahead") << qint64(3'000);
        QTest::newRow("a screen 40 ms behind") << qint64(-40);
        QTest::newRow("a screen a day off") << qint64(86'400'000);
    }
    void screensOnTheSameGroupTimeAgree()
    {
        QFETCH(qint64, screenClockOffsetMs);
        const SyncTimeline timeline(kReference, {4'000, 6'000, 3'000});
        for (qint64 ms = 0; ms < 30'000; ms += 250) {
            const qint64 onTime = kReference + 60'000 + ms;
            // The offset screen reads its own clock and corrects it by the offset it measured.
            const qint64 ownClock = onTime + screenClockOffsetMs;
            QCOMPARE(timeline.slotAt(ownClock - screenClockOffsetMs), timeline.slotAt(onTime));
        }
        // Without the correction it would change turns at other moments: 20 ms from a turn's start
        // (five loops after the reference), it would still or already be on the other side.
        const qint64 nearTurn = kReference + 65'000 + (screenClockOffsetMs < 0 ? 20 : -20);
        QVERIFY(timeline.slotAt(nearTurn + screenClockOffsetMs) != timeline.slotAt(nearTurn));
    }

    void durationsFollowThePlayersRule()
    {
        const QList<PlaylistItem> items = pictures({{1, 10}, {2, 0}, {3, -5}});
        const SyncTimeline timeline = SyncTimeline::forItems(kReference, items);
        QCOMPARE(timeline.durationsMs(), (QList<qint64>{10'000, 15'000, 15'000}));
        QCOMPARE(timeline.loopMs(), 40'000);
        QCOMPARE(timeline.slotAt(kReference + 26'000).position, 2);
    }

    void emptyTimelineHasNoTurn()
    {
        QVERIFY(SyncTimeline().isEmpty());
        QVERIFY(SyncTimeline(kReference, {}).isEmpty());
        QVERIFY(SyncTimeline(kReference, {5'000, 0}).isEmpty());
        QCOMPARE(SyncTimeline(kReference, {}).slotAt(kReference).position, -1);
    }

    void equalWhenReferenceAndDurationsAre()
    {
        QVERIFY(SyncTimeline(kReference, {1000, 2000}) == SyncTimeline(kReference, {1000, 2000}));
        QVERIFY(SyncTimeline(kReference, {1000, 2000}) != SyncTimeline(kReference + 1, {1000, 2000}));
        QVERIFY(SyncTimeline(kReference, {1000, 2000}) != SyncTimeline(kReference, {2000, 1000}));
    }
};

QTEST_GUILESS_MAIN(TestSyncTimeline)
#include "tst_sync_timeline.moc"
