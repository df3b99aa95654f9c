#include "ModelTestHelpers.h"
#include "model/ModelTypeError.h"
#include "model/ScreenConfig.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

class TestScreenConfig : public QObject {
    Q_OBJECT

private:
    static QByteArray nestedCustomContent(int arrays)
    {
        return R"({"playlist":{"items":[{"custom_content":{"a":)"_ba + QByteArray(arrays, '[') +
               QByteArray(arrays, ']') + "}}]}}";
    }
    static ScreenConfig parse(const QByteArray& text) { return parseScreenConfig(jsonFrom(text), testBase); }

private slots:
    void emptyObjectGivesDefaults();
    void sectionsOfTheWrongKindReadAsEmpty();
    void textMembersTakeTheirTextForm_data();
    void textMembersTakeTheirTextForm();
    void syncIntervalIsClamped_data();
    void syncIntervalIsClamped();
    void integerMembers_data();
    void integerMembers();
    void tickerFontSizeIsAReal();
    void strictMembersRejectTheConfiguration_data();
    void strictMembersRejectTheConfiguration();
    void strictMembersAcceptTheirTypesAndNull_data();
    void strictMembersAcceptTheirTypesAndNull();
    void emergency_data();
    void emergency();
    void emergencyDefaults();
    void liveIndicatorFlagsAreTruthy_data();
    void liveIndicatorFlagsAreTruthy();
    void liveIndicatorFields();
    void optionalMediaUrls_data();
    void optionalMediaUrls();
    void playlistItems();
    void syncGroup_data();
    void syncGroup();
    void realConfiguration();
};

void TestScreenConfig::emptyObjectGivesDefaults()
{
    const ScreenConfig config = parse("{}");
    QCOMPARE(config.revision(), 1);
    QCOMPARE(config.orientation(), u"landscape"_s);
    QCOMPARE(config.backgroundColor(), u"#0f172a"_s);
    QVERIFY(!config.backgroundImageUrl());
    QCOMPARE(config.syncIntervalSeconds(), 5);
    QVERIFY(config.clockEnabled());
    QCOMPARE(config.clockPosition(), u"top_left"_s);
    QCOMPARE(config.clockFormat(), u"24h"_s);
    QCOMPARE(config.clockColor(), u"#ffffff"_s);
    QVERIFY(config.clockShowDate());
    QVERIFY(!config.tickerEnabled());
    QCOMPARE(config.tickerPosition(), u"bottom"_s);
    QCOMPARE(config.tickerText(), QString());
    QCOMPARE(config.tickerBackgroundColor(), u"#b91c1c"_s);
    QCOMPARE(config.tickerTextColor(), u"#ffffff"_s);
    QCOMPARE(config.tickerSpeedSeconds(), 20);
    QCOMPARE(config.tickerDirection(), u"rtl"_s);
    QCOMPARE(config.tickerFontSize(), 22.0);
    QVERIFY(!config.emergencyActive());
    QVERIFY(!config.emergency());
    QVERIFY(!config.playlist());
    QVERIFY(!config.liveIndicator());
}

// Sections of the wrong kind read as empty, member by member as missing.
void TestScreenConfig::sectionsOfTheWrongKindReadAsEmpty()
{
    const ScreenConfig config = parse(
        R"({"screen":[1],"layout":"portrait","clock":null,"ticker":5, "emergency":true,"playlist":[],"sync_group":"x","live_indicator":"yes"})");
    QCOMPARE(config.revision(), 1);
    QCOMPARE(config.orientation(), u"landscape"_s);
    QVERIFY(config.clockEnabled());
    QVERIFY(!config.tickerEnabled());
    QVERIFY(!config.emergencyActive());
    QVERIFY(!config.playlist());
    QVERIFY(!config.liveIndicator());
}

void TestScreenConfig::textMembersTakeTheirTextForm_data()
{
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("tickerText");
    QTest::addColumn<QString>("clockColor");

    QTest::newRow("number becomes its digits")
        << R"({"layout":{"orientation":5},"ticker":{"text":12.5}})"_ba << u"5"_s << u"12.5"_s << u"#ffffff"_s;
    QTest::newRow("boolean becomes true") << R"({"ticker":{"text":true},"clock":{"color":false}})"_ba
                                          << u"landscape"_s << u"true"_s << u"false"_s;
    QTest::newRow("null selects the default")
        << R"({"layout":{"orientation":null},"clock":{"color":null}})"_ba << u"landscape"_s << QString()
        << u"#ffffff"_s;
    QTest::newRow("texts are not trimmed or lowered")
        << R"({"layout":{"orientation":" Portrait "},"ticker":{"text":"  news  "}})"_ba << u" Portrait "_s
        << u"  news  "_s << u"#ffffff"_s;
}

