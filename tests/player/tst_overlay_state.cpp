// Which overlay layers a configuration draws: a value of the configuration alone.
#include "ManualClock.h"
#include "PlaybackFixtures.h"
#include "player/OverlayState.h"
#include "player/PlayerOverlays.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const Json kEmergency = {
    {"is_active", true}, {"title", "إخلاء"}, {"message", "اخرجوا"}, {"severity", "high"}};
const Json kLive = {{"enabled", true}, {"is_live", true}, {"stream_url", "https://live.test/a.m3u8"}};

Json ticker(const char* position, const char* text, double fontSize = 22, bool enabled = true)
{
    return {{"enabled", enabled}, {"position", position}, {"text", text}, {"font_size", fontSize}};
}

Json withTicker(Json configuration, const Json& tickerObject)
{
    configuration["ticker"] = tickerObject;
    return configuration;
}
} // namespace

Q_DECLARE_METATYPE(Json)

class TestOverlayState : public QObject {
    Q_OBJECT

private slots:
    void layers_data()
    {
        QTest::addColumn<QByteArray>("configuration");
        QTest::addColumn<bool>("emergency");
        QTest::addColumn<bool>("clock");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<bool>("ticker");
        QTest::addColumn<bool>("tickerAtBottom");
        QTest::addColumn<double>("watermarkLift");

        QTest::newRow("nothing configured: clock on, ticker off and placed at the bottom")
            << QByteArray("{}") << false << true << false << false << true << 0.0;
        QTest::newRow("bottom ticker with text lifts the watermark by font size + 24")
            << QByteArray(R"({"ticker":{"enabled":true,"position":"bottom","text":"خبر","font_size":30}})")
            << false << true << false << true << true << 54.0;
        QTest::newRow("blank bottom ticker is drawn but lifts nothing")
            << QByteArray(R"({"ticker":{"enabled":true,"position":"bottom","text":"  ","font_size":30}})")
            << false << true << false << true << true << 0.0;
        QTest::newRow("top ticker lifts nothing")
            << QByteArray(R"({"ticker":{"enabled":true,"position":"top","text":"خبر","font_size":30}})")
            << false << true << false << true << false << 0.0;
        QTest::newRow("position Bottom in capitals is the top edge")
            << QByteArray(R"({"ticker":{"enabled":true,"position":"Bottom","text":"خبر"}})") << false << true
            << false << true << false << 0.0;
        QTest::newRow("disabled bottom ticker lifts nothing")
            << QByteArray(R"({"ticker":{"enabled":false,"position":"bottom","text":"خبر","font_size":30}})")
            << false << true << false << false << true << 0.0;
        QTest::newRow("live badge needs enabled and on air")
            << QByteArray::fromStdString(Json{{"live_indicator", kLive}}.dump()) << false << true << true
            << false << true << 0.0;
        QTest::newRow("live but not enabled shows no badge")
            << QByteArray(R"({"live_indicator":{"enabled":false,"is_live":true}})") << false << true << false
            << false << true << 0.0;
        QTest::newRow("an emergency hides clock, badge and ticker")
            << QByteArray::fromStdString(
                   Json{{"emergency", kEmergency},
                        {"live_indicator", kLive},
                        {"ticker", {{"enabled", true}, {"position", "bottom"}, {"text", "x"}}}}
                       .dump())
            << true << false << false << false << true << 46.0;
        QTest::newRow("emergency flag without an alert is none")
            << QByteArray(R"({"emergency":{"is_active":false,"title":"x"},"clock":{"enabled":true}})")
            << false << true << false << false << true << 0.0;
    }

    void layers()
    {
        QFETCH(QByteArray, configuration);
        QFETCH(bool, emergency);
        QFETCH(bool, clock);
        QFETCH(bool, badge);
        QFETCH(bool, ticker);
        QFETCH(bool, tickerAtBottom);
        QFETCH(double, watermarkLift);

        const OverlayState state = OverlayState::of(configOf(jsonOf(configuration.constData())));
        QCOMPARE(state.emergencyShown, emergency);
        QCOMPARE(state.clockShown, clock);
        QCOMPARE(state.liveBadgeShown, badge);
        QCOMPARE(state.tickerShown, ticker);
        QCOMPARE(state.tickerAtBottom, tickerAtBottom);
        QCOMPARE(state.watermarkLift, watermarkLift);
    }

