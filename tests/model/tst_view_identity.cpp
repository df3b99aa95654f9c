/*
 * Checks the text keys that identify views, and the rule that decides whether a live stream is
 * shown as web content or video. Item rows go from JSON through parsePlaylistItem to itemViewKey,
 * while the zone, live and image keys are built from values given directly. Stream rows pass
 * through the whole screen configuration parser before isLiveStreamWeb is asked.
 */
#include "ModelTestHelpers.h"
#include "model/ScreenConfig.h"
#include "model/ViewIdentity.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestViewIdentity : public QObject {
    Q_OBJECT

private:
    static PlaylistItem item(const QByteArray& text) { return parsePlaylistItem(jsonFrom(text), testBase); }

private slots:
    void itemKeys_data();
    void itemKeys();
    void otherKeys();
    void liveStreamKind_data();
    void liveStreamKind();
};

void TestViewIdentity::itemKeys_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("key");

    QTest::newRow("text item") << R"({"id":3,"type":"notice"})"_ba << u"text_3"_s;
    QTest::newRow("web item") << R"({"id":4,"type":"website"})"_ba << u"web_4"_s;
    // Pictures and videos share the media_ prefix, so the key alone does not tell them apart.
    QTest::newRow("image item") << R"({"id":5,"url":"/a.png"})"_ba << u"media_5"_s;
    QTest::newRow("video item") << R"({"id":-6,"url":"/a.mp4"})"_ba << u"media_-6"_s;
    // The content is part of the key, so an edit to it changes the key even when the id stays 7.
    // Member order counts too: zones stays before layout, as in the input.
    QTest::newRow("split item carries its custom content in stored order")
        << R"({"id":7,"type":"split","custom_content":{"zones":[{"id":1,"w":0.5}],"layout":"two_rows"}})"_ba
        << uR"(split_7_{"zones":[{"id":1,"w":0.5}],"layout":"two_rows"})"_s;
    // Absent content is written as the word null, so the key keeps its three parts.
    QTest::newRow("split item without custom content")
        << R"({"id":8,"type":"multi_video"})"_ba << u"split_8_null"_s;
    QTest::newRow("split item keeps non-ASCII text")
        << R"({"id":9,"type":"split","custom_content":{"title":"قائمة"}})"_ba
        << uR"(split_9_{"title":"قائمة"})"_s;
}

void TestViewIdentity::itemKeys()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, key);

    // The class name is needed because the fetched local variable item hides the helper function.
    QCOMPARE(itemViewKey(TestViewIdentity::item(item)), key);
}

void TestViewIdentity::otherKeys()
{
    const ZoneItem zone(12, u"Menu"_s, u"https://h.test/menu"_s, QString(), u"web"_s, nullptr);
    // The slot and web keys contain the address and change with it; the text key below depends on
    // the id but not on the address.
    QCOMPARE(zoneSlotKey(zone), u"zone_12_web_https://h.test/menu"_s);
    QCOMPARE(zoneTextKey(zone), u"zone_text_12"_s);
    QCOMPARE(zoneWebKey(zone), u"zone_web_12_https://h.test/menu"_s);
    QCOMPARE(liveVideoKey(u"https://h.test/live.m3u8"_s), u"live_video_https://h.test/live.m3u8"_s);
    QCOMPARE(liveWebKey(u"https://youtu.be/x"_s), u"live_web_https://youtu.be/x"_s);
    QCOMPARE(networkImageKey(u"https://h.test/a.jpg"_s, 2), u"img_https://h.test/a.jpg_2"_s);
}

void TestViewIdentity::liveStreamKind_data()
{
    QTest::addColumn<QByteArray>("live");
    QTest::addColumn<bool>("web");

    QTest::newRow("hls plays as video") << R"({"stream_url":"/live/a.m3u8"})"_ba << false;
    QTest::newRow("web type") << R"({"stream_type":"Web","stream_url":"https://h.test/live"})"_ba << true;
    QTest::newRow("youtube type") << R"({"stream_type":"youtube"})"_ba << true;
    QTest::newRow("iframe type") << R"({"stream_type":"IFRAME"})"_ba << true;
    // The address decides here, although the declared type is hls.
    QTest::newRow("youtube address with hls type")
        << R"({"stream_type":"hls","stream_url":"https://www.youtube.com/live/x"})"_ba << true;
    QTest::newRow("short-link address") << R"({"stream_url":"https://youtu.be/x"})"_ba << true;
    QTest::newRow("mp4 type") << R"({"stream_type":"mp4","stream_url":"https://h.test/a.mp4"})"_ba << false;
}

void TestViewIdentity::liveStreamKind()
{
    QFETCH(QByteArray, live);
    QFETCH(bool, web);

    // The row becomes the live_indicator object of an otherwise empty configuration. It must parse
    // to an indicator, because the result is dereferenced below without a check.
    const ScreenConfig config = parseScreenConfig(jsonFrom("{\"live_indicator\":" + live + "}"), testBase);
    QCOMPARE(isLiveStreamWeb(*config.liveIndicator()), web);
}

QTEST_GUILESS_MAIN(TestViewIdentity)
#include "tst_view_identity.moc"
