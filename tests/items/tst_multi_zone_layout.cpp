// The split screen: which arrangement a layout name and a zone count give, where its slots and
// dividers lie, which places hold zones and which placeholders, how the sound moves between zones, and
// that a redraw keeps the zones that did not change with their players.
#include "FakeVideoPlayer.h"
#include "VideoTestRig.h"
#include "items/ItemViewRequest.h"
#include "items/zones/MultiZoneLayout.h"
#include "items/zones/ZoneArrangement.h"
#include "model/ZoneSet.h"

#include <QTest>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;
using Shape = ZoneArrangement::Shape;

// Builds split views from JSON source maps with one to five zones and checks them against fake
// players that stand in for real decoding. The geometry tests ask ZoneArrangement directly, while
// the rest go through MultiZoneLayout, whose cells, slots and players are compared by place. A
// fake player does nothing until finishInitialize is called, so sound and playback are checked
// after that call. The rig owns the settings and players the view uses, so each test declares it
// before the view and the view is destroyed first. Shape is registered here because the data
// tables carry it as a column.
Q_DECLARE_METATYPE(ZoneArrangement::Shape)

namespace {
// A split item's source map with `zoneCount` video zones named "Zone 1".. under `layout`.
Json splitItem(const QString& layout, int zoneCount, const char* zoneType = "video")
{
    Json zones = Json::array();
    // Counting starts at 1 so that ids, titles and files agree: the second zone has id 102, the
    // title "Zone 2" and the file zone-2.mp4. Tests that compare labels or addresses rely on this
    // pattern.
    for (int i = 1; i <= zoneCount; ++i)
        zones.push_back({{"id", 100 + i},
                         {"title", "Zone " + std::to_string(i)},
                         {"type", zoneType},
                         {"url", "/media/zone-" + std::to_string(i) + ".mp4"}});
    return {{"id", 9},
            {"title", "split"},
            {"duration", 30},
            {"custom_content", {{"layout", layout.toStdString()}, {"zones", zones}}}};
}

// Each value is x, y, width, height, not two corners: {961, 0, 959, 1080} ends at x = 1920.
QList<QRectF> rects(std::initializer_list<std::array<double, 4>> values)
{
    QList<QRectF> list;
    for (const auto& v : values)
        list.append(QRectF(v[0], v[1], v[2], v[3]));
    return list;
}
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. A new test therefore needs no registration, but a helper must stay out of
// this section.
class TestMultiZoneLayout : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and each data row, when the locals of the test are gone, so a player
    // still alive here was leaked by the view or is waiting for deletion.
    void cleanup()
    {
        // Objects given to deleteLater are destroyed only when their DeferredDelete event is
        // delivered. No event loop is running here, so without this line they would be counted as
        // leaks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

    // Covers each accepted name, and the fallback for the others: two zones give two columns,
    // while one, three or five give the grid. The slot count belongs to the shape and does not
    // shrink or grow with the zones.
    void arrangementFromLayoutName_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("zones");
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<int>("slotCount");

        QTest::newRow("split_2_vertical") << "split_2_vertical" << 2 << Shape::TwoColumns << 2;
        QTest::newRow("2_vertical") << "2_vertical" << 3 << Shape::TwoColumns << 2;
        QTest::newRow("two_columns") << "two_columns" << 4 << Shape::TwoColumns << 2;
        QTest::newRow("split_2_horizontal") << "split_2_horizontal" << 2 << Shape::TwoRows << 2;
        QTest::newRow("2_horizontal") << "2_horizontal" << 1 << Shape::TwoRows << 2;
        // Case and outer blanks, a tab included, are ignored when the name is matched.
        QTest::newRow("two_rows with capitals and blanks") << "  Two_ROWS \t" << 2 << Shape::TwoRows << 2;
        QTest::newRow("split_3_main_side with one zone") << "split_3_main_side" << 1 << Shape::MainSide << 3;
        QTest::newRow("3_main_side") << "3_main_side" << 3 << Shape::MainSide << 3;
        QTest::newRow("main_two_side") << "MAIN_TWO_SIDE" << 3 << Shape::MainSide << 3;
        // A known name wins over the count. Were the fallback applied here, two zones would give
        // two columns.
        QTest::newRow("split_4_grid with two zones stays a grid") << "split_4_grid" << 2 << Shape::Grid << 4;
        QTest::newRow("split_4_grid with four zones") << "split_4_grid" << 4 << Shape::Grid << 4;
        QTest::newRow("unknown name with two zones gives two columns")
            << "mosaic" << 2 << Shape::TwoColumns << 2;
        QTest::newRow("unknown name with three zones gives the grid") << "mosaic" << 3 << Shape::Grid << 4;
        QTest::newRow("unknown name with five zones gives the grid") << "mosaic" << 5 << Shape::Grid << 4;
        QTest::newRow("unknown name with one zone gives the grid") << "" << 1 << Shape::Grid << 4;
        // The zone count is 2 on purpose: the fallback then gives two columns, which differs from
        // the two rows that would come out if the inner blank were dropped.
        QTest::newRow("a name is not trimmed inside") << "two _rows" << 2 << Shape::TwoColumns << 2;
    }
    void arrangementFromLayoutName()
    {
        QFETCH(QString, layout);
        QFETCH(int, zones);
        QFETCH(Shape, shape);
        QFETCH(int, slotCount);
        const ZoneArrangement arrangement = ZoneArrangement::forLayout(layout, zones);
        QCOMPARE(arrangement.shape(), shape);
        QCOMPARE(arrangement.slotCount(), slotCount);
    }

