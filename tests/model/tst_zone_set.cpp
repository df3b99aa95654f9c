/*
 * Checks how a split layout and its zones are read from JSON, how a zone is classified and when
 * its thumbnail can be used. The zone set rows go through both parsers: parseZoneSet throws
 * ModelTypeError for a zone list of the wrong kind, while parseZoneSetOrEmpty keeps the layout and
 * returns no zones. Other rows parse single zones and compare their kind with that of a playlist
 * item made from the same JSON.
 */
#include "ModelTestHelpers.h"
#include "model/ModelTypeError.h"
#include "model/ZoneSet.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestZoneSet : public QObject {
    Q_OBJECT

private:
    static ZoneItem zone(const QByteArray& text) { return parseZoneItem(jsonFrom(text), testBase); }

    // Joins the ids in stored order, so one comparison covers the number of zones, their identity
    // and their order. No zones gives empty text, which equals the QString() in the rows.
    static QString zoneIds(const ZoneSet& set)
    {
        QStringList ids;
        for (const ZoneItem& item : set.zones()) {
            ids << QString::number(item.id());
        }
        return ids.join(u',');
    }

private slots:
    void zoneSet_data();
    void zoneSet();
    void zoneListOfTheWrongKind_data();
    void zoneListOfTheWrongKind();
    void zoneFields();
    void zoneKinds_data();
    void zoneKinds();
    void itemAndZoneRulesDiffer_data();
    void itemAndZoneRulesDiffer();
    void thumbnails_data();
    void thumbnails();
};

void TestZoneSet::zoneSet_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("zoneIds");

    // Both places name a layout, and the one in custom_content wins over the item's two_rows.
    QTest::newRow("layout and zones from custom content")
        << R"({"layout":"two_rows","custom_content":{"layout":"split_4_grid","zones":[{"id":1},{"id":2}]}})"_ba
        << u"split_4_grid"_s << u"1,2"_s;
    QTest::newRow("layout from the item when custom has none")
        << R"({"layout":"two_rows","custom_content":{"zones":[]}})"_ba << u"two_rows"_s << QString();
    QTest::newRow("default layout") << R"({})"_ba << u"split_2_vertical"_s << QString();
    QTest::newRow("layout in its text form")
        << R"({"custom_content":{"layout":4}})"_ba << u"4"_s << QString();
    // A null list counts as missing, so the search moves on to videos.
    QTest::newRow("videos when zones is null")
        << R"({"custom_content":{"zones":null,"videos":[{"id":3}]}})"_ba << u"split_2_vertical"_s << u"3"_s;
    // The order of the search decides, not the order in the JSON: items is taken although slots is
    // written first. The lists are not merged, so 5 does not appear.
    QTest::newRow("items then slots in custom content")
        << R"({"custom_content":{"slots":[{"id":5}],"items":[{"id":4}]}})"_ba << u"split_2_vertical"_s
        << u"4"_s;
    // An empty list is still a list and ends the search, so zone 9 of the item is not used.
    QTest::newRow("empty custom list wins over the item's own")
        << R"({"zones":[{"id":9}],"custom_content":{"slots":[]}})"_ba << u"split_2_vertical"_s << QString();
    QTest::newRow("item's own zones when custom content has none")
        << R"({"zones":[{"id":9}],"custom_content":{"title":"x"}})"_ba << u"split_2_vertical"_s << u"9"_s;
    QTest::newRow("item's own slots last")
        << R"({"slots":[{"id":8}],"items":null})"_ba << u"split_2_vertical"_s << u"8"_s;
    // Text, numbers, null and nested lists are dropped without an error, leaving 1 and 6 in their
    // order.
    QTest::newRow("elements that are not objects are skipped")
        << R"({"custom_content":{"zones":[{"id":1},"x",2,null,[],{"id":6}]}})"_ba << u"split_2_vertical"_s
        << u"1,6"_s;
    // A source that is a list gives the defaults and raises no error, even with a zones member
    // inside its first element.
    QTest::newRow("source that is not an object")
        << R"([{"zones":[{"id":1}]}])"_ba << u"split_2_vertical"_s << QString();
}

void TestZoneSet::zoneSet()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, layout);
    QFETCH(QString, zoneIds);

    const ZoneSet set = parseZoneSet(jsonFrom(item), testBase);
    QCOMPARE(set.layout(), layout);
    QCOMPARE(TestZoneSet::zoneIds(set), zoneIds);
    // For well-formed input the variant that does not throw must find the same zones.
    QCOMPARE(TestZoneSet::zoneIds(parseZoneSetOrEmpty(jsonFrom(item), testBase)), zoneIds);
}

