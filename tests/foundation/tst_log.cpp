#include "LogCapture.h"
#include "foundation/Log.h"
#include "foundation/QtMessageLevels.h"
#include "foundation/UrlForLog.h"

#include <QLoggingCategory>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Log::Level)

class TestLog : public QObject {
    Q_OBJECT

private slots:
    void linesShowAddressesWithoutCredentialsOrQuery_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain address unchanged")
            << u"Starting download: http://127.0.0.1:8080/media/a b.mp4"_s
            << u"[Tag] Starting download: http://127.0.0.1:8080/media/a b.mp4"_s;
        QTest::newRow("user and password go")
            << u"Starting download: https://ann:s3cret@cdn.test/media/a.mp4"_s
            << u"[Tag] Starting download: https://cdn.test/media/a.mp4"_s;
        QTest::newRow("signed query goes")
            << u"Cache miss. Streaming via network temporarily: https://cdn.test/v.mp4?X-Amz-Signature=abc&e=9"_s
            << u"[Tag] Cache miss. Streaming via network temporarily: https://cdn.test/v.mp4"_s;
        QTest::newRow("fragment goes") << u"Error loading image (https://cdn.test/p.png#k=1): 404"_s
                                       << u"[Tag] Error loading image (https://cdn.test/p.png): 404"_s;
        QTest::newRow("sentence punctuation after the address stays")
            << u"Download failed for https://u:p@cdn.test/a.mp4?sig=1: HTTP status 404"_s
            << u"[Tag] Download failed for https://cdn.test/a.mp4: HTTP status 404"_s;
        QTest::newRow("every address of the line") << u"from http://a.test/x?t=1 to http://b:c@b.test/y"_s
                                                   << u"[Tag] from http://a.test/x to http://b.test/y"_s;
        QTest::newRow("a file path is no address")
            << u"Playing video locally from cache: /data/media_1.mp4"_s
            << u"[Tag] Playing video locally from cache: /data/media_1.mp4"_s;
    }

    void linesShowAddressesWithoutCredentialsOrQuery()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        LogCapture log;
        Log::write(u"Tag", message);
        QCOMPARE(log.lines(), QStringList{expected});
    }

    void secretsAreMaskedWhereverTheyStand()
    {
        LogCapture log;
        Log::addSecret(u"device-token-123456"_s);
        Log::addSecret(u"4639"_s);
        Log::write(u"Tag",
                   u"Bearer device-token-123456 sent to http://h.test:8080/a?token=device-token-123456"_s);
        Log::write(u"Tag", u"PIN 4639 accepted; port 46390 kept"_s);
        Log::forgetSecret(u"device-token-123456"_s);
        Log::forgetSecret(u"4639"_s);
        QCOMPARE(log.lines(), (QStringList{u"[Tag] Bearer *** sent to http://h.test:8080/a"_s,
                                           u"[Tag] PIN *** accepted; port 46390 kept"_s}));
    }

    void levelsReachTheJournalAsItsPriorities_data()
    {
        QTest::addColumn<Log::Level>("level");
        QTest::addColumn<QByteArray>("journal");
        QTest::newRow("error is 3") << Log::Level::Error << QByteArray("<3>[Tag] a\n");
        QTest::newRow("warning is 4") << Log::Level::Warning << QByteArray("<4>[Tag] a\n");
        QTest::newRow("info is 6") << Log::Level::Info << QByteArray("<6>[Tag] a\n");
        QTest::newRow("debug is 7") << Log::Level::Debug << QByteArray("<7>[Tag] a\n");
    }

    void levelsReachTheJournalAsItsPriorities()
    {
        QFETCH(Log::Level, level);
        QFETCH(QByteArray, journal);
        QCOMPARE(Log::streamText(level, u"[Tag] a"_s, true), journal);
        // A terminal reads the line as it always did.
        QCOMPARE(Log::streamText(level, u"[Tag] a"_s, false), QByteArray("[Tag] a\n"));
    }

    void everyLineOfAMessageKeepsItsPriorityInTheJournal()
    {
        QCOMPARE(Log::streamText(Log::Level::Error, u"[UiError] first\n  at second"_s, true),
                 QByteArray("<3>[UiError] first\n<3>  at second\n"));
    }

    void eachCallWritesItsLevel()
    {
        LogCapture log;
        Log::error(u"Tag", u"e"_s);
        Log::warning(u"Tag", u"w"_s);
        Log::write(u"Tag", u"i"_s);
        QCOMPARE(log.lines(), (QStringList{u"[Tag] e"_s, u"[Tag] w"_s, u"[Tag] i"_s}));
        QCOMPARE(log.levels(), (QList<Log::Level>{Log::Level::Error, Log::Level::Warning, Log::Level::Info}));
    }

    void tagsAreCategoriesTheUsualRulesSwitch_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QStringList>("expected");
        const QString tag = u"MediaCache V2"_s;
        QTest::newRow("debug is off by default")
            << QString() << QStringList{u"[MediaCache V2] info"_s, u"[MediaCache V2] warning"_s};
        QTest::newRow("a rule switches debug on for the tag")
            << u"velquor.MediaCache-V2.debug=true"_s
            << QStringList{u"[MediaCache V2] debug"_s, u"[MediaCache V2] info"_s,
                           u"[MediaCache V2] warning"_s};
        QTest::newRow("a wildcard switches every component")
            << u"velquor.*.debug=true"_s
            << QStringList{u"[MediaCache V2] debug"_s, u"[MediaCache V2] info"_s,
                           u"[MediaCache V2] warning"_s};
        QTest::newRow("another tag's rule leaves it alone")
            << u"velquor.Pairing.debug=true"_s
            << QStringList{u"[MediaCache V2] info"_s, u"[MediaCache V2] warning"_s};
        QTest::newRow("a noisy component's info can be switched off")
            << u"velquor.MediaCache-V2.info=false"_s << QStringList{u"[MediaCache V2] warning"_s};
    }

    void tagsAreCategoriesTheUsualRulesSwitch()
    {
        QFETCH(QString, rules);
        QFETCH(QStringList, expected);
        QLoggingCategory::setFilterRules(rules);
        LogCapture log;
        Log::debug(u"MediaCache V2", u"debug"_s);
        Log::write(u"MediaCache V2", u"info"_s);
        Log::warning(u"MediaCache V2", u"warning"_s);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(log.lines(), expected);
        QCOMPARE(Log::categoryName(u"MediaCache V2"), QByteArray("velquor.MediaCache-V2"));
    }

    void qtMessagesKeepTheirLevelButForKnownNoise_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<QString>("message");
        QTest::addColumn<Log::Level>("level");
        QTest::newRow("a warning stays a warning")
            << int(QtWarningMsg) << QByteArray("qt.multimedia.player")
            << u"Warning: \"Resource not found.\""_s << Log::Level::Warning;
        QTest::newRow("critical is an error")
            << int(QtCriticalMsg) << QByteArray("default") << u"x"_s << Log::Level::Error;
        QTest::newRow("qDebug is debug")
            << int(QtDebugMsg) << QByteArray("default") << u"x"_s << Log::Level::Debug;
        QTest::newRow("the web engine's settings dump is debug")
            << int(QtInfoMsg) << QByteArray("qt.webenginecontext") << u"\n\nGL Type: disabled\n"_s
            << Log::Level::Debug;
        QTest::newRow("the web engine's value type notes are debug")
            << int(QtWarningMsg) << QByteArray("default")
            << u"QWebEngineLoadingInfo is neither a QObject, nor default- and copy-constructible. You should "
               u"not use it as a QML type."_s
            << Log::Level::Debug;
    }

    void qtMessagesKeepTheirLevelButForKnownNoise()
    {
        QFETCH(int, type);
        QFETCH(QByteArray, category);
        QFETCH(QString, message);
        QFETCH(Log::Level, level);
        QCOMPARE(QtMessageLevels::levelOf(QtMsgType(type), category.constData(), message), level);
    }

    void aQtLineMovedToDebugFollowsItsOwnCategorysRule()
    {
        LogCapture log;
        Log::fromCategory(Log::Level::Debug, "qt.webenginecontext", u"Qt qt.webenginecontext", u"GL Type"_s);
        QVERIFY(log.lines().isEmpty());
        QLoggingCategory::setFilterRules(u"qt.webenginecontext.debug=true"_s);
        Log::fromCategory(Log::Level::Debug, "qt.webenginecontext", u"Qt qt.webenginecontext", u"GL Type"_s);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(log.lines(), QStringList{u"[Qt qt.webenginecontext] GL Type"_s});
    }

    void urlForLogLeavesNonAddressesAlone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("path") << u"/var/cache/a.png"_s;
        QTest::newRow("relative with query") << u"media/a.png?v=2"_s;
    }

    void urlForLogLeavesNonAddressesAlone()
    {
        QFETCH(QString, text);
        QCOMPARE(urlForLog(text), text);
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "tst_log.moc"
