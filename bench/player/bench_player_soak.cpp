// Soak run of the player: a playlist of 1-second items (pictures and announcements alternating) looped
// for N transitions through the real player screen, its content layer and the real QML window, on the
// manual clock. Prints the process's resident memory and the live item views at the start, every
// tenth of the run and at the end. Memory must not grow with the number of transitions; nothing here
// asserts it, the figures are read. Each figure is taken right after an advance, so two views are alive:
// the new item's and the previous one, still in its 250 ms cross-fade.
//
//   bench/player/bench_player_soak [--transitions N]      (default 5000; offscreen unless QT_QPA_PLATFORM)

#include "ManagementSimulator.h"
#include "SampleContent.h"
#include "ScreenViewHarness.h"
#include "TestProfile.h"
#include "cache/MediaCache.h"
#include "items/ContentLayer.h"
#include "items/ItemView.h"
#include "items/ItemViewModel.h"
#include "player/PlayerScreen.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "state/PreferenceKeys.h"
#include "ui/PageStack.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <cstdio>

using Json = nlohmann::ordered_json;

namespace {

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

Json oneSecondPlaylist(const QStringList& pictures)
{
    Json items = Json::array();
    int id = 1;
    for (const QString& picture : pictures) {
        items.push_back({{"id", id++}, {"type", "image"}, {"duration", 1}, {"url", picture.toStdString()}});
        items.push_back(
            {{"id", id++},
             {"type", "announcement"},
             {"duration", 1},
             {"custom_content", {{"title", "إعلان " + std::to_string(id)}, {"body", "نص الإعلان"}}}});
    }
    return {{"screen", {{"revision", 1}}}, {"playlist", {{"id", 1}, {"items", items}}}};
}

void report(const char* when, int transitions, const PlayerScreen& player, qint64 elapsedMs)
{
    std::printf(
        "%-6s transitions %5d  rss %7ld kB  live item views %d  views in layer %d  index %d  %6.1f s\n", when,
        transitions, residentKilobytes(), ItemView::liveCount(), player.contentLayer()->views()->count(),
        player.currentIndex(), static_cast<double>(elapsedMs) / 1000.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    TestProfile profile;
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    const QCommandLineOption transitionsOption(QStringLiteral("transitions"),
                                               QStringLiteral("Transitions to run."), QStringLiteral("n"),
                                               QStringLiteral("5000"));
    parser.addOption(transitionsOption);
    parser.process(app);
    const int transitions = parser.value(transitionsOption).toInt();

    ManagementSimulator simulator;
    if (!simulator.start())
        return 1;
    const QStringList pictures = SampleContent::install(simulator, QString());
    simulator.setConfiguration(oneSecondPlaylist(pictures), 1);

    ScreenViewHarness ui;
    ui.platform.preferences.setValue(PreferenceKeys::serverBaseUrl, simulator.baseUrlText());
    ui.platform.secureStore.put(PreferenceKeys::deviceToken, simulator.issuedToken());
    ui.context->api().loadServerBaseUrl();
    ui.context->mediaCache().ensureReady();
    PlayerScreen* player = ui.screens->createPlayerScreen();
    ui.pages->push(player);
    // The module's own files resolve its singletons; without this Qt 6.4 can spin looking for them.
    ui.engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!ui.load(1280, 720))
        return 1;

    const auto settle = [&ui] {
        (void)QTest::qWaitFor([&ui] { return ui.context->api().requestsInFlight() == 0; }, 5000);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    settle();
    // Let the pictures reach the cache before the first figure, so the run measures playing only.
    for (int i = 0; i < 40; ++i) {
        ui.platform.clock.advanceBy(250);
        ui.settle(25);
    }

    QElapsedTimer elapsed;
    elapsed.start();
    int done = 0;
    const auto step = [&] {
        const int before = player->currentIndex();
        ui.platform.clock.advanceBy(1000);
        settle();
        if (player->currentIndex() != before)
            ++done;
    };
    // Warm-up: one full loop, so every picture was decoded once.
    for (int i = 0; i < 2 * static_cast<int>(pictures.size()); ++i)
        step();
    done = 0;
    report("start", done, *player, elapsed.elapsed());
    const int tenth = std::max(1, transitions / 10);
    while (done < transitions) {
        step();
        if (done % tenth == 0 && done < transitions)
            report("", done, *player, elapsed.elapsed());
    }
    report("end", done, *player, elapsed.elapsed());
    return 0;
}
