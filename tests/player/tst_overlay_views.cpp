// The overlays drawn for real through the player's QML root, on OpenGL (Mesa under Xvfb), the renderer
// the player itself uses: clock corners, both ticker directions, the live badge, the background picture
// and every kind of alert. Screenshots go below VELQUOR_SCREENSHOT_DIR when it is set; they are looked at
// by eye. Any warning from our QML fails the test.
#include "PlayerView.h"
#include "items/ContentLayer.h"
#include "player/ClockOverlay.h"
#include "player/EmergencyLayout.h"
#include "player/EmergencyOverlay.h"
#include "player/PlayerOverlays.h"
#include "player/TickerBar.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QRegularExpression>

using Json = nlohmann::ordered_json;

namespace {

// Longer than either screen is wide.
const char* const kNews = "أهلاً بكم في المعرض الدولي للكتاب — تبدأ الجولات الإرشادية كل ساعة من البوابة "
                          "الرئيسية، والقاعة الكبرى مفتوحة حتى العاشرة مساءً — يسعدنا استقبالكم في جناح "
                          "الأطفال والعروض المسرحية اليومية";

// The file name carries the window size, so both screens of one test keep separate pictures:
// "live-badge" at 1080 by 1920 becomes live-badge-1080x1920.png. The arguments are filled in one
// after another, so the given name must not contain a percent sign followed by a digit.
QString shotName(const QString& what, const QSize& size)
{
    return QStringLiteral("%1-%2x%3.png").arg(what).arg(size.width()).arg(size.height());
}

// One picture on screen, under the overlays.
Json pictureScreen()
{
    // The items need one brace level more than the objects around them: that level makes the JSON
    // list, with a single object in it. With a level fewer, items would turn into an object and no
    // longer be a playlist's list.
    return {
        {"screen", {{"revision", 1}}},
        {"playlist",
         {{"id", 1},
          {"items", {{{"id", 1}, {"type", "image"}, {"duration", 30}, {"url", "/media/sample-1.png"}}}}}}};
}

// Works on its own copy and returns it, so the caller's configuration stays as it was. An earlier
// ticker is replaced as a whole, not merged. The font size of 22 is what the positions checked
// below are built on: a bar of 22 + 24 = 46 pixels, and 22 + 36 = 58 pixels for whatever has to
// clear it.
Json withTicker(Json configuration, const char* position, const char* direction = "rtl",
                const char* text = kNews)
{
    configuration["ticker"] = {{"enabled", true},
                               {"position", position},
                               {"direction", direction},
                               {"text", text},
                               {"font_size", 22}};
    return configuration;
}

// Gives null when nothing has that name or when the object found is not a visual item, so a caller
// has to check the result before it measures the item.
QQuickItem* itemNamed(const PlayerView& view, const char* name)
{
    return qobject_cast<QQuickItem*>(view.ui.findItem(QString::fromLatin1(name)));
}

// Counts the audio players that play and have not been destroyed. Both flags are needed because a
// player stays in the list after it is destroyed and may still be marked as playing.
int soundingSirens(const PlayerView& view)
{
    int sounding = 0;
    for (const auto& player : view.ui.platform.audio.players)
        sounding += player->playing && !player->destroyed ? 1 : 0;
    return sounding;
}

// Maps the item's own rectangle through all its parents, so the result can be compared with the
// window size wherever the item sits in the QML tree. The item must not be null.
QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

} // namespace

