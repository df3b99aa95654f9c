// The emergency overlay: its pulse, its layout, and the siren across the configurations of an alert,
// against a fake audio player.
#include "FakeAudioPlayer.h"
#include "ManualClock.h"
#include "PlaybackFixtures.h"
#include "player/EmergencyLayout.h"
#include "player/EmergencyOverlay.h"
#include "player/EmergencyStyle.h"
#include "player/PlayerOverlays.h"

#include <QTest>
#include <algorithm>

namespace {

// A configuration: "-" has no alert; otherwise the alert's members, e.g. R"({"sound_alarm":false})".
Json configurationOf(const QString& alert)
{
    if (alert == u"-")
        return {{"emergency", {{"is_active", false}}}};
    Json emergency = Json::parse(alert.toStdString());
    emergency["is_active"] = true;
    return {{"emergency", emergency}};
}

bool anyPlaying(const FakeAudioPlayerFactory& audio)
{
    return std::any_of(audio.players.cbegin(), audio.players.cend(),
                       [](const auto& player) { return player->playing && !player->destroyed; });
}

// Within one step of each 8-bit channel: a blend halfway lands between two values.
bool nearColor(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 1 && qAbs(a.green() - b.green()) <= 1 &&
           qAbs(a.blue() - b.blue()) <= 1 && a.alpha() == b.alpha();
}

int livePlayers(const FakeAudioPlayerFactory& audio)
{
    return int(std::count_if(audio.players.cbegin(), audio.players.cend(),
                             [](const auto& player) { return !player->destroyed; }));
}

} // namespace