void TestScreenConfig::textMembersTakeTheirTextForm()
{
    QFETCH(QByteArray, configuration);
    QFETCH(QString, orientation);
    QFETCH(QString, tickerText);
    QFETCH(QString, clockColor);

    const ScreenConfig config = parse(configuration);
    QCOMPARE(config.orientation(), orientation);
    QCOMPARE(config.tickerText(), tickerText);
    QCOMPARE(config.clockColor(), clockColor);
}

void TestScreenConfig::syncIntervalIsClamped_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<int>("expected");

    QTest::newRow("text ten clamps to five") << "\"10\""_ba << 5;
    QTest::newRow("number one clamps to three") << "1"_ba << 3;
    QTest::newRow("text that is not a number gives five") << "\"fast\""_ba << 5;
    QTest::newRow("four stays") << "4"_ba << 4;
    QTest::newRow("real truncates before clamping") << "4.9"_ba << 4;
    QTest::newRow("padded text three") << "\" 3 \""_ba << 3;
    QTest::newRow("negative clamps to three") << "-7"_ba << 3;
    QTest::newRow("huge real clamps to five") << "1e300"_ba << 5;
    QTest::newRow("null gives five") << "null"_ba << 5;
    QTest::newRow("boolean gives five") << "true"_ba << 5;
}

void TestScreenConfig::syncIntervalIsClamped()
{
    QFETCH(QByteArray, value);
    QFETCH(int, expected);

    QCOMPARE(parse("{\"layout\":{\"sync_interval_seconds\":" + value + "}}").syncIntervalSeconds(), expected);
}

void TestScreenConfig::integerMembers_data()
{
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<qint64>("revision");
    QTest::addColumn<qint64>("tickerSpeed");

    QTest::newRow("speed 12.9 truncates to 12")
        << R"({"ticker":{"speed_seconds":12.9}})"_ba << qint64(1) << qint64(12);
    QTest::newRow("speed as text 15") << R"({"ticker":{"speed_seconds":"15"}})"_ba << qint64(1) << qint64(15);
    QTest::newRow("speed as text 12.9 gives the default")
        << R"({"ticker":{"speed_seconds":"12.9"}})"_ba << qint64(1) << qint64(20);
    QTest::newRow("revision as text") << R"({"screen":{"revision":" 48 "}})"_ba << qint64(48) << qint64(20);
    QTest::newRow("revision as real") << R"({"screen":{"revision":48.99}})"_ba << qint64(48) << qint64(20);
    QTest::newRow("revision as boolean gives one")
        << R"({"screen":{"revision":true}})"_ba << qint64(1) << qint64(20);
}

void TestScreenConfig::integerMembers()
{
    QFETCH(QByteArray, configuration);
    QFETCH(qint64, revision);
    QFETCH(qint64, tickerSpeed);

    const ScreenConfig config = parse(configuration);
    QCOMPARE(config.revision(), revision);
    QCOMPARE(config.tickerSpeedSeconds(), tickerSpeed);
}

void TestScreenConfig::tickerFontSizeIsAReal()
{
    QCOMPARE(parse(R"({"ticker":{"font_size":30}})").tickerFontSize(), 30.0);
    QCOMPARE(parse(R"({"ticker":{"font_size":18.5}})").tickerFontSize(), 18.5);
    QCOMPARE(parse(R"({"ticker":{"font_size":null}})").tickerFontSize(), 22.0);
}