// A zone list of the wrong kind cannot be laid out: the prefetch skips the item (it catches the
// error), the split view shows its layout without zones.
void TestZoneSet::zoneListOfTheWrongKind_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("memberPath");

    QTest::newRow("zones as object") << R"({"custom_content":{"layout":"two_rows","zones":{"id":1}}})"_ba
                                     << u"custom_content.zones"_s;
    QTest::newRow("slots as text") << R"({"custom_content":{"layout":"two_rows","slots":"abc"}})"_ba
                                   << u"custom_content.slots"_s;
    // The null in custom_content is passed over, so the search reaches the item's own 5, and the
    // path has no custom_content prefix.
    QTest::newRow("item's own zones as number")
        << R"({"zones":5,"custom_content":{"layout":"two_rows","zones":null}})"_ba << u"zones"_s;
    // A list of the wrong kind ends the search just as an empty one does: the valid zone 1 is not
    // used as a substitute.
    QTest::newRow("wrong custom list hides a good own list")
        << R"({"zones":[{"id":1}],"custom_content":{"layout":"two_rows","videos":true}})"_ba
        << u"custom_content.videos"_s;
}

void TestZoneSet::zoneListOfTheWrongKind()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, memberPath);

    try {
        (void)parseZoneSet(jsonFrom(item), testBase);
        // Reached when nothing was thrown; without it a parser that accepted the wrong kind would
        // go unnoticed here.
        QFAIL("the zone set was built");
    } catch (const ModelTypeError& error) {
        QCOMPARE(error.memberPath(), memberPath);
    }
    const ZoneSet contained = parseZoneSetOrEmpty(jsonFrom(item), testBase);
    // Each row sets two_rows, which differs from the default split_2_vertical, so this shows that
    // the layout was read and not replaced by the default.
    QCOMPARE(contained.layout(), u"two_rows"_s);
    QVERIFY(contained.zones().isEmpty());
}

void TestZoneSet::zoneFields()
{
    // Covers several conversions at once: the id arrives as text, title wins over name, the type
    // is lowered, the localhost address is moved to the test root, and the blanks around the
    // thumbnail path are removed before it is resolved.
    const ZoneItem full = zone(
        R"({"id":"4","title":"Promo","name":"ignored","type":"Video", "media":{"file_url":"http://localhost/media/p.mp4","thumbnail_url":" /media/thumbs/p.jpg "}, "custom_content":{"body":"x"}})");
    QCOMPARE(full.id(), 4);
    QCOMPARE(full.title(), u"Promo"_s);
    QCOMPARE(full.type(), u"video"_s);
    QCOMPARE(full.url(), testRoot + u"/media/p.mp4"_s);
    QCOMPARE(full.thumbnailUrl(), testRoot + u"/media/thumbs/p.jpg"_s);
    QVERIFY(full.customContent());

    // A null title gives way to name. The thumbnail acts differently: the word NULL yields an
    // empty address, and the usable one under media is not taken instead.
    const ZoneItem named =
        zone(R"({"title":null,"name":"Menu","thumbnail_url":"NULL", "media":{"thumbnail_url":"/t.jpg"}})");
    QCOMPARE(named.title(), u"Menu"_s);
    QCOMPARE(named.thumbnailUrl(), QString());
    QCOMPARE(named.url(), QString());

    // An empty object is still a valid zone, with id 0 and the type video.
    const ZoneItem bare = zone("{}");
    QCOMPARE(bare.id(), 0);
    QCOMPARE(bare.title(), QString());
    QCOMPARE(bare.type(), u"video"_s);
    QVERIFY(!bare.customContent());
}

void TestZoneSet::zoneKinds_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("kind");

    QTest::newRow("announcement is text") << R"({"type":"announcement"})"_ba << u"text"_s;
    QTest::newRow("image word") << R"({"type":"banner"})"_ba << u"image"_s;
    QTest::newRow("picture URL") << R"({"url":"/media/a.avif"})"_ba << u"image"_s;
    QTest::newRow("youtube type is web")
        << R"({"type":"youtube","url":"https://example.com/v"})"_ba << u"web"_s;
    // The type alone makes this web; nothing in the address points to it.
    QTest::newRow("iframe type is web")
        << R"({"type":"iframe","url":"https://example.com/page"})"_ba << u"web"_s;
    QTest::newRow("short-link host is web") << R"({"url":"https://youtu.be/x"})"_ba << u"web"_s;
    // Host names are matched as written, so capitals are missed and the zone falls back to video.
    // The .HTML ending in the next row is recognised in capitals.
    QTest::newRow("host in capitals is not seen")
        << R"({"url":"https://WWW.YOUTUBE.COM/watch?v=1"})"_ba << u"video"_s;
    QTest::newRow("page .HTML is web") << R"({"url":"https://example.com/a.HTML"})"_ba << u"web"_s;
    QTest::newRow(".php page is a video") << R"({"url":"https://example.com/board.php"})"_ba << u"video"_s;
    // A zone cannot itself be a split, so the type is ignored and the .mp4 address gives video.
    QTest::newRow("split type means nothing here")
        << R"({"type":"split","url":"/media/a.mp4"})"_ba << u"video"_s;
    QTest::newRow("plain video") << R"({"type":"video","url":"/media/a.mp4"})"_ba << u"video"_s;
}