    void background_data()
    {
        QTest::addColumn<QByteArray>("configuration");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("imageUrl");

        QTest::newRow("default slate") << QByteArray("{}") << QColor(15, 23, 42) << QString();
        QTest::newRow("hex without #") << QByteArray(R"({"layout":{"background_color":"102030"}})")
                                       << QColor(0x10, 0x20, 0x30) << QString();
        QTest::newRow("unreadable colour keeps the default")
            << QByteArray(R"({"layout":{"background_color":"purple-ish"}})") << QColor(15, 23, 42)
            << QString();
        QTest::newRow("picture resolved against the server")
            << QByteArray(R"({"layout":{"background_image_url":"/media/bg.jpg"}})") << QColor(15, 23, 42)
            << QStringLiteral("https://signage.test/media/bg.jpg");
    }

    void background()
    {
        QFETCH(QByteArray, configuration);
        QFETCH(QColor, color);
        QFETCH(QString, imageUrl);

        const OverlayState state = OverlayState::of(configOf(jsonOf(configuration.constData())));
        QCOMPARE(state.backgroundColor, color);
        QCOMPARE(state.backgroundImageUrl, imageUrl);
    }

    // The corner rule, for the clock (clock.position) and the badge (live_indicator.position).
    void cornerPlacement_data()
    {
        QTest::addColumn<Json>("configuration");
        QTest::addColumn<bool>("bottom");
        QTest::addColumn<bool>("right");
        QTest::addColumn<double>("edgeDistance");

        const Json none = Json::object();
        QTest::newRow("defaults: top left, 20 from the edges") << none << false << false << 20.0;
        QTest::newRow("bottom right over a bottom ticker of size 22 clears it by 58")
            << withTicker({{"clock", {{"position", "bottom_right"}}}}, ticker("bottom", "خبر", 22)) << true
            << true << 58.0;
        QTest::newRow("bottom right over a bottom ticker without text stays at 20")
            << withTicker({{"clock", {{"position", "bottom_right"}}}}, ticker("bottom", "   ", 22)) << true
            << true << 20.0;
        QTest::newRow("capitals and a trailing blank: BOTTOM_LEFT is bottom and left")
            << Json{{"clock", {{"position", "BOTTOM_LEFT "}}}} << true << false << 20.0;
        QTest::newRow("top right under a top ticker of size 30 clears it by 66")
            << withTicker({{"clock", {{"position", "top_right"}}}}, ticker("top", "خبر", 30)) << false << true
            << 66.0;
        QTest::newRow("a ticker at middle is drawn at the top but takes no room there")
            << withTicker({{"clock", {{"position", "top_left"}}}}, ticker("middle", "خبر")) << false << false
            << 20.0;
        QTest::newRow("a disabled bottom ticker takes no room")
            << withTicker({{"clock", {{"position", "bottom_left"}}}}, ticker("bottom", "خبر", 22, false))
            << true << false << 20.0;
        QTest::newRow("a ticker on the other edge does not move the clock")
            << withTicker({{"clock", {{"position", "bottom_left"}}}}, ticker("top", "خبر")) << true << false
            << 20.0;
        QTest::newRow("an unknown position is the top left")
            << Json{{"clock", {{"position", "centre"}}}} << false << false << 20.0;
        QTest::newRow("right only counts at the end")
            << Json{{"clock", {{"position", "right_top"}}}} << false << false << 20.0;
    }