void TestScreenConfig::strictMembersRejectTheConfiguration_data()
{
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<QString>("memberPath");

    QTest::newRow("clock enabled as text") << R"({"clock":{"enabled":"true"}})"_ba << u"clock.enabled"_s;
    QTest::newRow("clock enabled as number") << R"({"clock":{"enabled":1}})"_ba << u"clock.enabled"_s;
    QTest::newRow("clock show_date as text") << R"({"clock":{"show_date":"yes"}})"_ba << u"clock.show_date"_s;
    QTest::newRow("ticker enabled as number") << R"({"ticker":{"enabled":0}})"_ba << u"ticker.enabled"_s;
    QTest::newRow("ticker font_size as text")
        << R"({"ticker":{"font_size":"22"}})"_ba << u"ticker.font_size"_s;
    QTest::newRow("emergency is_active as text true")
        << R"({"emergency":{"is_active":"true"}})"_ba << u"emergency.is_active"_s;
    QTest::newRow("sound_alarm as text while active")
        << R"({"emergency":{"is_active":true,"sound_alarm":"no"}})"_ba << u"emergency.sound_alarm"_s;
    QTest::newRow("playlist loop as text") << R"({"playlist":{"loop":"true"}})"_ba << u"playlist.loop"_s;
    QTest::newRow("playlist items as object")
        << R"({"playlist":{"items":{"0":{}}}})"_ba << u"playlist.items"_s;
    QTest::newRow("playlist items as text") << R"({"playlist":{"items":"none"}})"_ba << u"playlist.items"_s;
    QTest::newRow("sync group is_synchronized as number")
        << R"({"sync_group":{"is_synchronized":1}})"_ba << u"sync_group.is_synchronized"_s;
    QTest::newRow("configuration that is not an object") << R"([{"screen":{}}])"_ba << u"configuration"_s;
    // Arrays inside the custom content of an item; the item's custom content itself is level 5.
    QTest::newRow("custom content one level too deep") << nestedCustomContent(60) << u"configuration"_s;
    QTest::newRow("custom content nested 100000 deep") << nestedCustomContent(100000) << u"configuration"_s;
}

void TestScreenConfig::strictMembersRejectTheConfiguration()
{
    QFETCH(QByteArray, configuration);
    QFETCH(QString, memberPath);

    try {
        (void)parse(configuration);
        QFAIL("the configuration was accepted");
    } catch (const ModelTypeError& error) {
        QCOMPARE(error.memberPath(), memberPath);
    }
}

void TestScreenConfig::strictMembersAcceptTheirTypesAndNull_data()
{
    QTest::addColumn<QByteArray>("configuration");

    QTest::newRow("sound_alarm of an inactive alert is not read")
        << R"({"emergency":{"is_active":false,"sound_alarm":"no"}})"_ba;
    QTest::newRow("null strict members")
        << R"({"clock":{"enabled":null,"show_date":null}, "ticker":{"enabled":null,"font_size":null},"emergency":{"is_active":null}, "playlist":{"loop":null,"items":null},"sync_group":{"is_synchronized":null}})"_ba;
    QTest::newRow("booleans and numbers")
        << R"({"clock":{"enabled":false,"show_date":true}, "ticker":{"enabled":true,"font_size":20},"playlist":{"loop":false,"items":[]}, "sync_group":{"is_synchronized":true,"id":"x","screens_count":"many"}})"_ba;
    QTest::newRow("sync group of the wrong kind") << R"({"sync_group":[true]})"_ba;
    QTest::newRow("custom content nested to the limit") << nestedCustomContent(59);
}

void TestScreenConfig::strictMembersAcceptTheirTypesAndNull()
{
    QFETCH(QByteArray, configuration);

    try {
        (void)parse(configuration);
    } catch (const ModelTypeError& error) {
        QFAIL(error.what());
    }
}

void TestScreenConfig::emergency_data()
{
    QTest::addColumn<QByteArray>("emergency");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("hasAlert");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("severity");
    QTest::addColumn<bool>("soundAlarm");

    QTest::newRow("inactive yields no alert whatever it says")
        << R"({"is_active":false,"title":"Fire","severity":"high","display_mode":"banner"})"_ba << false
        << false << QString() << QString() << false;
    QTest::newRow("missing is_active yields no alert")
        << R"({"title":"Fire"})"_ba << false << false << QString() << QString() << false;
    QTest::newRow("only is_active true gives all defaults")
        << R"({"is_active":true})"_ba << true << true << u"حالة طوارئ قصوى"_s << u"critical"_s << true;
    QTest::newRow("fields are read as text")
        << R"({"is_active":true,"title":"Fire drill","severity":"warning","sound_alarm":false,"alert_id":"9"})"_ba
        << true << true << u"Fire drill"_s << u"warning"_s << false;
    QTest::newRow("number title in its text form")
        << R"({"is_active":true,"title":112})"_ba << true << true << u"112"_s << u"critical"_s << true;
}

void TestScreenConfig::emergency()
{
    QFETCH(QByteArray, emergency);
    QFETCH(bool, active);
    QFETCH(bool, hasAlert);
    QFETCH(QString, title);
    QFETCH(QString, severity);
    QFETCH(bool, soundAlarm);

    const ScreenConfig config = parse("{\"emergency\":" + emergency + "}");
    QCOMPARE(config.emergencyActive(), active);
    QCOMPARE(config.emergency().has_value(), hasAlert);
    if (hasAlert) {
        QCOMPARE(config.emergency()->title(), title);
        QCOMPARE(config.emergency()->severity(), severity);
        QCOMPARE(config.emergency()->soundAlarm(), soundAlarm);
    }
}

