// Which overlay layers a configuration draws: a value of the configuration alone.
#include "PlaybackFixtures.h"
#include "player/OverlayState.h"
#include "player/PlayerOverlays.h"

#include <QSignalSpy>
#include <QTest>

namespace {
const Json kEmergency = {
    {"is_active", true}, {"title", "إخلاء"}, {"message", "اخرجوا"}, {"severity", "high"}};
const Json kLive = {{"enabled", true}, {"is_live", true}, {"stream_url", "https://live.test/a.m3u8"}};
} // namespace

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

    void viewsHearOnlyOfChanges()
    {
        PlayerOverlays overlays;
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