    void cornerPlacement()
    {
        QFETCH(Json, configuration);
        QFETCH(bool, bottom);
        QFETCH(bool, right);
        QFETCH(double, edgeDistance);

        const CornerPlacement clock = OverlayState::of(configOf(configuration)).clock.placement;
        QCOMPARE(clock.atBottom(), bottom);
        QCOMPARE(clock.atRight(), right);
        QCOMPARE(clock.edgeDistance(), edgeDistance);
        QCOMPARE(clock.sideDistance(), 20.0);

        // The badge follows the same rule with its own position.
        Json badgeConfiguration = configuration;
        const Json position =
            configuration.contains("clock") ? configuration["clock"]["position"] : "top_left";
        badgeConfiguration.erase("clock");
        badgeConfiguration["live_indicator"] = {{"enabled", true}, {"is_live", true}, {"position", position}};
        QCOMPARE(OverlayState::of(configOf(badgeConfiguration)).badge.placement, clock);
    }

    void clockLook_data()
    {
        QTest::addColumn<Json>("clock");
        QTest::addColumn<bool>("twentyFourHour");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("showsDate");

        QTest::newRow("defaults: 24 hours, white, with the date")
            << Json::object() << true << QColor(Qt::white) << true;
        QTest::newRow("12h gives AM/PM") << Json{{"format", "12h"}} << false << QColor(Qt::white) << true;
        QTest::newRow("only exactly 24h is 24 hours")
            << Json{{"format", "24H"}} << false << QColor(Qt::white) << true;
        QTest::newRow("colour and no date")
            << Json{{"color", "#22c55e"}, {"show_date", false}} << true << QColor(0x22, 0xc5, 0x5e) << false;
        QTest::newRow("an unreadable colour is white")
            << Json{{"color", "green-ish"}} << true << QColor(Qt::white) << true;
    }

    void clockLook()
    {
        QFETCH(Json, clock);
        QFETCH(bool, twentyFourHour);
        QFETCH(QColor, color);
        QFETCH(bool, showsDate);

        const OverlayState::Clock look = OverlayState::of(configOf({{"clock", clock}})).clock;
        QCOMPARE(look.twentyFourHour, twentyFourHour);
        QCOMPARE(look.color, color);
        QCOMPARE(look.showsDate, showsDate);
    }