class TestEmergencyOverlay : public QObject {
    Q_OBJECT

private slots:
    void pulse_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("pulse");
        QTest::newRow("start") << qint64(0) << 0.0;
        QTest::newRow("half way up") << qint64(325) << 0.5;
        QTest::newRow("top at 650 ms") << qint64(650) << 1.0;
        QTest::newRow("half way down") << qint64(975) << 0.5;
        QTest::newRow("back at 1300 ms") << qint64(1300) << 0.0;
        QTest::newRow("and again") << qint64(1300 * 7 + 650) << 1.0;
    }
    void pulse()
    {
        QFETCH(qint64, ms);
        QFETCH(double, pulse);
        QCOMPARE(EmergencyOverlay::pulseAt(ms), pulse);
    }

    // The full-screen background from the bright colour to the dark one, channel by channel: each
    // severity's dark shade has channels of its own, so a channel blended towards another shows.
    void backgroundAlongThePulse_data()
    {
        QTest::addColumn<QString>("severity");
        QTest::addColumn<double>("pulse");
        QTest::addColumn<QColor>("background");
        QTest::newRow("critical at the start") << QStringLiteral("critical") << 0.0 << QColor(220, 38, 38);
        QTest::newRow("critical halfway") << QStringLiteral("critical") << 0.5 << QColor(145, 24, 24);
        QTest::newRow("critical at the far end") << QStringLiteral("critical") << 1.0 << QColor(69, 10, 10);
        QTest::newRow("warning halfway") << QStringLiteral("warning") << 0.5 << QColor(143, 73, 5);
        QTest::newRow("warning at the far end") << QStringLiteral("warning") << 1.0 << QColor(69, 26, 3);
        QTest::newRow("info halfway") << QStringLiteral("info") << 0.5 << QColor(34, 79, 187);
        QTest::newRow("info at the far end") << QStringLiteral("info") << 1.0 << QColor(30, 58, 138);
        QTest::newRow("beyond the far end stays dark")
            << QStringLiteral("info") << 1.5 << QColor(30, 58, 138);
    }
    void backgroundAlongThePulse()
    {
        QFETCH(QString, severity);
        QFETCH(double, pulse);
        QFETCH(QColor, background);
        const QColor drawn = EmergencyStyle::blend(EmergencyStyle::brightColor(severity),
                                                   EmergencyStyle::darkColor(severity), pulse);
        QVERIFY2(nearColor(drawn, background),
                 qPrintable(drawn.name() + QStringLiteral(" instead of ") + background.name()));
    }

    void compactBelow550_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("iconSize");
        QTest::addColumn<double>("titleSize");
        QTest::newRow("500 high: compact") << 500.0 << true << 44.0 << 22.0;
        QTest::newRow("549.5 high: compact") << 549.5 << true << 44.0 << 22.0;
        QTest::newRow("550 high: normal") << 550.0 << false << 80.0 << 40.0;
        QTest::newRow("1080 high: normal") << 1080.0 << false << 80.0 << 40.0;
    }
    void compactBelow550()
    {
        QFETCH(double, height);
        QFETCH(bool, compact);
        QFETCH(double, iconSize);
        QFETCH(double, titleSize);
        EmergencyLayout layout;
        layout.setAvailableSize(QSizeF(3000, height));
        QCOMPARE(layout.isCompact(), compact);
        QCOMPARE(layout.iconSize(), iconSize);
        QCOMPARE(layout.titleSize(), titleSize);
    }

    // The siren is decided by the configuration that starts the alert; later ones that keep it change
    // only what is shown; the end stops and releases it.
    void sirenAcrossConfigurations_data()
    {
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<int>("playersMade");
        QTest::addColumn<bool>("sounding");
        QTest::addColumn<int>("released");

        QTest::newRow("an alert with the defaults sounds")
            << QStringList{QStringLiteral("{}")} << 1 << true << 0;
        QTest::newRow("a silent alert stays silent when a later one asks for sound")
            << QStringList{QStringLiteral(R"({"sound_alarm":false})"),
                           QStringLiteral(R"({"sound_alarm":true})")}
            << 0 << false << 0;
        QTest::newRow("the siren goes on when a later one turns sound off")
            << QStringList{QStringLiteral("{}"), QStringLiteral(R"({"sound_alarm":false})")} << 1 << true
            << 0;
        QTest::newRow("new texts, kind, severity and mode do not restart it")
            << QStringList{QStringLiteral(R"({"title":"حريق"})"),
                           QStringLiteral(
                               R"({"title":"إخلاء","alert_type":"evacuation","severity":"warning"})"),
                           QStringLiteral(R"({"display_mode":"banner"})")}
            << 1 << true << 0;
        QTest::newRow("the end stops and releases it")
            << QStringList{QStringLiteral("{}"), QStringLiteral("-")} << 1 << false << 1;
        QTest::newRow("a new alert after the end sounds anew")
            << QStringList{QStringLiteral("{}"), QStringLiteral("-"), QStringLiteral("{}")} << 2 << true << 1;
        QTest::newRow("a silent alert after a loud one is silent")
            << QStringList{QStringLiteral("{}"), QStringLiteral("-"),
                           QStringLiteral(R"({"sound_alarm":false})")}
            << 1 << false << 1;
    }
    void sirenAcrossConfigurations()
    {
        QFETCH(QStringList, alerts);
        QFETCH(int, playersMade);
        QFETCH(bool, sounding);
        QFETCH(int, released);

        ManualClock clock;
        FakeAudioPlayerFactory audio;
        PlayerOverlays overlays({clock, &audio});
        for (const QString& alert : alerts)
            overlays.show(configOf(configurationOf(alert)));

        QCOMPARE(audio.players.size(), playersMade);
        QCOMPARE(anyPlaying(audio), sounding);
        int releasedPlayers = 0;
        for (const auto& player : audio.players) {
            QCOMPARE(player->plays, 1);
            QCOMPARE(player->source, EmergencyOverlay::kSirenSource);
            QCOMPARE(player->volume, 1.0);
            if (player->destroyed) {
                ++releasedPlayers;
                QVERIFY(player->stops >= 1);
            }
        }
        QCOMPARE(releasedPlayers, released);
    }

    void siren_asset_is_shipped()
    {
        QFile siren(QStringLiteral(":/velquor/sounds/siren.mp3"));
        QVERIFY(siren.open(QIODevice::ReadOnly));
        const QByteArray head = siren.read(4);
        // An MPEG audio frame header: 11 sync bits.
        QVERIFY(head.size() == 4 && quint8(head.at(0)) == 0xFF && (quint8(head.at(1)) & 0xE0) == 0xE0);
        QVERIFY(siren.size() > 10'000);
    }

    void withoutSoundTheAlertShowsSilently()
    {
        ManualClock clock;
        PlayerOverlays overlays({clock});
        overlays.show(configOf(configurationOf(QStringLiteral("{}"))));
        QVERIFY(overlays.emergency()->isActive());
        QVERIFY(!overlays.emergency()->hasSiren());
    }

    void pulseRunsOnlyWhileTheFullScreenAlertIsShown()
    {
        ManualClock clock;
        PlayerOverlays overlays({clock});
        EmergencyOverlay* alert = overlays.emergency();
        overlays.show(configOf(configurationOf(QStringLiteral(R"({"severity":"warning"})"))));
        QVERIFY(alert->isPulsing());
        QCOMPARE(alert->backgroundColor(), QColor(217, 119, 6));
        clock.advanceBy(650);
        QVERIFY(qAbs(alert->pulse() - 1.0) < 0.06);
        QVERIFY(qAbs(alert->iconScale() - 1.1) < 0.006);

        overlays.show(configOf(configurationOf(QStringLiteral(R"({"display_mode":"banner"})"))));
        QVERIFY(alert->isActive());
        QVERIFY(alert->isBanner());
        QVERIFY(!alert->isPulsing());

        overlays.show(configOf(configurationOf(QStringLiteral("{}"))));
        QVERIFY(alert->isPulsing());

        overlays.show(configOf(configurationOf(QStringLiteral("-"))));
        QVERIFY(!alert->isActive());
        QVERIFY(!alert->isPulsing());
    }

    void closingTheScreenSilencesTheSiren()
    {
        ManualClock clock;
        FakeAudioPlayerFactory audio;
        PlayerOverlays overlays({clock, &audio});
        overlays.show(configOf(configurationOf(QStringLiteral("{}"))));
        QVERIFY(anyPlaying(audio));
        overlays.stop();
        QVERIFY(!anyPlaying(audio));
        QCOMPARE(livePlayers(audio), 0);
        QCOMPARE(clock.activeTimerCount(), 0);
        // A late configuration of a closing screen starts nothing.
        overlays.show(configOf(configurationOf(QStringLiteral("{}"))));
        QCOMPARE(audio.players.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestEmergencyOverlay)
#include "tst_emergency_overlay.moc"