void TestScreenConfig::emergencyDefaults()
{
    const EmergencyAlert alert = *parse(R"({"emergency":{"is_active":true}})").emergency();
    QCOMPARE(alert.message(), QString());
    QCOMPARE(alert.alertType(), u"general"_s);
    QCOMPARE(alert.displayMode(), u"fullscreen"_s);
}

void TestScreenConfig::liveIndicatorFlagsAreTruthy_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");

    QTest::newRow("text yes") << "\"yes\""_ba << true;
    QTest::newRow("number one") << "1"_ba << true;
    QTest::newRow("text TRUE padded") << "\" TRUE \""_ba << true;
    QTest::newRow("true") << "true"_ba << true;
    QTest::newRow("text no") << "\"no\""_ba << false;
    QTest::newRow("text enabled") << "\"enabled\""_ba << false;
    QTest::newRow("number two") << "2"_ba << false;
    QTest::newRow("null") << "null"_ba << false;
}

void TestScreenConfig::liveIndicatorFlagsAreTruthy()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);

    const ScreenConfig config =
        parse("{\"live_indicator\":{\"enabled\":" + value + ",\"is_live\":" + value + "}}");
    QVERIFY(config.liveIndicator());
    QCOMPARE(config.liveIndicator()->enabled(), expected);
    QCOMPARE(config.liveIndicator()->isLive(), expected);
}

void TestScreenConfig::liveIndicatorFields()
{
    const LiveIndicator defaults = *parse(R"({"live_indicator":{}})").liveIndicator();
    QCOMPARE(defaults.position(), u"top_right"_s);
    QCOMPARE(defaults.title(), QString());
    QVERIFY(!defaults.streamUrl());
    QCOMPARE(defaults.streamType(), u"hls"_s);

    const LiveIndicator live =
        *parse(R"({"live_indicator":{"stream_url":" /live/a.m3u8 ","stream_type":"YouTube"}})")
             .liveIndicator();
    QCOMPARE(live.streamUrl(), std::optional(u"https://signage.test:8443/live/a.m3u8"_s));
    QCOMPARE(live.streamType(), u"youtube"_s);
}

// background_image_url and stream_url share the rule.
void TestScreenConfig::optionalMediaUrls_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected"); // empty: none

    QTest::newRow("text NULL yields none") << "\"NULL\""_ba << QString();
    QTest::newRow("text Null yields none") << "\"Null\""_ba << QString();
    QTest::newRow("padded null yields none") << "\" null \""_ba << QString();
    QTest::newRow("blank yields none") << "\"   \""_ba << QString();
    QTest::newRow("JSON null yields none") << "null"_ba << QString();
    QTest::newRow("slash path follows the server base")
        << "\"/media/bg.jpg\""_ba << u"https://signage.test:8443/media/bg.jpg"_s;
    QTest::newRow("development host is rebased")
        << "\"http://localhost:8000/media/bg.jpg\""_ba << u"https://signage.test:8443/media/bg.jpg"_s;
    QTest::newRow("foreign URL kept")
        << "\"https://cdn.example.com/bg.jpg\""_ba << u"https://cdn.example.com/bg.jpg"_s;
}

void TestScreenConfig::optionalMediaUrls()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);

    const std::optional<QString> want = expected.isEmpty() ? std::nullopt : std::optional(expected);
    const ScreenConfig config = parse("{\"layout\":{\"background_image_url\":" + value +
                                      "},\"live_indicator\":{\"stream_url\":" + value + "}}");
    QCOMPARE(config.backgroundImageUrl(), want);
    QCOMPARE(config.liveIndicator()->streamUrl(), want);
}

void TestScreenConfig::playlistItems()
{
    const ScreenConfig config =
        parse(R"({"playlist":{"id":"7","items":[{"id":1},"text",3,null,[{"id":2}],{"id":4}]}})");
    QVERIFY(config.playlist());
    QCOMPARE(config.playlist()->id(), 7);
    QCOMPARE(config.playlist()->items().size(), 2);
    QCOMPARE(config.playlist()->items().at(0).id(), 1);
    QCOMPARE(config.playlist()->items().at(1).id(), 4);

    const ScreenConfig withoutItems = parse(R"({"playlist":{"name":"empty"}})");
    QVERIFY(withoutItems.playlist());
    QCOMPARE(withoutItems.playlist()->id(), 0);
    QVERIFY(withoutItems.playlist()->items().isEmpty());
}