void TestZoneSet::zoneKinds()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, kind);

    // Qualified because the fetched variable zone hides the helper.
    const ZoneItem parsed = TestZoneSet::zone(zone);
    QCOMPARE(zoneKind(parsed), kind);
    // Ties the two functions together: isZoneVideo must be true exactly when the kind is video.
    QCOMPARE(isZoneVideo(parsed), kind == u"video");
}

// The same JSON read as a playlist item and as a zone: the two rules differ on purpose.
void TestZoneSet::itemAndZoneRulesDiffer_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("itemKind");
    QTest::addColumn<QString>("zoneKind");

    // For a playlist item the iframe type has no effect and the plain address leaves it a video,
    // while for a zone the type is enough.
    QTest::newRow("iframe on a plain page")
        << R"({"type":"iframe","url":"https://example.com/page"})"_ba << u"video"_s << u"web"_s;
    QTest::newRow("youtube type on a plain page")
        << R"({"type":"youtube","url":"https://example.com/v"})"_ba << u"video"_s << u"web"_s;
    // The reverse case: the .php ending makes the item web but leaves the zone a video.
    QTest::newRow("page ending .php")
        << R"({"url":"https://example.com/board.php"})"_ba << u"web"_s << u"video"_s;
    QTest::newRow("video host in capitals")
        << R"({"url":"https://WWW.YOUTUBE.COM/watch?v=1"})"_ba << u"web"_s << u"video"_s;
    QTest::newRow("video host as written")
        << R"({"url":"https://www.youtube.com/watch?v=1"})"_ba << u"web"_s << u"web"_s;
    // The mere presence of a zones list, even an empty one, makes the item a split despite its
    // video type. The zone rule does not look at it.
    QTest::newRow("empty zones list")
        << R"({"type":"video","custom_content":{"zones":[]}})"_ba << u"split"_s << u"video"_s;
}

void TestZoneSet::itemAndZoneRulesDiffer()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, itemKind);
    QFETCH(QString, zoneKind);

    // The :: reaches the free functions, which the fetched variables itemKind and zoneKind hide.
    QCOMPARE(::itemKind(parsePlaylistItem(jsonFrom(json), testBase)), itemKind);
    QCOMPARE(::zoneKind(parseZoneItem(jsonFrom(json), testBase)), zoneKind);
}

void TestZoneSet::thumbnails_data()
{
    QTest::addColumn<QString>("thumbnailUrl");
    QTest::addColumn<bool>("usable");

    QTest::newRow("picture") << u"https://h.test/media/p.jpg"_s << true;
    QTest::newRow("picture in capitals") << u"https://h.test/media/P.PNG"_s << true;
    // Either sign is enough: a picture ending, or thumb somewhere in the path in upper or lower
    // case.
    QTest::newRow("path says thumb without extension") << u"https://h.test/api/thumbnails/42"_s << true;
    QTest::newRow("THUMB in capitals") << u"https://h.test/THUMB/42"_s << true;
    // The stream path overrides both signs, as this address has thumb in it and ends in .jpg.
    QTest::newRow("stream path is never usable") << u"https://h.test/stream/thumb.jpg"_s << false;
    QTest::newRow("neither picture nor thumb") << u"https://h.test/preview/42"_s << false;
    // The ending null rules the address out even though its path contains thumbs.
    QTest::newRow("ends with null") << u"https://h.test/thumbs/null"_s << false;
    QTest::newRow("blank") << u"   "_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestZoneSet::thumbnails()
{
    QFETCH(QString, thumbnailUrl);
    QFETCH(bool, usable);

    // Built directly rather than parsed, so the address reaches the check exactly as the row gives
    // it, including the blank one.
    const ZoneItem item(1, QString(), QString(), thumbnailUrl, u"video"_s, nullptr);
    QCOMPARE(hasUsableThumbnail(item), usable);
}

QTEST_GUILESS_MAIN(TestZoneSet)
#include "tst_zone_set.moc"
