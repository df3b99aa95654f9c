#include "LogCapture.h"
#include "foundation/RepeatedLog.h"

#include <QTest>

using namespace Qt::StringLiterals;

// A data folder that cannot be written is asked for at every lookup: its line must not fill the journal.
class TestRepeatedLog : public QObject {
    Q_OBJECT

private slots:
    void aRepeatedMessageIsWrittenOnceThenRemindedAtMostPerInterval()
    {
        LogCapture log;
        RepeatedLog repeated(Log::Level::Error, u"MediaCache V2"_s, 300000);
        // 31 times in 30 s, as the cache's lookups ask.
        for (int second = 0; second <= 30; ++second)
            repeated.write(u"Init error: could not create /data/cache"_s, second * 1000);
        QCOMPARE(log.lines(), QStringList{u"[MediaCache V2] Init error: could not create /data/cache"_s});
        QCOMPARE(log.levels(), QList<Log::Level>{Log::Level::Error});
        QCOMPARE(repeated.suppressed(), 30);

        repeated.write(u"Init error: could not create /data/cache"_s, 299999);
        QCOMPARE(log.lines().size(), 1);
        repeated.write(u"Init error: could not create /data/cache"_s, 300000);
        QCOMPARE(log.lines().size(), 2);
        QCOMPARE(
            log.lines().last(),
            u"[MediaCache V2] Init error: could not create /data/cache (again; 31 more times in the last 300 s)"_s);
        QCOMPARE(repeated.suppressed(), 0);
    }

    void anotherMessageIsNewsAtOnce()
    {
        LogCapture log;
        RepeatedLog repeated(Log::Level::Warning, u"Tag"_s);
        repeated.write(u"a"_s, 0);
        repeated.write(u"a"_s, 10);
        repeated.write(u"b"_s, 20);
        repeated.write(u"a"_s, 30);
        QCOMPARE(log.lines(), (QStringList{u"[Tag] a"_s, u"[Tag] b"_s, u"[Tag] a"_s}));
    }

    void afterTheConditionEndsItsReturnIsWrittenAtOnce()
    {
        LogCapture log;
        RepeatedLog repeated(Log::Level::Error, u"Tag"_s);
        repeated.write(u"a"_s, 0);
        repeated.write(u"a"_s, 1000);
        repeated.reset();
        repeated.write(u"a"_s, 2000);
        QCOMPARE(log.lines(), (QStringList{u"[Tag] a"_s, u"[Tag] a"_s}));
    }
};

QTEST_GUILESS_MAIN(TestRepeatedLog)
#include "tst_repeated_log.moc"
