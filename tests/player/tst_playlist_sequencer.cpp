#include "FakeSystemTimeStatus.h"
#include "ManualClock.h"
#include "PlaybackFixtures.h"
#include "media/video/VideoPrewarmer.h"
#include "player/PlaylistSequencer.h"
#include "server/GroupClock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

class RecordingPrewarmer : public VideoPrewarmer {
public:
    void prepare(const QString& url) override { prepared << url; }
    void pruneTo(const QList<PlaylistItem>&) override {}
    void releaseAll() override {}
    QStringList prepared;
};

// The positions the sequencer shows, and when each became current, over `totalMs` of the clock.
QList<QPair<qint64, int>> runFor(ManualClock& clock, PlaylistSequencer& sequencer, qint64 totalMs)
{
    QList<QPair<qint64, int>> shown;
    QObject::connect(&sequencer, &PlaylistSequencer::currentIndexChanged, &sequencer, [&](int) {
        shown.append({clock.monotonicMs(), sequencer.currentPosition()});
    });
    clock.advanceBy(totalMs);
    QObject::disconnect(&sequencer, &PlaylistSequencer::currentIndexChanged, &sequencer, nullptr);
    return shown;
}

// A synchronised system clock: the group's time is the manual clock's wall time.
struct GroupFixture {
    GroupFixture()
        : group(clock, &status)
    {
        status.reading = {true, 5};
        group.setInUse(true);
    }
    [[nodiscard]] qint64 now() const { return group.nowMs(); }

    ManualClock clock;
    FakeSystemTimeStatus status;
    GroupClock group;
};

} // namespace

class TestPlaylistSequencer : public QObject {
    Q_OBJECT

private slots:
    void itemDuration_data()
    {
        QTest::addColumn<int>("durationSeconds");
        QTest::addColumn<int>("expectedMs");
        QTest::newRow("ten seconds") << 10 << 10'000;
        QTest::newRow("zero counts as fifteen") << 0 << 15'000;
        QTest::newRow("negative counts as fifteen") << -5 << 15'000;
        QTest::newRow("one second") << 1 << 1000;
        QTest::newRow("beyond a timer's range is capped")
            << 2'000'000'000 << (std::numeric_limits<int>::max() / 1000) * 1000;
    }
    void itemDuration()
    {
        QFETCH(int, durationSeconds);
        QFETCH(int, expectedMs);
        const PlaylistItem item = itemOf({{"id", 1}, {"type", "image"}, {"duration", durationSeconds}});
        QCOMPARE(PlaylistSequencer::itemDurationMs(item), expectedMs);
    }