    // Dividers are 2 wide and are taken off before the space is shared: (1920 - 2) / 2 = 959 per
    // column and (1080 - 2) / 2 = 539 per row. The next slot starts after the divider, at 959 + 2
    // = 961 or 539 + 2 = 541.
    void slotsAndDividersAtFullHd_data()
    {
        QTest::addColumn<Shape>("shape");
        QTest::addColumn<QList<QRectF>>("slotRects");
        QTest::addColumn<QList<QRectF>>("dividers");

        QTest::newRow("two columns of equal width")
            << Shape::TwoColumns << rects({{0, 0, 959, 1080}, {961, 0, 959, 1080}})
            << rects({{959, 0, 2, 1080}});
        QTest::newRow("two rows of equal height")
            << Shape::TwoRows << rects({{0, 0, 1920, 539}, {0, 541, 1920, 539}})
            << rects({{0, 539, 1920, 2}});
        // Six tenths of 1918 is 1150.8, which becomes the whole number 1151. The side column takes
        // the remainder, 1918 - 1151 = 767, so the widths and the divider add up to exactly 1920.
        QTest::newRow("main column six to four, side column in two rows")
            << Shape::MainSide << rects({{0, 0, 1151, 1080}, {1153, 0, 767, 539}, {1153, 541, 767, 539}})
            << rects({{1151, 0, 2, 1080}, {1153, 539, 767, 2}});
        // The horizontal divider spans the full width, so the vertical one is split into an upper
        // and a lower piece of 539 each. That makes three rectangles that do not overlap.
        QTest::newRow("grid of four, rows parted across the full width")
            << Shape::Grid
            << rects({{0, 0, 959, 539}, {961, 0, 959, 539}, {0, 541, 959, 539}, {961, 541, 959, 539}})
            << rects({{959, 0, 2, 539}, {0, 539, 1920, 2}, {959, 541, 2, 539}});
    }
    // The lists are compared element by element, so the order counts as well as the geometry: slot
    // i is the place where zone i goes.
    void slotsAndDividersAtFullHd()
    {
        QFETCH(Shape, shape);
        QFETCH(QList<QRectF>, slotRects);
        QFETCH(QList<QRectF>, dividers);
        const ZoneArrangement arrangement(shape);
        QCOMPARE(arrangement.slotRects(QSizeF(1920, 1080)), slotRects);
        QCOMPARE(arrangement.dividerRects(QSizeF(1920, 1080)), dividers);
    }