void TestScreenConfig::syncGroup_data()
{
    QTest::addColumn<QByteArray>("configuration");
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("synchronized");
    QTest::addColumn<qint64>("referenceMs");
    QTest::addColumn<bool>("playsTimeline");

    QTest::newRow("no group") << R"({})"_ba << false << false << qint64(0) << false;
    QTest::newRow("a group of the wrong kind")
        << R"({"sync_group":[true]})"_ba << false << false << qint64(0) << false;
    QTest::newRow("synchronised with a reference")
        << R"({"sync_group":{"is_synchronized":true,"sync_reference_timestamp":1718000000000}})"_ba << true
        << true << qint64(1'718'000'000'000) << true;
    QTest::newRow("the reference as text")
        << R"({"sync_group":{"is_synchronized":true,"sync_reference_timestamp":"1718000000000"}})"_ba << true
        << true << qint64(1'718'000'000'000) << true;
    QTest::newRow("synchronised without a reference")
        << R"({"sync_group":{"is_synchronized":true}})"_ba << true << true << qint64(0) << false;
    QTest::newRow("a reference, not synchronised")
        << R"({"sync_group":{"is_synchronized":false,"sync_reference_timestamp":1718000000000}})"_ba << true
        << false << qint64(1'718'000'000'000) << false;
    QTest::newRow("a reference that is not a number")
        << R"({"sync_group":{"is_synchronized":true,"sync_reference_timestamp":"soon"}})"_ba << true << true
        << qint64(0) << false;
}

void TestScreenConfig::syncGroup()
{
    QFETCH(QByteArray, configuration);
    QFETCH(bool, present);
    QFETCH(bool, synchronized);
    QFETCH(qint64, referenceMs);
    QFETCH(bool, playsTimeline);
    const ScreenConfig config = parse(configuration);
    QCOMPARE(config.syncGroup().has_value(), present);
    if (!present)
        return;
    QCOMPARE(config.syncGroup()->isSynchronized(), synchronized);
    QCOMPARE(config.syncGroup()->referenceTimestampMs(), referenceMs);
    QCOMPARE(config.syncGroup()->playsTimeline(), playsTimeline);
}

void TestScreenConfig::realConfiguration()
{
    QFile file(QStringLiteral(VELQUOR_MODEL_DATA_DIR "/screen_configuration.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ScreenConfig config = parse(file.readAll());

    QCOMPARE(config.revision(), 48);
    QCOMPARE(config.orientation(), u"portrait"_s);
    QCOMPARE(config.backgroundImageUrl(),
             std::optional(u"https://signage.test:8443/storage/backgrounds/lobby.jpg"_s));
    QCOMPARE(config.syncIntervalSeconds(), 4);
    QCOMPARE(config.clockFormat(), u"12h"_s);
    QVERIFY(!config.clockShowDate());
    QVERIFY(config.tickerEnabled());
    QCOMPARE(config.tickerFontSize(), 26.0);
    QVERIFY(config.tickerText().startsWith(u"أهلاً"));
    QVERIFY(!config.emergency());
    QVERIFY(config.liveIndicator()->enabled());
    QVERIFY(config.liveIndicator()->isLive());
    QCOMPARE(config.liveIndicator()->streamType(), u"hls"_s);

    const QList<PlaylistItem>& items = config.playlist()->items();
    QStringList kinds;
    for (const PlaylistItem& item : items) {
        kinds << itemKind(item);
    }
    QCOMPARE(kinds,
             (QStringList{u"image"_s, u"video"_s, u"text"_s, u"web"_s, u"web"_s, u"split"_s, u"image"_s}));
    QCOMPARE(items.at(0).url(), std::optional(u"https://signage.test:8443/media/posters/hours.png"_s));
    QCOMPARE(items.at(1).url(), std::optional(u"https://signage.test:8443/media/videos/brand%20film.mp4"_s));
    QCOMPARE(items.at(6).durationSeconds(), 15);
    QCOMPARE(items.at(6).type(), u"image"_s);

    const SyncGroup& group = *config.syncGroup();
    QCOMPARE(group.id(), 3);
    QCOMPARE(group.name(), u"Lobby wall"_s);
    QVERIFY(group.isSynchronized());
    QCOMPARE(group.syncMode(), u"leader"_s);
    QCOMPARE(group.referenceTimestampMs(), 1'718'000'000'000);
    QCOMPARE(group.serverTimestampMs(), 1'718'000'004'321);
    QCOMPARE(group.screensCount(), 3);
    QVERIFY(group.playsTimeline());
}

QTEST_GUILESS_MAIN(TestScreenConfig)
#include "tst_screen_config.moc"