    void missingDurationIsFifteenSeconds()
    {
        QCOMPARE(PlaylistSequencer::itemDurationMs(itemOf({{"id", 1}, {"type", "image"}})), 15'000);
        QCOMPARE(PlaylistSequencer::itemDurationMs(itemOf({{"id", 1}, {"duration", "soon"}})), 15'000);
    }

    void durationsTenZeroMinusFiveLoop()
    {
        ManualClock clock;
        PlaylistSequencer sequencer(clock);
        sequencer.setItems(pictures({{1, 10}, {2, 0}, {3, -5}}));
        sequencer.scheduleCurrentItem();

        const auto shown = runFor(clock, sequencer, 40'000);
        const QList<QPair<qint64, int>> expected{{10'000, 1}, {25'000, 2}, {40'000, 0}};
        QCOMPARE(shown, expected);
        QCOMPARE(sequencer.itemTimerIntervalMs(), 10'000);
    }

    void singleItemIsRearmedInPlace()
    {
        ManualClock clock;
        PlaylistSequencer sequencer(clock);
        QSignalSpy scheduled(&sequencer, &PlaylistSequencer::itemScheduled);
        sequencer.setItems(pictures({{5, 4}}));
        sequencer.scheduleCurrentItem();
        clock.advanceBy(12'000);
        QCOMPARE(scheduled.size(), 4);
        QCOMPARE(sequencer.currentIndex(), 0);
        QVERIFY(sequencer.isItemTimerActive());
    }

    void emptyPlaylistArmsNoTimer()
    {
        ManualClock clock;
        PlaylistSequencer sequencer(clock);
        sequencer.scheduleCurrentItem();
        QVERIFY(!sequencer.isItemTimerActive());
        QVERIFY(!sequencer.currentItem());
        sequencer.advancePlaylist();
        QCOMPARE(sequencer.currentIndex(), 0);
    }

    void earlyEndAdvancesByExactlyOne()
    {
        ManualClock clock;
        PlaylistSequencer sequencer(clock);
        sequencer.setItems(pictures({{1, 10}, {2, 10}, {3, 10}}));
        sequencer.scheduleCurrentItem();
        clock.advanceBy(4000);
        sequencer.advancePlaylist(); // a view reported its end
        QCOMPARE(sequencer.currentIndex(), 1);
        // The item that took over has its full time; the old timer is gone.
        clock.advanceBy(9999);
        QCOMPARE(sequencer.currentIndex(), 1);
        clock.advanceBy(1);
        QCOMPARE(sequencer.currentIndex(), 2);
        QCOMPARE(clock.activeTimerCount(), 1);
    }

    void nothingHappensOnceThePlayerIsGone()
    {
        ManualClock clock;
        PlaylistSequencer sequencer(clock);
        bool shown = true;
        sequencer.setShownCheck([&shown] { return shown; });
        sequencer.setItems(pictures({{1, 2}, {2, 2}}));
        sequencer.scheduleCurrentItem();
        shown = false;
        clock.advanceBy(10'000);
        QCOMPARE(sequencer.currentIndex(), 0);
        sequencer.advancePlaylist();
        QCOMPARE(sequencer.currentIndex(), 0);
    }

    void changedPlaylistIndex_data()
    {
        QTest::addColumn<int>("advances");
        QTest::addColumn<int>("newLength");
        QTest::addColumn<int>("expectedIndex");
        QTest::newRow("index four and three new items restarts at the first") << 4 << 3 << 0;
        QTest::newRow("index equal to the new length restarts at the first") << 3 << 3 << 0;
        QTest::newRow("index still below the new length stays") << 2 << 3 << 2;
        QTest::newRow("an empty new playlist keeps the index") << 4 << 0 << 4;
    }
    void changedPlaylistIndex()
    {
        QFETCH(int, advances);
        QFETCH(int, newLength);
        QFETCH(int, expectedIndex);
        ManualClock clock;
        PlaylistSequencer sequencer(clock);
        sequencer.setItems(pictures({{1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}}));
        sequencer.scheduleCurrentItem();
        for (int i = 0; i < advances; ++i)
            sequencer.advancePlaylist();
        clock.advanceBy(3000);

        QList<PlaylistItem> next = pictures({{11, 8}, {12, 8}, {13, 8}, {14, 8}});
        next = next.mid(0, newLength);
        sequencer.restartWithItems(next);
        QCOMPARE(sequencer.currentIndex(), expectedIndex);
        QCOMPARE(sequencer.isItemTimerActive(), newLength > 0);
        if (newLength > 0) {
            // The current item gets its full duration from the change.
            clock.advanceBy(7999);
            QCOMPARE(sequencer.currentIndex(), expectedIndex);
            clock.advanceBy(1);
            QCOMPARE(sequencer.currentIndex(), (expectedIndex + 1) % newLength);
        }
    }

    void unchangedPlaylistKeepsItsTimer()
    {
        ManualClock clock;
        PlaylistSequencer sequencer(clock);
        sequencer.setItems(pictures({{1, 10}, {2, 10}}));
        sequencer.scheduleCurrentItem();
        clock.advanceBy(6000);
        sequencer.setItems(pictures({{1, 10}, {2, 10}}));
        clock.advanceBy(4000);
        QCOMPARE(sequencer.currentIndex(), 1);
    }

    void nextVideoIsPrewarmed()
    {
        ManualClock clock;
        PlaylistSequencer sequencer(clock);
        RecordingPrewarmer prewarmer;
        sequencer.setVideoPrewarmer(&prewarmer);
        QList<PlaylistItem> items = pictures({{1, 5}});
        items.append(itemOf({{"id", 2}, {"type", "video"}, {"duration", 5}, {"url", "/media/clip.mp4"}}));
        items.append(itemOf({{"id", 3}, {"type", "video"}, {"duration", 5}}));
        sequencer.setItems(items);

        sequencer.scheduleCurrentItem(); // the picture: its successor, the video, loads meanwhile
        QCOMPARE(prewarmer.prepared, QStringList{kTestServer + QStringLiteral("/media/clip.mp4")});
        clock.advanceBy(5000); // the video: its successor has no URL
        QCOMPARE(prewarmer.prepared.size(), 1);
        clock.advanceBy(5000); // the URL-less video: the picture comes next
        QCOMPARE(prewarmer.prepared.size(), 1);
    }

    // --- On a synchronised group's timeline

    void entersAtTheItemTheGroupShows_data()
    {
        QTest::addColumn<qint64>("sinceReferenceMs");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("leftMs");
        // Pictures of 10, 5 and 7 s: a loop of 22 s.
        QTest::newRow("at the reference") << qint64(0) << 0 << 10'000;
        QTest::newRow("in the second item") << qint64(12'500) << 1 << 2'500;
        QTest::newRow("hours later, mid-loop") << qint64(10'847'300) << 0 << 8'700;
        QTest::newRow("the reference still to come") << qint64(-1'000) << 2 << 1'000;
    }
    void entersAtTheItemTheGroupShows()
    {
        QFETCH(qint64, sinceReferenceMs);
        QFETCH(int, position);
        QFETCH(int, leftMs);
        GroupFixture group;
        PlaylistSequencer sequencer(group.clock);
        const QList<PlaylistItem> items = pictures({{1, 10}, {2, 5}, {3, 7}});
        sequencer.setItems(items);
        QVERIFY(sequencer.setTimeline(SyncTimeline::forItems(group.now() - sinceReferenceMs, items),
                                      &group.group));
        QSignalSpy scheduled(&sequencer, &PlaylistSequencer::itemScheduled);
        sequencer.scheduleCurrentItem();

        QCOMPARE(sequencer.currentPosition(), position);
        QCOMPARE(scheduled.size(), 1);
        QCOMPARE(scheduled.first().at(1).toInt(), leftMs);
        // The turns after it come at the timeline's moments, not a whole duration after the entry.
        const int next = (position + 1) % 3;
        const int nextMs = QList<int>{10'000, 5'000, 7'000}.at(next);
        const auto shown = runFor(group.clock, sequencer, leftMs + nextMs);
        const QList<QPair<qint64, int>> expected{{leftMs, next}, {leftMs + nextMs, (next + 1) % 3}};
        QCOMPARE(shown, expected);
    }

    void viewsEndsDoNotMoveTheTimeline()
    {
        GroupFixture group;
        PlaylistSequencer sequencer(group.clock);
        const QList<PlaylistItem> items = pictures({{1, 10}, {2, 10}});
        sequencer.setItems(items);
        (void)sequencer.setTimeline(SyncTimeline::forItems(group.now() - 2'000, items), &group.group);
        sequencer.scheduleCurrentItem();
        sequencer.advancePlaylist(); // a video or an announcement reported its end
        QCOMPARE(sequencer.currentPosition(), 0);
        group.clock.advanceBy(7'999);
        QCOMPARE(sequencer.currentPosition(), 0);
        group.clock.advanceBy(1);
        QCOMPARE(sequencer.currentPosition(), 1);
        QCOMPARE(group.clock.activeTimerCount(), 2); // the turn and its successor's preparation
    }

    void theNextTurnIsAnnouncedAhead()
    {
        GroupFixture group;
        PlaylistSequencer sequencer(group.clock);
        const QList<PlaylistItem> items = pictures({{1, 4}, {2, 1}, {3, 3}});
        sequencer.setItems(items);
        const qint64 reference = group.now();
        (void)sequencer.setTimeline(SyncTimeline::forItems(reference, items), &group.group);
        QList<QPair<qint64, QPair<int, qint64>>> due;
        connect(&sequencer, &PlaylistSequencer::nextTurnDue, this, [&](int position, qint64 startMs) {
            due.append({group.clock.monotonicMs(), {position, startMs - reference}});
        });
        sequencer.scheduleCurrentItem();
        group.clock.advanceBy(8'000);
        // 1.5 s before each turn, or at once when the turn before is shorter than that.
        const QList<QPair<qint64, QPair<int, qint64>>> expected{
            {2'500, {1, 4'000}}, {4'000, {2, 5'000}}, {6'500, {0, 8'000}}};
        QCOMPARE(due, expected);
    }

    // A better estimate of the server's clock, or a clock set by hand: the turn is looked up again.
    void aMovedGroupClockMovesTheTurn()
    {
        GroupFixture group;
        PlaylistSequencer sequencer(group.clock);
        const QList<PlaylistItem> items = pictures({{1, 10}, {2, 10}});
        sequencer.setItems(items);
        (void)sequencer.setTimeline(SyncTimeline::forItems(group.now() - 1'000, items), &group.group);
        sequencer.scheduleCurrentItem();
        QCOMPARE(sequencer.currentPosition(), 0);

        group.clock.setWallClockBy(9'500);
        group.group.reevaluate();
        QCOMPARE(sequencer.currentPosition(), 1);
        const auto shown = runFor(group.clock, sequencer, 10'000);
        QCOMPARE(shown, (QList<QPair<qint64, int>>{{group.clock.monotonicMs() - 500, 0}}));
    }

    void turnElapsedCountsWithinTheTurn_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::newRow("several items: from the turn's start") << 3 << qint64(2'500);
        QTest::newRow("one item: from the reference, its turns run into each other") << 1 << qint64(22'500);
    }
    void turnElapsedCountsWithinTheTurn()
    {
        QFETCH(int, items);
        QFETCH(qint64, elapsedMs);
        GroupFixture group;
        PlaylistSequencer sequencer(group.clock);
        const QList<PlaylistItem> list = pictures({{1, 10}, {2, 10}, {3, 10}}).mid(0, items);
        sequencer.setItems(list);
        QVERIFY(!sequencer.turnElapsedMs());
        (void)sequencer.setTimeline(SyncTimeline::forItems(group.now() - 22'500, list), &group.group);
        sequencer.scheduleCurrentItem();
        QCOMPARE(sequencer.turnElapsedMs(), elapsedMs);
    }

    void theSameTimelineKeepsTheTurnAndAnotherMovesIt()
    {
        GroupFixture group;
        PlaylistSequencer sequencer(group.clock);
        const QList<PlaylistItem> items = pictures({{1, 10}, {2, 10}});
        const qint64 reference = group.now() - 3'000;
        sequencer.setItems(items);
        QVERIFY(sequencer.setTimeline(SyncTimeline::forItems(reference, items), &group.group));
        sequencer.scheduleCurrentItem();
        QVERIFY(!sequencer.setTimeline(SyncTimeline::forItems(reference, items), &group.group));
        QVERIFY(sequencer.setTimeline(SyncTimeline::forItems(reference - 10'000, items), &group.group));
        sequencer.scheduleCurrentItem();
        QCOMPARE(sequencer.currentPosition(), 1);
    }

    // Without a timeline again, the screen's own timer takes over where the timeline left it.
    void leavingTheTimelineGoesBackToTheItemTimer()
    {
        GroupFixture group;
        PlaylistSequencer sequencer(group.clock);
        const QList<PlaylistItem> items = pictures({{1, 10}, {2, 10}, {3, 10}});
        sequencer.setItems(items);
        (void)sequencer.setTimeline(SyncTimeline::forItems(group.now() - 13'000, items), &group.group);
        sequencer.scheduleCurrentItem();
        QCOMPARE(sequencer.currentPosition(), 1);
        QVERIFY(sequencer.setTimeline(std::nullopt, &group.group));
        QVERIFY(!sequencer.followsTimeline());
        sequencer.scheduleCurrentItem();
        const auto shown = runFor(group.clock, sequencer, 10'000);
        QCOMPARE(shown, (QList<QPair<qint64, int>>{{10'000, 2}}));
        sequencer.advancePlaylist();
        QCOMPARE(sequencer.currentPosition(), 0);
    }

    void singleVideoIsNotPrewarmedAgain()
    {
        ManualClock clock;
        PlaylistSequencer sequencer(clock);
        RecordingPrewarmer prewarmer;
        sequencer.setVideoPrewarmer(&prewarmer);
        sequencer.setItems(
            {itemOf({{"id", 2}, {"type", "video"}, {"duration", 30}, {"url", "/media/clip.mp4"}})});
        sequencer.scheduleCurrentItem();
        clock.advanceBy(60'000);
        QVERIFY(prewarmer.prepared.isEmpty());

        // A second item makes the video a successor again.
        QList<PlaylistItem> items = pictures({{1, 5}});
        items.append(itemOf({{"id", 2}, {"type", "video"}, {"duration", 30}, {"url", "/media/clip.mp4"}}));
        sequencer.setItems(items);
        sequencer.scheduleCurrentItem();
        QCOMPARE(prewarmer.prepared.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestPlaylistSequencer)
#include "tst_playlist_sequencer.moc"
