// VideoTimelineFollower: where the timeline has a video, how far off a player is, what it does about
// it, and a player it keeps in step through a late start, a drift and a seek.
#include "FakeVideoPlayer.h"
#include "ManualClock.h"
#include "media/video/VideoTimelineFollower.h"

#include <QTest>

using Step = VideoTimelineFollower::Step;
using Kind = VideoTimelineFollower::Step::Kind;

Q_DECLARE_METATYPE(Kind)

namespace {

// A 10 s video that has opened and plays from wherever the test puts it.
struct Rig {
    Rig()
        : player(QUrl(QStringLiteral("file:///clip.mp4")), true, nullptr)
        , follower(clock)
    {
        player.finishInitialize({}, 10'000);
    }
    ~Rig() { follower.stop(); }
    // The turn began `ms` ago on the group's clock, which is the manual clock here.
    void turnBeganAgo(qint64 ms) { turnStart = clock.monotonicMs() - ms; }
    [[nodiscard]] qint64 elapsed() const { return clock.monotonicMs() - turnStart; }
    void follow()
    {
        follower.follow(&player, [this] { return elapsed(); });
    }
    // Plays for `ms` in steps of 10 ms, `driftMs` off the timeline (at whatever rate the follower set,
    // the test says where the picture is).
    void playFor(qint64 ms, const std::function<qint64()>& driftMs)
    {
        for (qint64 t = 0; t < ms; t += 10) {
            // Where it will be at the end of the step, when a reading may come.
            player.position = VideoTimelineFollower::targetPositionMs(elapsed() + 10 + driftMs(), 10'000);
            clock.advanceBy(10);
        }
    }

    ManualClock clock;
    FakeVideoPlayer player;
    VideoTimelineFollower follower;
    qint64 turnStart = 0;
};

} // namespace

class TestVideoTimelineFollower : public QObject {
    Q_OBJECT

private slots:
    void targetPosition_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("targetMs");
        QTest::newRow("inside the first play") << qint64(3'200) << qint64(10'000) << qint64(3'200);
        QTest::newRow("the third loop of a 30 s turn") << qint64(27'500) << qint64(10'000) << qint64(7'500);
        QTest::newRow("a turn of one item, hours on") << qint64(3'600'250) << qint64(8'000) << qint64(250);
        QTest::newRow("before its turn: the loop before") << qint64(-300) << qint64(10'000) << qint64(9'700);
        QTest::newRow("length unknown yet: the time itself") << qint64(1'200) << qint64(0) << qint64(1'200);
        QTest::newRow("length unknown, before its turn: the start") << qint64(-50) << qint64(-1) << qint64(0);
    }
    void targetPosition()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(qint64, durationMs);
        QFETCH(qint64, targetMs);
        QCOMPARE(VideoTimelineFollower::targetPositionMs(elapsedMs, durationMs), targetMs);
    }

    void drift_data()
    {
        QTest::addColumn<qint64>("positionMs");
        QTest::addColumn<qint64>("targetMs");
        QTest::addColumn<qint64>("driftMs");
        QTest::newRow("behind") << qint64(4'960) << qint64(5'000) << qint64(-40);
        QTest::newRow("ahead") << qint64(5'030) << qint64(5'000) << qint64(30);
        QTest::newRow("still before the loop's end, the timeline past it")
            << qint64(9'950) << qint64(80) << qint64(-130);
        QTest::newRow("already round, the timeline not yet") << qint64(40) << qint64(9'990) << qint64(50);
    }
    void drift()
    {
        QFETCH(qint64, positionMs);
        QFETCH(qint64, targetMs);
        QFETCH(qint64, driftMs);
        QCOMPARE(VideoTimelineFollower::driftMs(positionMs, targetMs, 10'000), driftMs);
    }

    // With the backend losing 35 ms at each change of rate.
    void step_data()
    {
        QTest::addColumn<qint64>("driftMs");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<qint64>("value");
        QTest::newRow("in step: a start's or a loop's cost, the same on every screen")
            << qint64(-40) << Kind::Nothing << qint64(0);
        QTest::newRow("just in step ahead") << qint64(45) << Kind::Nothing << qint64(0);
        QTest::newRow("100 ms behind: faster until 170 ms are made up")
            << qint64(-100) << Kind::Faster << qint64(3'400);
        QTest::newRow("100 ms ahead: the two changes lose 70, slower for 30 more")
            << qint64(100) << Kind::Slower << qint64(600);
        QTest::newRow("70 ms ahead: the two changes alone would do, nothing worth it")
            << qint64(70) << Kind::Nothing << qint64(0);
        QTest::newRow("60 ms ahead: 10 ms short is not worth a correction")
            << qint64(60) << Kind::Nothing << qint64(0);
        QTest::newRow("400 ms behind still caught up by speed")
            << qint64(-400) << Kind::Faster << qint64(9'400);
        QTest::newRow("a second behind: sought, a flush ahead")
            << qint64(-1'000) << Kind::Seek << qint64(5'035);
        QTest::newRow("far ahead: sought too") << qint64(2'000) << Kind::Seek << qint64(5'035);
    }
    void step()
    {
        QFETCH(qint64, driftMs);
        QFETCH(Kind, kind);
        QFETCH(qint64, value);
        QCOMPARE(VideoTimelineFollower::stepFor(driftMs, 5'000, 10'000, 35), (Step{kind, value}));
    }

    // A screen that joins in the middle of a turn: its video is sought before it plays.
    void aLateJoinerIsSoughtToItsPlaceFirst()
    {
        Rig rig;
        rig.turnBeganAgo(17'000);
        rig.follow();
        QCOMPARE(rig.player.seeks, (QList<qint64>{7'000 + VideoTimelineFollower::kFirstFlushCostMs}));
        QVERIFY(rig.player.rates.isEmpty());
    }

    void aVideoInStepIsLeftAlone()
    {
        Rig rig;
        rig.turnBeganAgo(0);
        rig.player.play();
        rig.follow();
        // The start cost it 18 ms and a loop 24 more: every screen pays that, nothing is done.
        rig.playFor(10'000, [] { return -18; });
        rig.playFor(10'000, [] { return -42; });
        QVERIFY(rig.player.seeks.isEmpty());
        QVERIFY(rig.player.rates.isEmpty());
        QCOMPARE(rig.follower.lastDriftMs(), -42);
    }

    void aVideoBehindIsCaughtUpBySpeedAndTheCostLearnt()
    {
        Rig rig;
        rig.turnBeganAgo(0);
        rig.player.play();
        rig.follow();
        qint64 drift = -100;
        rig.playFor(300, [&] { return drift; });
        QCOMPARE(rig.player.rates, QList<double>{1.05});
        QVERIFY(rig.follower.isCorrecting());
        // Planned at the first reading (200 ms) for 170 ms at 5 %: 3.4 s, then the normal rate again.
        rig.playFor(3'250, [&] { return drift; });
        QCOMPARE(rig.player.rates, QList<double>{1.05});
        rig.playFor(100, [&] { return drift; });
        QCOMPARE(rig.player.rates, (QList<double>{1.05, 1.0}));
        QVERIFY(!rig.follower.isCorrecting());
        // It came out 10 ms behind: each of the two flushes cost 5 ms more than guessed; half of it is
        // taken.
        drift = -10;
        rig.playFor(1'000, [&] { return drift; });
        QCOMPARE(rig.follower.flushCostMs(), VideoTimelineFollower::kFirstFlushCostMs + 2);
        QCOMPARE(rig.player.rates.size(), 2);
    }

    // A playlist of one video: the view stays into the next turn and is given it; a correction under
    // way is not forgotten (the player would keep the other rate for good).
    void aNewTurnForTheSamePlayerKeepsItsCorrection()
    {
        Rig rig;
        rig.turnBeganAgo(0);
        rig.player.play();
        rig.follow();
        rig.playFor(300, [] { return -100; });
        QVERIFY(rig.follower.isCorrecting());
        rig.follow();
        rig.playFor(3'400, [] { return -100; });
        QCOMPARE(rig.player.rates, (QList<double>{1.05, 1.0}));
        QVERIFY(!rig.follower.isCorrecting());
    }

    void stoppingMidCorrectionRestoresTheRate()
    {
        Rig rig;
        rig.turnBeganAgo(0);
        rig.player.play();
        rig.follow();
        rig.playFor(300, [] { return 150; });
        QCOMPARE(rig.player.rates, QList<double>{0.95});
        rig.follower.stop();
        QCOMPARE(rig.player.rates, (QList<double>{0.95, 1.0}));
        QVERIFY(!rig.follower.followed());
    }

    void aPausedVideoIsNotRead()
    {
        Rig rig;
        rig.turnBeganAgo(0);
        rig.follow();
        rig.playFor(2'000, [] { return -300; }); // paused: its position means nothing yet
        QVERIFY(rig.player.rates.isEmpty());
        QVERIFY(rig.player.seeks.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVideoTimelineFollower)
#include "tst_video_timeline_follower.moc"