    void badgeTitle_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none given") << QString() << QStringLiteral("مباشر");
        QTest::newRow("blanks only") << QStringLiteral("   ") << QStringLiteral("مباشر");
        QTest::newRow("trimmed") << QStringLiteral("  بث الحفل ") << QStringLiteral("بث الحفل");
    }

    void badgeTitle()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        const Json live = {{"enabled", true}, {"is_live", true}, {"title", title.toStdString()}};
        QCOMPARE(OverlayState::of(configOf({{"live_indicator", live}})).badge.title, shown);
    }

    void tickerLook_data()
    {
        QTest::addColumn<Json>("ticker");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasText");
        QTest::addColumn<double>("barHeight");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("textColor");
        QTest::addColumn<qint64>("crossingSeconds");
        QTest::addColumn<bool>("movesRight");

        const QColor red(185, 28, 28);
        const QColor white(Qt::white);
        QTest::newRow("defaults: bar of 46, red, white text, 20 s, moving right")
            << Json{{"text", "خبر"}} << QStringLiteral("خبر") << true << 46.0 << red << white << qint64(20)
            << true;
        QTest::newRow("blanks at the ends stay in the text")
            << Json{{"text", "  خبر عاجل  "}} << QStringLiteral("  خبر عاجل  ") << true << 46.0 << red
            << white << qint64(20) << true;
        QTest::newRow("blanks only: no bar") << Json{{"text", "   "}} << QStringLiteral("   ") << false
                                             << 46.0 << red << white << qint64(20) << true;
        QTest::newRow("font size 30 gives a bar of 54")
            << Json{{"text", "x"}, {"font_size", 30}} << QStringLiteral("x") << true << 54.0 << red << white
            << qint64(20) << true;
        QTest::newRow("colours, and unreadable ones fall back")
            << Json{{"text", "x"}, {"background_color", "#1e3a8a"}, {"text_color", "yellow"}}
            << QStringLiteral("x") << true << 46.0 << QColor(0x1e, 0x3a, 0x8a) << white << qint64(20) << true;
        QTest::newRow("speed 0 means 20 s")
            << Json{{"text", "x"}, {"speed_seconds", 0}} << QStringLiteral("x") << true << 46.0 << red
            << white << qint64(20) << true;
        QTest::newRow("speed -4 means 20 s")
            << Json{{"text", "x"}, {"speed_seconds", -4}} << QStringLiteral("x") << true << 46.0 << red
            << white << qint64(20) << true;
        QTest::newRow("speed 12") << Json{{"text", "x"}, {"speed_seconds", 12}} << QStringLiteral("x") << true
                                  << 46.0 << red << white << qint64(12) << true;
        QTest::newRow("RTL in capitals moves right")
            << Json{{"text", "x"}, {"direction", "RTL"}} << QStringLiteral("x") << true << 46.0 << red
            << white << qint64(20) << true;
        QTest::newRow("ltr moves left") << Json{{"text", "x"}, {"direction", "ltr"}} << QStringLiteral("x")
                                        << true << 46.0 << red << white << qint64(20) << false;
        QTest::newRow("anything else moves left")
            << Json{{"text", "x"}, {"direction", "right"}} << QStringLiteral("x") << true << 46.0 << red
            << white << qint64(20) << false;
    }

    void tickerLook()
    {
        QFETCH(Json, ticker);
        QFETCH(QString, text);
        QFETCH(bool, hasText);
        QFETCH(double, barHeight);
        QFETCH(QColor, background);
        QFETCH(QColor, textColor);
        QFETCH(qint64, crossingSeconds);
        QFETCH(bool, movesRight);

        ticker["enabled"] = true;
        const OverlayState::Ticker look = OverlayState::of(configOf({{"ticker", ticker}})).ticker;
        QCOMPARE(look.text, text);
        QCOMPARE(look.hasText, hasText);
        QCOMPARE(look.barHeight, barHeight);
        QCOMPARE(look.backgroundColor, background);
        QCOMPARE(look.textColor, textColor);
        QCOMPARE(look.crossingSeconds, crossingSeconds);
        QCOMPARE(look.movesRight, movesRight);
    }

    void emergencyLook_data()
    {
        QTest::addColumn<Json>("emergency");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<QColor>("bright");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<EmergencyStyle::Icon>("icon");
        QTest::addColumn<bool>("soundAlarm");

        const QColor red(220, 38, 38);
        const QColor darkRed(69, 10, 10);
        const QColor blue(37, 99, 235);
        const QColor darkBlue(30, 58, 138);
        using Icon = EmergencyStyle::Icon;
        QTest::newRow("only is_active: default title, critical, warning icon, full screen, siren")
            << Json{{"is_active", true}} << QStringLiteral("حالة طوارئ قصوى") << false << red << darkRed
            << Icon::Warning << true;
        QTest::newRow("warning is amber")
            << Json{{"is_active", true}, {"severity", "warning"}} << QStringLiteral("حالة طوارئ قصوى")
            << false << QColor(217, 119, 6) << QColor(69, 26, 3) << Icon::Warning << true;
        QTest::newRow("Critical with a capital is blue")
            << Json{{"is_active", true}, {"severity", "Critical"}} << QStringLiteral("حالة طوارئ قصوى")
            << false << blue << darkBlue << Icon::Warning << true;
        QTest::newRow("FIRE in capitals is the flame")
            << Json{{"is_active", true}, {"alert_type", "FIRE"}, {"title", "حريق"}} << QStringLiteral("حريق")
            << false << red << darkRed << Icon::Flame << true;
        QTest::newRow("evacuation") << Json{{"is_active", true}, {"alert_type", "evacuation"}}
                                    << QStringLiteral("حالة طوارئ قصوى") << false << red << darkRed
                                    << Icon::Evacuation << true;
        QTest::newRow("security") << Json{{"is_active", true}, {"alert_type", "security"}}
                                  << QStringLiteral("حالة طوارئ قصوى") << false << red << darkRed
                                  << Icon::Shield << true;
        QTest::newRow("weather") << Json{{"is_active", true}, {"alert_type", "weather"}}
                                 << QStringLiteral("حالة طوارئ قصوى") << false << red << darkRed
                                 << Icon::Thunderstorm << true;
        QTest::newRow("medical") << Json{{"is_active", true}, {"alert_type", "medical"}}
                                 << QStringLiteral("حالة طوارئ قصوى") << false << red << darkRed
                                 << Icon::Medical << true;
        QTest::newRow("general and anything else: warning")
            << Json{{"is_active", true}, {"alert_type", "flood"}} << QStringLiteral("حالة طوارئ قصوى")
            << false << red << darkRed << Icon::Warning << true;
        QTest::newRow("banner, silent") << Json{{"is_active", true},
                                                {"display_mode", "banner"},
                                                {"severity", "warning"},
                                                {"sound_alarm", false}}
                                        << QStringLiteral("حالة طوارئ قصوى") << true << QColor(217, 119, 6)
                                        << QColor(69, 26, 3) << Icon::Warning << false;
        QTest::newRow("only exactly banner is a banner")
            << Json{{"is_active", true}, {"display_mode", "Banner"}} << QStringLiteral("حالة طوارئ قصوى")
            << false << red << darkRed << Icon::Warning << true;
    }

    void emergencyLook()
    {
        QFETCH(Json, emergency);
        QFETCH(QString, title);
        QFETCH(bool, banner);
        QFETCH(QColor, bright);
        QFETCH(QColor, dark);
        QFETCH(EmergencyStyle::Icon, icon);
        QFETCH(bool, soundAlarm);

        const OverlayState state = OverlayState::of(configOf({{"emergency", emergency}}));
        QVERIFY(state.emergencyShown);
        QCOMPARE(state.emergency.title, title);
        QCOMPARE(state.emergency.banner, banner);
        QCOMPARE(state.emergency.brightColor, bright);
        QCOMPARE(state.emergency.darkColor, dark);
        QCOMPARE(state.emergency.icon, icon);
        QCOMPARE(state.emergency.soundAlarm, soundAlarm);
    }

    void overlaysReturnUnchangedAfterAnAlert()
    {
        Json calm = withTicker(
            {{"clock", {{"position", "bottom_right"}, {"format", "12h"}}}, {"live_indicator", kLive}},
            ticker("bottom", "خبر عاجل", 26));
        Json alarmed = calm;
        alarmed["emergency"] = kEmergency;

        const OverlayState before = OverlayState::of(configOf(calm));
        const OverlayState during = OverlayState::of(configOf(alarmed));
        QVERIFY(before.clockShown && before.tickerShown && before.liveBadgeShown);
        QVERIFY(!during.clockShown && !during.tickerShown && !during.liveBadgeShown);
        QCOMPARE(during.clock, before.clock);
        QCOMPARE(during.ticker, before.ticker);
        QCOMPARE(during.badge, before.badge);
        QCOMPARE(OverlayState::of(configOf(calm)), before);
    }

    void viewsHearOnlyOfChanges()
    {
        ManualClock clock;
        PlayerOverlays overlays({clock});
        QSignalSpy changed(&overlays, &PlayerOverlays::changed);
        const Json ticker = {{"ticker", {{"enabled", true}, {"position", "bottom"}, {"text", "خبر"}}}};
        overlays.show(configOf(ticker));
        QCOMPARE(changed.size(), 1);
        overlays.show(configOf(ticker)); // the next heartbeat's same configuration
        QCOMPARE(changed.size(), 1);
        overlays.show(configOf({{"emergency", kEmergency}}));
        QCOMPARE(changed.size(), 2);
        QVERIFY(overlays.isEmergencyShown());
        QVERIFY(!overlays.isTickerShown());
    }
};

QTEST_GUILESS_MAIN(TestOverlayState)
#include "tst_overlay_state.moc"
