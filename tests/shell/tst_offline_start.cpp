// The offline start across what a technician does to a display: the last configuration on screen is
// kept beside the cache so that a restart without the server plays it at once. It must belong to the
// server and the pairing on the display now: an unpairing, a new pairing or another server address must
// never bring back the old one, emergency siren and all. And it must survive the settings panel's cache
// clearing. Each case runs the player as the process does: start-up, the screen factory's screens, the
// real media cache and stored copy in a profile of the test's own, and simulators on loopback; a
// restart is a new run over the same stored preferences, credentials and data folder.
#include "EventLoopIdle.h"
#include "FakePlatform.h"
#include "ManagementSimulator.h"
#include "TestProfile.h"
#include "cache/MediaCache.h"
#include "cache/StoredConfiguration.h"
#include "player/PlayerScreen.h"
#include "player/PlayerWaiting.h"
#include "player/SettingsEntry.h"
#include "screens/ConfirmationDialog.h"
#include "screens/PairingScreen.h"
#include "screens/PinLockDialog.h"
#include "screens/ServerAddressDialog.h"
#include "screens/SettingsPanel.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "shell/Startup.h"
#include "state/PreferenceKeys.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

using Json = nlohmann::ordered_json;

namespace {

const QString kSync = ManagementSimulator::kSyncPath;
const QString kHeartbeat = ManagementSimulator::kHeartbeatPath;
const QString kPin = QStringLiteral("2468");

QByteArray picture(QRgb colour)
{
    QImage image(48, 27, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Two pictures of the server's own, and when asked a full-screen alert with its siren.
Json configuration(bool alert)
{
    Json items = Json::array();
    for (int id = 1; id <= 2; ++id)
        items.push_back({{"id", id},
                         {"type", "image"},
                         {"duration", 10},
                         {"url", "/media/p" + std::to_string(id) + ".png"}});
    Json configuration = {{"screen", {{"id", 1}, {"revision", 1}}},
                          {"layout", {{"sync_interval_seconds", 5}}},
                          {"playlist", {{"id", 1}, {"items", items}}}};
    if (alert)
        configuration["emergency"] = {{"is_active", true},
                                      {"title", "إخلاء فوري"},
                                      {"message", "يرجى التوجه إلى أقرب مخرج"},
                                      {"sound_alarm", true}};
    return configuration;
}

// One run of the player process: the services, the page stack, the screens and start-up, over the
// display's lasting state (the fake platform keeps the preferences and credentials, the test profile
// the data folder with the cache and the stored copy).
struct PlayerRun {
    explicit PlayerRun(FakePlatform& platform)
        : context(platform.services())
        , snackBar(pages, platform.clock)
        , screens(context, pages, snackBar)
        , startup(context, screens)
    {
    }

    // Start-up, then its first screen on the stack (the splash left out).
    bool boot()
    {
        Screen* first = nullptr;
        startup.run([&first](Screen* screen) { first = screen; });
        if (!QTest::qWaitFor([&first] { return first != nullptr; }, 5000))
            return false;
        pages.push(first);
        return settle();
    }
    // Every request sent has been answered (loopback: milliseconds).
    bool settle()
    {
        QCoreApplication::processEvents();
        return QTest::qWaitFor([this] { return context.api().requestsInFlight() == 0; }, 5000);
    }
    [[nodiscard]] PlayerScreen* player() const { return qobject_cast<PlayerScreen*>(pages.currentPage()); }
    [[nodiscard]] PairingScreen* pairing() const { return qobject_cast<PairingScreen*>(pages.currentPage()); }
    template <typename T> [[nodiscard]] T* on() const { return qobject_cast<T*>(pages.currentScreen()); }

    AppContext context;
    PageStack pages;
    AppSnackBar snackBar;
    ScreenFactory screens;
    Startup startup;
};

// A display paired with the first server, which plays `configuration(alert)`; the second server is
// another installation.
struct DisplayBox {
    TestProfile profile;
    FakePlatform platform;
    ManagementSimulator first;
    ManagementSimulator second;
    std::unique_ptr<PlayerRun> run;

    explicit DisplayBox(bool alert)
    {
        if (!first.start() || !second.start())
            qFatal("simulators did not start");
        for (ManagementSimulator* server : {&first, &second}) {
            server->addFile(QStringLiteral("/media/p1.png"), picture(0xffd02020), "image/png");
            server->addFile(QStringLiteral("/media/p2.png"), picture(0xff20c040), "image/png");
        }
        first.setIssuedToken(QStringLiteral("token-of-the-first-pairing"));
        first.setConfiguration(configuration(alert), 1);
        platform.preferences.setValue(PreferenceKeys::serverBaseUrl, first.baseUrlText());
        platform.secureStore.put(PreferenceKeys::deviceToken, first.issuedToken());
        platform.secureStore.put(PreferenceKeys::settingsPin, kPin);
    }

    [[nodiscard]] bool restart()
    {
        run.reset();
        run = std::make_unique<PlayerRun>(platform);
        return run->boot();
    }
    // The clock in one-second steps, the network answering in between.
    [[nodiscard]] bool advance(qint64 ms)
    {
        for (; ms > 0; ms -= 1000) {
            platform.clock.advanceBy(std::min<qint64>(ms, 1000));
            if (!run->settle())
                return false;
        }
        return true;
    }
    // Lets the cache's downloads run until `done`: real time for the transfers, the clock for the
    // pauses between them.
    [[nodiscard]] bool downloadUntil(const std::function<bool()>& done)
    {
        MediaCache& cache = run->context.mediaCache();
        for (int step = 0; step < 200 && !done(); ++step) {
            (void)QTest::qWaitFor([&] { return done() || !cache.isWorkerRunning() || cache.isPausing(); },
                                  5000);
            platform.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
        }
        return done();
    }
    [[nodiscard]] QString storedFile() const
    {
        return run->context.mediaCache().directory() + u'/' + StoredConfiguration::kFileName;
    }
    [[nodiscard]] bool picturesCached() const
    {
        MediaCache& cache = run->context.mediaCache();
        return cache.isCached(run->context.api().currentServerBaseUrl() + QStringLiteral("/media/p1.png"),
                              true) &&
               cache.isCached(run->context.api().currentServerBaseUrl() + QStringLiteral("/media/p2.png"),
                              true);
    }
    [[nodiscard]] bool sirenSounds() const
    {
        return std::any_of(platform.audio.players.begin(), platform.audio.players.end(),
                           [](const auto& player) { return player->playing; });
    }

    // The technician's way in: the settings button, the PIN, the panel with its facts.
    [[nodiscard]] SettingsPanel* openSettings() const
    {
        run->player()->settingsEntry()->openSettings();
        auto* lock = run->on<PinLockDialog>();
        if (!lock)
            return nullptr;
        (void)lock->editPin(kPin, static_cast<int>(kPin.size()));
        lock->unlock();
        if (!QTest::qWaitFor([this] { return run->on<SettingsPanel>() != nullptr; }, 5000))
            return nullptr;
        SettingsPanel* panel = run->on<SettingsPanel>();
        return QTest::qWaitFor([panel] { return !panel->isLoading(); }, 5000) ? panel : nullptr;
    }
    // Plays the first server's configuration, the stored copy written.
    [[nodiscard]] bool playing()
    {
        return restart() && run->player() &&
               QTest::qWaitFor([this] { return run->player()->showsContent(); }) &&
               QFile::exists(storedFile());
    }
    // "فك الاقتران" and its confirmation; `closePanel`: the panel is closed while the server is told.
    [[nodiscard]] bool unpair(bool closePanel)
    {
        SettingsPanel* panel = openSettings();
        if (!panel)
            return false;
        panel->unpair();
        auto* question = run->on<ConfirmationDialog>();
        if (!question)
            return false;
        question->confirm();
        // In the same turn: the server has not answered yet.
        if (closePanel)
            panel->closePanel();
        if (!QTest::qWaitFor([this] { return !platform.secureStore.stored(PreferenceKeys::deviceToken); }))
            return false;
        processEventsUntilIdle(); // the store's answer, and what the unpairing does after it
        return run->settle();
    }
    // A new code on the pairing screen, at `server`, which then fails every answer but the pairing.
    [[nodiscard]] bool pairAgain(ManagementSimulator& server, bool viaServerPage)
    {
        server.setIssuedToken(QStringLiteral("token-of-the-second-pairing"));
        server.setAcceptedPairingCodes({QStringLiteral("NEWCODE")});
        server.setRoute("GET", kSync, SimulatedResponse::json(500, {{"message", "down"}}));
        server.setRoute("POST", kHeartbeat, SimulatedResponse::json(500, {{"message", "down"}}));
        PairingScreen* pairing = run->pairing();
        if (!pairing)
            return false;
        if (viaServerPage) {
            pairing->openServerSettings();
            auto* page = qobject_cast<ServerAddressDialog*>(run->pages.currentPage());
            if (!page)
                return false;
            page->setAddressText(server.baseUrlText());
            page->save();
            if (!QTest::qWaitFor([this] { return run->pairing() != nullptr; }))
                return false;
        }
        (void)pairing->editCode(QStringLiteral("NEWCODE"), 7);
        (void)pairing->editPin(kPin, static_cast<int>(kPin.size()));
        pairing->pair();
        return QTest::qWaitFor([this] { return run->player() != nullptr && run->player()->isStarted(); }) &&
               run->settle();
    }
    // What a new pairing must show until its server answers: the waiting view and its countdown.
    [[nodiscard]] bool waitsForTheServer() const
    {
        PlayerScreen* player = run->player();
        return player && !player->showsContent() && !player->configuration() &&
               player->waiting()->isCountdownRunning() && !sirenSounds();
    }
};

} // namespace

class TestOfflineStart : public QObject {
    Q_OBJECT

private slots:
    // Unpaired and paired again (another code, another token, maybe another server) while the new
    // server fails its first answers: the display waits for it instead of playing the old pairing's
    // alert with its siren, now and after a restart.
    void newPairingNeverPlaysTheOldOne_data()
    {
        QTest::addColumn<bool>("otherServer");
        QTest::addColumn<bool>("closePanel");
        QTest::addColumn<bool>("restartBeforePairing");
        QTest::newRow("paired again at the same server") << false << false << false;
        QTest::newRow("paired again at another server") << true << false << false;
        QTest::newRow("panel closed while the server is told, paired after a restart")
            << false << true << true;
    }

    void newPairingNeverPlaysTheOldOne()
    {
        QFETCH(bool, otherServer);
        QFETCH(bool, closePanel);
        QFETCH(bool, restartBeforePairing);
        DisplayBox display(true);
        QVERIFY(display.playing());
        QVERIFY(display.sirenSounds());

        QVERIFY(display.unpair(closePanel));
        QVERIFY(!QFile::exists(display.storedFile()));
        if (restartBeforePairing)
            QVERIFY(display.restart());
        QVERIFY(display.run->pairing());
        QVERIFY(display.pairAgain(otherServer ? display.second : display.first, otherServer));

        QVERIFY2(display.waitsForTheServer(), "the previous pairing's content is on screen");
        QVERIFY(display.advance(30'000)); // retries fail meanwhile
        QVERIFY(display.waitsForTheServer());
        QVERIFY(display.restart());
        QVERIFY(display.waitsForTheServer());
    }

    // The settings panel's server address is changed to another installation, which does not answer:
    // after a restart the display waits for it instead of playing the first server's content.
    void anotherServerAddressNeverPlaysTheOldServersContent()
    {
        DisplayBox display(true);
        QVERIFY(display.playing());
        SettingsPanel* panel = display.openSettings();
        QVERIFY(panel);
        panel->changeServerAddress();
        auto* page = qobject_cast<ServerAddressDialog*>(display.run->pages.currentPage());
        QVERIFY(page);
        display.second.setRoute("GET", kSync, SimulatedResponse::json(500, {{"message", "down"}}));
        display.second.setRoute("POST", kHeartbeat, SimulatedResponse::json(500, {{"message", "down"}}));
        page->setAddressText(display.second.baseUrlText());
        page->save();
        QTRY_COMPARE(display.run->on<SettingsPanel>(), panel);
        QVERIFY(!QFile::exists(display.storedFile()));

        QVERIFY(display.restart());
        QVERIFY2(display.waitsForTheServer(), "the first server's content is on screen");
    }

    // A stored file of the build before this one holds the server's configuration alone, without whom
    // it was stored for. A paired display plays it (that build kept it only while paired, from its
    // server's answers); one that build left behind after an unpairing ends with the next pairing.
    void earlierBuildsStoredFile_data()
    {
        QTest::addColumn<bool>("unpairedBefore");
        QTest::addColumn<bool>("played");
        QTest::newRow("paired, restarted without the server") << false << true;
        QTest::newRow("left by an unpairing, paired again") << true << false;
    }

    void earlierBuildsStoredFile()
    {
        QFETCH(bool, unpairedBefore);
        QFETCH(bool, played);
        DisplayBox display(true);
        if (unpairedBefore)
            display.platform.secureStore.remove(PreferenceKeys::deviceToken, nullptr, [](bool) {});
        else
            display.first.stop();
        QVERIFY(display.restart());
        QFile file(display.storedFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(configuration(true).dump()));
        file.close();

        if (unpairedBefore) {
            QVERIFY(display.run->pairing());
            QVERIFY(display.pairAgain(display.first, false));
        } else {
            QVERIFY(display.restart());
        }
        QVERIFY(display.run->player());
        QCOMPARE(display.run->player()->showsContent(), played);
        QCOMPARE(display.waitsForTheServer(), !played);
    }

    // "تنظيف" empties the cache under the configuration on screen: its stored copy and its files come
    // back at once, so a restart without the network still plays it.
    void clearedCacheKeepsTheOfflineStart()
    {
        DisplayBox display(false);
        QVERIFY(display.playing());
        QVERIFY(display.downloadUntil([&display] { return display.picturesCached(); }));
        SettingsPanel* panel = display.openSettings();
        QVERIFY(panel);
        display.first.clearRequests();

        panel->clearCache();
        QTRY_VERIFY(!panel->isClearing());
        QVERIFY2(QFile::exists(display.storedFile()),
                 "the stored configuration is gone until the next revision");
        QVERIFY(display.run->context.mediaCache().isWorkerRunning());
        QVERIFY2(display.downloadUntil([&display] { return display.picturesCached(); }),
                 "the playlist's files are not fetched again");
        QCOMPARE(display.first.requestCount(QStringLiteral("/media/p2.png")), 1);

        display.first.stop();
        QVERIFY(display.restart());
        QVERIFY(display.run->player());
        QVERIFY2(display.run->player()->showsContent(),
                 "a restart without the network shows the waiting view");
        QVERIFY(display.picturesCached());
    }
};

QTEST_MAIN(TestOfflineStart)
#include "tst_offline_start.moc"