    // Zones fill the places in list order. Places left over get a placeholder numbered from 1, and
    // zones left over are not shown.
    void placesHoldZonesOrPlaceholders_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("zones");
        // Per place: the zone's label, or the placeholder's text.
        QTest::addColumn<QStringList>("places");

        QTest::newRow("grid with two zones: two placeholders in the bottom row")
            << "split_4_grid" << 2
            << QStringList{u"Zone 1"_s, u"Zone 2"_s, u"جزء 3 (فارغ)"_s, u"جزء 4 (فارغ)"_s};
        QTest::newRow("unknown name with three zones: one placeholder bottom right")
            << "tiles" << 3 << QStringList{u"Zone 1"_s, u"Zone 2"_s, u"Zone 3"_s, u"جزء 4 (فارغ)"_s};
        QTest::newRow("main and side with one zone: two placeholders on the right")
            << "split_3_main_side" << 1 << QStringList{u"Zone 1"_s, u"جزء 2 (فارغ)"_s, u"جزء 3 (فارغ)"_s};
        QTest::newRow("two columns leave a third zone out")
            << "two_columns" << 3 << QStringList{u"Zone 1"_s, u"Zone 2"_s};
        QTest::newRow("the grid leaves a fifth zone out")
            << "split_4_grid" << 5 << QStringList{u"Zone 1"_s, u"Zone 2"_s, u"Zone 3"_s, u"Zone 4"_s};
    }
    void placesHoldZonesOrPlaceholders()
    {
        QFETCH(QString, layout);
        QFETCH(int, zones);
        QFETCH(QStringList, places);
        VideoTestRig rig;
        MultiZoneLayout view(QStringLiteral("split_9"), setOf(rig, splitItem(layout, zones)),
                             rig.zoneServices());

        QVERIFY(view.hasZones());
        QCOMPARE(view.cells().size(), places.size());
        for (int i = 0; i < places.size(); ++i) {
            const ZoneCell* cell = view.cells().at(i);
            QCOMPARE(cell->position(), i);
            // Place i holds zone i, so a place is a placeholder exactly when i is not below the
            // zone count. With two zones in a grid, places 2 and 3 are empty and read as parts 3
            // and 4.
            const bool isZone = i < zones;
            QCOMPARE(cell->slot() != nullptr, isZone);
            QCOMPARE(isZone ? cell->label() : cell->placeholderText(), places.at(i));
        }
        // Only the zones shown have players.
        QCOMPARE(rig.fakePlayers.size(), std::min<qsizetype>(zones, places.size()));
    }

    // Both ways of lacking a title, a missing key and one of blanks only, lead to the same
    // numbered label. The first zone keeps its title, which shows that the choice is made per
    // zone.
    void aZoneWithoutTitleIsLabelledByItsPlace()
    {
        VideoTestRig rig;
        Json item = splitItem(QStringLiteral("split_4_grid"), 3);
        item["custom_content"]["zones"][2]["title"] = "  ";
        item["custom_content"]["zones"][1].erase("title");
        MultiZoneLayout view(QStringLiteral("split_9"), setOf(rig, item), rig.zoneServices());
        QCOMPARE(view.cells().at(0)->label(), u"Zone 1"_s);
        QCOMPARE(view.cells().at(1)->label(), u"جزء 2"_s);
        QCOMPARE(view.cells().at(2)->label(), u"جزء 3"_s);
    }

    // Each row is valid JSON that yields no usable zone, under differing keys for the list. The
    // rows differ in where reading stops: at an empty list, a missing one, a value of the wrong
    // type, or elements of the wrong type.
    void aSetWithoutZonesShowsTheNotice_data()
    {
        QTest::addColumn<QByteArray>("customContent");
        QTest::newRow("empty zone list") << QByteArray(R"({"layout":"split_4_grid","zones":[]})");
        QTest::newRow("no zone list") << QByteArray(R"({"layout":"two_rows"})");
        QTest::newRow("zone list that is not a list") << QByteArray(R"({"zones":{"id":1,"url":"/a.mp4"}})");
        QTest::newRow("zone list of text") << QByteArray(R"({"videos":"a.mp4,b.mp4"})");
        QTest::newRow("only elements that are not objects") << QByteArray(R"({"slots":[1,"two",null]})");
    }
    void aSetWithoutZonesShowsTheNotice()
    {
        QFETCH(QByteArray, customContent);
        VideoTestRig rig;
        ItemViewRequest request;
        request.kind = ItemViewKind::Split;
        request.sourceMap = {{"id", 4}, {"custom_content", Json::parse(customContent.toStdString())}};
        request.serverBaseUrl = rig.simulator.baseUrlText();
        // Built the way the player builds it: its zone list read leniently, without throwing.
        MultiZoneLayout view(QStringLiteral("split_4"),
                             parseZoneSetOrEmpty(request.sourceMap, request.serverBaseUrl),
                             rig.zoneServices());
        QVERIFY(!view.hasZones());
        QVERIFY(view.cells().isEmpty());
        QVERIFY(view.dividers().isEmpty());
        QCOMPARE(view.emptyNotice(), u"لا توجد مقاطع مخصصة لهذه الشاشة المقسمة"_s);
        // An update with the same content must cope with the missing zones too, and must not open
        // a player.
        view.update(request);
        QVERIFY(!view.hasZones());
        QVERIFY(rig.fakePlayers.isEmpty());
    }

    // One zone at most is audible. The other players keep running at volume 0, so moving the sound
    // needs no reopening.
    void theSoundFollowsTheLastTappedZone()
    {
        VideoTestRig rig;
        rig.audio.setVolume(0.8);
        MultiZoneLayout view(QStringLiteral("split_9"), setOf(rig, splitItem(QStringLiteral("tiles"), 3)),
                             rig.zoneServices());
        QCOMPARE(rig.fakePlayers.size(), 3);
        for (FakeVideoPlayer* player : rig.fakePlayers)
            player->finishInitialize();
        // Reads the volumes afresh at each call, in the order the players were created, which is
        // zone order here. A destroyed player would show as -1, which no expected list contains.
        const auto volumes = [&] {
            QList<double> list;
            for (const FakeVideoPlayer* player : rig.fakePlayers)
                list.append(player ? player->currentVolume : -1);
            return list;
        };
        // Goes over cells, not players, so it returns four values for three zones; the last is the
        // placeholder, which never has sound.
        const auto sounds = [&] {
            QList<bool> list;
            for (const ZoneCell* cell : view.cells())
                list.append(cell->withSound());
            return list;
        };

        // At first the first zone plays aloud.
        QCOMPARE(view.audioZoneIndex(), 0);
        QCOMPARE(volumes(), (QList<double>{0.8, 0, 0}));
        QCOMPARE(sounds(), (QList<bool>{true, false, false, false}));

        // A tap on the third zone moves the sound there; the first plays on, silently.
        view.cells().at(2)->requestSound();
        QCOMPARE(view.audioZoneIndex(), 2);
        QCOMPARE(volumes(), (QList<double>{0, 0, 0.8}));
        QCOMPARE(sounds(), (QList<bool>{false, false, true, false}));
        QVERIFY(rig.fakePlayers.at(0)->playing);
        QCOMPARE(rig.fakePlayers.size(), 3);

        // A tap on the placeholder changes nothing.
        view.cells().at(3)->requestSound();
        QCOMPARE(view.audioZoneIndex(), 2);

        // Muting silences the zone with the sound; unmuting gives it back to that zone only.
        rig.audio.setMuted(true);
        QCOMPARE(volumes(), (QList<double>{0, 0, 0}));
        rig.audio.setMuted(false);
        QCOMPARE(volumes(), (QList<double>{0, 0, 0.8}));
        rig.audio.setVolume(0.3);
        QCOMPARE(volumes(), (QList<double>{0, 0, 0.3}));
    }

    // Slots are kept or replaced one by one, depending on whether their resolved address changed.
    // The view object stays the same throughout.
    void aRedrawKeepsTheZonesAndTheirPlayers()
    {
        VideoTestRig rig;
        const QString base = rig.simulator.baseUrlText();
        Json item = splitItem(QStringLiteral("split_4_grid"), 3);
        // One zone names its video by a full address, which does not follow the server address.
        item["custom_content"]["zones"][2]["url"] = "http://127.0.0.9/elsewhere.mp4";
        ItemViewRequest request;
        request.kind = ItemViewKind::Split;
        request.sourceMap = item;
        request.serverBaseUrl = base;
        MultiZoneLayout view(QStringLiteral("split_9"), parseZoneSetOrEmpty(item, base), rig.zoneServices());
        for (FakeVideoPlayer* player : rig.fakePlayers)
            player->finishInitialize();
        // The second zone is chosen because it differs from the default, so a redraw that reset
        // the choice to zone 0 would be noticed.
        view.cells().at(1)->requestSound();
        // Pointers are kept to compare identity only. The first two slots are replaced further
        // down, so these entries must not be dereferenced after that.
        const QList<ZoneMediaSlot*> keptSlots{view.slotAt(0), view.slotAt(1), view.slotAt(2)};
        const QList<ZoneCell*> cells = view.cells();

        // The same configuration again: nothing is rebuilt, nothing reopened, the sound stays.
        view.update(request);
        QCOMPARE(view.cells(), cells);
        QCOMPARE((QList<ZoneMediaSlot*>{view.slotAt(0), view.slotAt(1), view.slotAt(2)}), keptSlots);
        QCOMPARE(rig.fakePlayers.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(view.slotAt(i)->player(), rig.fakePlayers.at(i));
            QVERIFY(rig.fakePlayers.at(i)->playing);
            // One call in total means that the update did not open the same player a second time.
            QCOMPARE(rig.fakePlayers.at(i)->initializeCalls, 1);
        }
        QCOMPARE(view.audioZoneIndex(), 1);

        // A new server address moves the zones named by path: those start again, the other plays on.
        request.serverBaseUrl = QStringLiteral("http://127.0.0.2:9");
        view.update(request);
        // Replaced slots and their players go through deferred deletion, so the events are
        // delivered before the checks that the old players are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(view.slotAt(0) != keptSlots.at(0));
        QVERIFY(view.slotAt(1) != keptSlots.at(1));
        QCOMPARE(view.slotAt(2), keptSlots.at(2));
        QCOMPARE(view.slotAt(0)->url(), QStringLiteral("http://127.0.0.2:9/media/zone-1.mp4"));
        QVERIFY(!rig.fakePlayers.at(0));
        QVERIFY(!rig.fakePlayers.at(1));
        QVERIFY(rig.fakePlayers.at(2)->playing);
        // The list keeps an entry for each player ever made: three from the start plus two for the
        // moved zones. The first two entries are now null.
        QCOMPARE(rig.fakePlayers.size(), 5);
        // The new slots take the sound choice that the view kept.
        QVERIFY(view.slotAt(1)->withSound());
        QVERIFY(!view.slotAt(0)->withSound());
    }

    // Marking the view must reach each of its slots, and destroying it afterwards must free the
    // four players.
    void discardingTheViewLetsItsSlotsGo()
    {
        VideoTestRig rig;
        auto view = std::make_unique<MultiZoneLayout>(
            QStringLiteral("split_9"), setOf(rig, splitItem(QStringLiteral("split_4_grid"), 4)),
            rig.zoneServices());
        for (FakeVideoPlayer* player : rig.fakePlayers)
            player->finishInitialize();
        view->markDiscarded();
        for (int i = 0; i < 4; ++i)
            QVERIFY(view->slotAt(i)->isDiscarded());
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(VideoPlayer::liveCount(), 0);
    }

private:
    // Uses the strict parser, which suits the well-formed items of these tests. The tests that
    // follow the player's own path call parseZoneSetOrEmpty instead.
    static ZoneSet setOf(const VideoTestRig& rig, const Json& item)
    {
        return parseZoneSet(item, rig.simulator.baseUrlText());
    }
};

QTEST_GUILESS_MAIN(TestMultiZoneLayout)
#include "tst_multi_zone_layout.moc"