// Each test builds its own PlayerView from a configuration, loads it at the window size under
// test, lets it settle and then measures items by their object names. Geometry and visibility are
// asserted in code; the look itself is left to the screenshots.
class TestOverlayViews : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and each of its data rows, so the rule holds for all of them.
    // The pattern matches our own QML module's path, which keeps messages from Qt or the graphics
    // driver from failing a test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Velquor/"))); }

    // Shared by the tests that need nothing but the two screen sizes; their own data functions
    // call it. Qt Test takes a slot ending in _data as a source of rows, so this one is not run as
    // a test.
    void screens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("landscape") << QSize(1920, 1080);
        QTest::newRow("portrait") << QSize(1080, 1920);
    }

    // The clock in each corner, alone and over a bottom ticker, which it clears by font size + 36.
    void clockCorners_data() { screens_data(); }
    void clockCorners()
    {
        QFETCH(QSize, size);
        PlayerView view(pictureScreen());
        QVERIFY(view.ui.load(size.width(), size.height()));
        QVERIFY(view.settle());
        QTRY_VERIFY(view.pictureShown()); // the picture's fade-in is the image loader's own

        // Eight configurations go through one loaded view, four corners with and without a ticker,
        // so this also covers a clock that moves from one corner to the next while the player
        // runs.
        for (const char* corner : {"top_left", "top_right", "bottom_left", "bottom_right"}) {
            for (const bool ticker : {false, true}) {
                // Starting from the plain configuration on each pass drops the ticker of the pass
                // before.
                Json configuration = pictureScreen();
                // The time format is tied to the ticker flag, so both formats get drawn in all
                // four corners without a further loop.
                configuration["clock"] = {
                    {"enabled", true}, {"position", corner}, {"format", ticker ? "12h" : "24h"}};
                if (ticker)
                    configuration = withTicker(configuration, "bottom");
                view.player->applyConfiguration(configuration);
                view.ui.settle(100);

                QQuickItem* clock = itemNamed(view, "clockOverlay");
                // The null check has to come first, since the next line dereferences the clock.
                QVERIFY(clock && clock->isVisible());
                const QRectF box = sceneRect(clock);
                const bool bottom = QByteArray(corner).startsWith("bottom");
                const bool right = QByteArray(corner).endsWith("right");
                // Just the bottom corners give way to the ticker: font size 22 + 36 = 58. A top
                // corner keeps its 20 pixels even while the ticker runs at the bottom.
                const double edge = bottom && ticker ? 58 : 20;
                // The distance is taken from the edge the corner names. For a right corner on the
                // landscape screen the box has to end at 1920 - 20 = 1900.
                QCOMPARE(right ? size.width() - box.right() : box.left(), 20.0);
                QCOMPARE(bottom ? size.height() - box.bottom() : box.top(), edge);
                const QString what =
                    QStringLiteral("clock-%1%2")
                        .arg(QString::fromLatin1(corner), ticker ? QStringLiteral("-ticker") : QString());
                // Saving and checking are one step: the grabbed picture has to be as large as the
                // window.
                QCOMPARE(view.ui.grab(shotName(what, size)), size);
            }
        }
    }

    // Two frames a second apart: the text moves the way its direction says, whole, shaped and joined.
    void tickerDirections_data()
    {
        // Two pairings per screen are enough to draw both directions and both bar positions on
        // each, without running all the combinations.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("direction");
        QTest::addColumn<QString>("position");
        QTest::newRow("landscape rtl, bottom")
            << QSize(1920, 1080) << QStringLiteral("rtl") << QStringLiteral("bottom");
        QTest::newRow("landscape ltr, top")
            << QSize(1920, 1080) << QStringLiteral("ltr") << QStringLiteral("top");
        QTest::newRow("portrait rtl, bottom")
            << QSize(1080, 1920) << QStringLiteral("rtl") << QStringLiteral("bottom");
        QTest::newRow("portrait ltr, top")
            << QSize(1080, 1920) << QStringLiteral("ltr") << QStringLiteral("top");
    }
    void tickerDirections()
    {
        QFETCH(QSize, size);
        QFETCH(QString, direction);
        QFETCH(QString, position);
        // The strings behind qPrintable live until the end of this statement. That is long enough,
        // because the JSON object makes its own copies of them.
        PlayerView view(withTicker(pictureScreen(), qPrintable(position), qPrintable(direction)));
        QVERIFY(view.ui.load(size.width(), size.height()));
        QVERIFY(view.settle());
        QTRY_VERIFY(view.pictureShown());
        TickerBar* ticker = view.player->overlays()->ticker();
        QTRY_VERIFY(ticker->isRunning());
        // The text is longer than either screen.
        QVERIFY(ticker->textWidth() > size.width());

        QQuickItem* bar = itemNamed(view, "tickerBar");
        QVERIFY(bar && bar->isVisible());
        // The bar is 46 pixels high, font size 22 + 24, so on the landscape screen a bottom bar
        // starts at 1080 - 46 = 1034.
        QCOMPARE(sceneRect(bar).top(), position == u"top" ? 0.0 : size.height() - 46.0);

        // The distance measured below is compared with the full speed, so the first sample is
        // taken three seconds into the run and not at its start.
        QVERIFY(view.advance(3000));
        QQuickItem* row = itemNamed(view, "tickerRow");
        const double before = row->x();
        QCOMPARE(view.ui.grab(shotName(QStringLiteral("ticker-%1-%2-a").arg(direction, position), size)),
                 size);
        // The simulated clock moves by exactly one second, so the distance does not depend on how
        // fast the machine draws. The short settle afterwards lets the new position reach the row.
        view.ui.platform.clock.advanceBy(1000);
        view.ui.settle(50);
        const double after = row->x();
        QCOMPARE(view.ui.grab(shotName(QStringLiteral("ticker-%1-%2-b").arg(direction, position), size)),
                 size);
        // A second's worth at full speed, give or take the frame the second ends in.
        const double speed = TickerMotion::speedFor(size.width(), 20);
        // Right-to-left text travels to the right, so its x grows; left-to-right text travels to
        // the left. The sign is turned so that the right way is positive: for rtl, x going from
        // 100 to 220 gives 120, while the same movement for ltr gives -120 and fails.
        const double moved = direction == u"rtl" ? after - before : before - after;
        // The tolerance is the distance covered in one frame plus a pixel of rounding. At 120
        // pixels a second and 16 ms a frame that would be 1.92 + 1 = 2.92 pixels.
        QVERIFY2(qAbs(moved - speed) <= speed * ticker->frameIntervalMs() / 1000.0 + 1,
                 qPrintable(QString::number(moved)));
    }

    void liveBadge_data() { screens_data(); }
    void liveBadge()
    {
        QFETCH(QSize, size);
        // The ticker sits at the top here so that the badge in the top right corner has something
        // to clear: 22 + 36 = 58 from the top, while the side margin stays at 20.
        Json configuration = withTicker(pictureScreen(), "top");
        configuration["live_indicator"] = {{"enabled", true}, {"is_live", true}, {"position", "top_right"}};
        PlayerView view(configuration);
        QVERIFY(view.ui.load(size.width(), size.height()));
        QVERIFY(view.settle());
        QTRY_VERIFY(view.pictureShown());
        QQuickItem* badge = itemNamed(view, "liveBadge");
        QVERIFY(badge && badge->isVisible());
        const QRectF box = sceneRect(badge);
        QCOMPARE(size.width() - box.right(), 20.0);
        QCOMPARE(box.top(), 58.0);
        QCOMPARE(view.ui.grab(shotName(QStringLiteral("live-badge"), size)), size);
    }

    // The background picture with fit cover over its colour; a picture that fails leaves the colour.
    void backgroundPicture_data() { screens_data(); }
    void backgroundPicture()
    {
        QFETCH(QSize, size);
        // There is no playlist in this configuration, so no item covers the background.
        Json configuration = {
            {"screen", {{"revision", 1}}},
            {"layout", {{"background_color", "#14532d"}, {"background_image_url", "/media/sample-2.jpg"}}},
            {"clock", {{"enabled", true}, {"position", "bottom_left"}}}};
        PlayerView view(configuration);
        QVERIFY(view.ui.load(size.width(), size.height()));
        QVERIFY(view.settle());
        view.ui.settle(1600);
        QCOMPARE(view.ui.grab(shotName(QStringLiteral("background-picture"), size)), size);

        // Changing the address alone in a running view checks two things: the earlier picture has
        // to go, and the colour beneath it has to show.
        configuration["layout"]["background_image_url"] = "/media/missing.jpg";
        view.player->applyConfiguration(configuration);
        QVERIFY(view.settle());
        view.ui.settle(600);
        const QImage shot = view.ui.window()->grabWindow();
        QCOMPARE(view.ui.grab(shotName(QStringLiteral("background-missing"), size)), size);
        // The sampled point is in the middle of the top edge, far from the clock in the bottom
        // left corner, so it shows nothing but the background. The expected value is #14532d
        // written as three bytes.
        QCOMPARE(QColor(shot.pixel(size.width() / 2, 10)), QColor(0x14, 0x53, 0x2d));
    }

    // A full-screen alert of each severity, over a screen with clock, badge and ticker, which vanish
    // during the alert and come back unchanged after it.
    void fullScreenAlert_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("severity");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QColor>("bright");
        // Six rows: three alerts on two screens. Each severity comes with a kind of its own and
        // with the background colour expected at the start of the pulse. The size goes into the
        // tag to keep the row names distinct.
        for (const QSize& size : {QSize(1920, 1080), QSize(1080, 1920)}) {
            const QString tag = QStringLiteral("%1x%2 ").arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(tag + QStringLiteral("critical fire")))
                << size << QStringLiteral("critical") << QStringLiteral("fire") << QColor(220, 38, 38);
            QTest::newRow(qPrintable(tag + QStringLiteral("warning weather")))
                << size << QStringLiteral("warning") << QStringLiteral("weather") << QColor(217, 119, 6);
            QTest::newRow(qPrintable(tag + QStringLiteral("info evacuation")))
                << size << QStringLiteral("info") << QStringLiteral("evacuation") << QColor(37, 99, 235);
        }
    }
    void fullScreenAlert()
    {
        QFETCH(QSize, size);
        QFETCH(QString, severity);
        QFETCH(QString, kind);
        QFETCH(QColor, bright);
        // No clock is configured, yet it is expected on screen below: a configuration without a
        // clock entry still shows one.
        Json calm = withTicker(pictureScreen(), "bottom");
        calm["live_indicator"] = {{"enabled", true}, {"is_live", true}};
        PlayerView view(calm);
        QVERIFY(view.ui.load(size.width(), size.height()));
        QVERIFY(view.settle());
        QTRY_VERIFY(view.pictureShown());
        QVERIFY(view.visible("clockOverlay") && view.visible("tickerBar") && view.visible("liveBadge"));

        // A copy, so that the untouched calm configuration can be applied again to end the alert.
        Json alarmed = calm;
        alarmed["emergency"] = {
            {"is_active", true},
            {"title", "إخلاء فوري للمبنى"},
            {"message",
             "يرجى التوجه إلى أقرب مخرج طوارئ بهدوء واتباع تعليمات فريق السلامة. لا تستخدموا المصاعد."},
            {"alert_type", kind.toStdString()},
            {"severity", severity.toStdString()},
            {"sound_alarm", true}};
        view.player->applyConfiguration(alarmed);
        view.ui.settle(50);
        EmergencyOverlay* alert = view.player->overlays()->emergency();
        QVERIFY(alert->isActive());
        QVERIFY(view.visible("emergencyFullScreen"));
        QVERIFY(!view.visible("clockOverlay") && !view.visible("tickerBar") && !view.visible("liveBadge"));
        QCOMPARE(alert->layout()->isCompact(), false);
        QCOMPARE(soundingSirens(view), 1);
        // This holds while the pulse is at its start, so it has to be checked before the simulated
        // clock moves on.
        QCOMPARE(alert->backgroundColor(), bright);
        QCOMPARE(view.ui.grab(shotName(QStringLiteral("alert-%1").arg(severity), size)), size);
        // At the pulse's top the colour is the dark one and the icon 10 % larger.
        view.ui.platform.clock.advanceBy(EmergencyOverlay::kPulseHalfMs);
        view.ui.settle(50);
        QCOMPARE(view.ui.grab(shotName(QStringLiteral("alert-%1-dark").arg(severity), size)), size);

        view.player->applyConfiguration(calm);
        view.ui.settle(100);
        QVERIFY(!alert->isActive());
        // A siren that was stopped and one that was destroyed both count as silent here.
        QCOMPARE(soundingSirens(view), 0);
        QVERIFY(view.visible("clockOverlay") && view.visible("tickerBar") && view.visible("liveBadge"));
    }

    // A low, wide window makes the alert choose its compact layout, which the two full-size
    // screens above must not do. A window of 500 pixels in height is low enough.
    void compactAlert()
    {
        const QSize size(1280, 500);
        PlayerView view(pictureScreen());
        QVERIFY(view.ui.load(size.width(), size.height()));
        QVERIFY(view.settle());
        Json alarmed = pictureScreen();
        alarmed["emergency"] = {{"is_active", true},
                                {"title", "تحذير أمني"},
                                {"message", "تم إغلاق البوابة الشمالية. يرجى استخدام المدخل الرئيسي."},
                                {"alert_type", "security"},
                                {"severity", "critical"}};
        view.player->applyConfiguration(alarmed);
        view.ui.settle(100);
        QVERIFY(view.player->overlays()->emergency()->layout()->isCompact());
        QCOMPARE(view.ui.grab(shotName(QStringLiteral("alert-compact"), size)), size);
    }

    // The banner over a video that keeps playing under it; red whatever the severity.
    void bannerOverVideo_data() { screens_data(); }
    void bannerOverVideo()
    {
        QFETCH(QSize, size);
        const QString videos = qEnvironmentVariable("VELQUOR_TEST_VIDEOS");
        if (!QFile::exists(QDir(videos).filePath(QStringLiteral("clip-10s.mp4"))))
            QSKIP("VELQUOR_TEST_VIDEOS does not name the generated clips (scripts/make-test-videos.sh)");
        // The item lasts 60 seconds, far longer than this test waits, so the video is not replaced
        // while the banner is measured. The emergency is part of the first configuration: the
        // banner has to come up with the content, without a calm screen before it.
        Json configuration = {
            {"screen", {{"revision", 1}}},
            {"playlist",
             {{"id", 1},
              {"items", {{{"id", 1}, {"type", "video"}, {"duration", 60}, {"url", "/media/clip-10s.mp4"}}}}}},
            {"emergency",
             {{"is_active", true},
              {"display_mode", "banner"},
              {"severity", "warning"},
              {"alert_type", "weather"},
              {"title", "تحذير: عاصفة رعدية"},
              {"message", "يتوقع هطول أمطار غزيرة ورياح قوية خلال الساعات القادمة. يرجى البقاء داخل المبنى."},
              {"sound_alarm", false}}}};
        PlayerView view(configuration, videos);
        QVERIFY(view.ui.load(size.width(), size.height()));
        QVERIFY(view.settle());
        view.ui.settle(2500); // the video opens and plays in real time
        EmergencyOverlay* alert = view.player->overlays()->emergency();
        QVERIFY(alert->isActive() && alert->isBanner());
        QVERIFY(view.visible("emergencyBanner"));
        QVERIFY(!view.visible("emergencyFullScreen"));
        // Stricter than counting sirens that sound: with the alarm switched off no audio player
        // may even have been created.
        QCOMPARE(view.ui.platform.audio.players.size(), 0);
        const QRectF banner = sceneRect(itemNamed(view, "emergencyBanner"));
        QCOMPARE(banner.top(), 0.0);
        // The same limit for both screens; it leaves the larger part of the video in view.
        QVERIFY(banner.height() < 200);
        const QImage shot = view.ui.window()->grabWindow();
        QCOMPARE(view.ui.grab(shotName(QStringLiteral("alert-banner-video"), size)), size);
        // Sampled four pixels below the top edge, inside the banner. The severity is warning,
        // whose full-screen colour is (217, 119, 6), so red here shows that the banner does not
        // follow it.
        QCOMPARE(QColor(shot.pixel(size.width() / 2, 4)), QColor(220, 38, 38));
    }
};

int main(int argc, char* argv[])
{
    // The suite draws views on the software scene graph, which has no video; the player uses OpenGL.
    qunsetenv("QT_QUICK_BACKEND");
    // The application is created after the variable is cleared, because Qt Quick reads it when it
    // sets up its scene graph. That order is why the test has its own main function in place of Qt
    // Test's macro.
    QGuiApplication app(argc, argv);
    TestOverlayViews test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_overlay_views.moc"
