// Memory of the player's web pages: PSS of this process and of its web engine children, with one page
// shown, and while two pages take turns 200 times (each turn a new view and a new page, as the playlist
// makes them), every 25 turns and with a verdict on the growth between turn 100 and the last. Prints
// figures; asserts nothing. Diagnostics: BENCH_WEB_GC=1 collects the QML engine's garbage and
// BENCH_WEB_TRIM=1 returns freed heap to the system before each sample (they tell memory still in use
// from memory only not yet handed back).

#include "ManagementSimulator.h"
#include "ManualClock.h"
#include "WebTestPages.h"
#include "adapters/SceneGraphChoice.h"
#include "adapters/WebEngineViewEngine.h"
#include "foundation/Log.h"
#include "foundation/ProcessAllocator.h"
#include "media/web/WebProfile.h"
#include "media/web/WebViewSignage.h"
#include "ui/ModuleUrl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

// PSS of a process and the part of it that is its own memory (anonymous and shared memory, no files).
struct Pss {
    qint64 totalKiB = 0;
    qint64 memoryKiB = 0;
};

Pss pssOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    Pss pss;
    if (!file.open(QIODevice::ReadOnly))
        return pss;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const qint64 kib = line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
        if (line.startsWith("Pss:"))
            pss.totalKiB = kib;
        else if (line.startsWith("Pss_Anon:") || line.startsWith("Pss_Shmem:"))
            pss.memoryKiB += kib;
    }
    return pss;
}

qint64 parentOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    // The fields after the command name, which may itself hold spaces.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return fields.value(1).toLongLong();
}

struct Tree {
    Pss total;
    Pss player;
    int processes = 0;

    [[nodiscard]] qint64 webKiB() const { return total.totalKiB - player.totalKiB; }
    [[nodiscard]] qint64 webMemoryKiB() const { return total.memoryKiB - player.memoryKiB; }
};

// This process and every process below it (the web engine's zygote, GPU and render processes).
Tree processTree()
{
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> members{self};
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    bool grew = true;
    while (grew) {
        grew = false;
        for (const QString& entry : entries) {
            bool ok = false;
            const qint64 pid = entry.toLongLong(&ok);
            if (ok && !members.contains(pid) && members.contains(parentOf(pid))) {
                members.append(pid);
                grew = true;
            }
        }
    }
    Tree tree;
    for (qint64 pid : members) {
        const Pss pss = pssOf(pid);
        tree.total.totalKiB += pss.totalKiB;
        tree.total.memoryKiB += pss.memoryKiB;
        if (pid == self)
            tree.player = pss;
    }
    tree.processes = static_cast<int>(members.size());
    return tree;
}

// The player's own PSS by kind of mapping: the main heap, other anonymous memory (malloc's thread arenas,
// the engine's allocator, the V4 heap), shared memory (frames handed between processes), files.
void printKinds()
{
    QFile file(QStringLiteral("/proc/self/smaps"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    qint64 heap = 0, anonymous = 0, shared = 0, files = 0;
    qint64* kind = &anonymous;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields.at(0).contains('-') && !line.endsWith(':')) {
            const QByteArray name = fields.size() > 5 ? fields.at(5) : QByteArray();
            if (name == "[heap]")
                kind = &heap;
            else if (name.isEmpty() || name.startsWith('['))
                kind = &anonymous;
            else if (name.startsWith("/dev/shm") || name.startsWith("/memfd:") || name.startsWith("/SYSV"))
                kind = &shared;
            else
                kind = &files;
        } else if (line.startsWith("Pss:")) {
            *kind += fields.value(1).toLongLong();
        }
    }
    // What malloc has handed out and not had back, over all its arenas: a steady rise is memory kept.
    const struct mallinfo2 info = mallinfo2();
    std::printf(
        "    player by kind: heap %.1f, other anonymous %.1f, shared %.1f, files %.1f MiB; malloc in use "
        "%.1f, free in its arenas %.1f MiB\n",
        heap / 1024.0, anonymous / 1024.0, shared / 1024.0, files / 1024.0,
        (info.uordblks + info.hblkhd) / 1048576.0, info.fordblks / 1048576.0);
}

double mib(qint64 kib)
{
    return kib / 1024.0;
}

void print(const char* what, const Tree& tree, int views)
{
    std::printf("%-24s PSS %6.1f MiB: player %6.1f, web processes %5.1f (%d); memory without files %6.1f: "
                "player %6.1f, web %5.1f; %d web view(s) alive\n",
                what, mib(tree.total.totalKiB), mib(tree.player.totalKiB), mib(tree.webKiB()),
                tree.processes - 1, mib(tree.total.memoryKiB), mib(tree.player.memoryKiB),
                mib(tree.webMemoryKiB()), views);
    std::fflush(stdout);
}

// Runs the event loop (not a sleep-and-poll loop: the engine's work on this thread is many small tasks,
// and a pause between passes makes a page load take seconds) until `done` or the time is up.
bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    check.start(5);
    if (!done())
        loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done();
}

void settle(int ms)
{
    runUntil([] { return false; }, ms);
}

} // namespace

int main(int argc, char* argv[])
{
    // The process as the host sets it up: the allocator first, then the web engine.
    ProcessAllocator::tuneForLongPlayback();
    WebEngineViewEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    // The player's own choice of scene graph (VELQUOR_SCENE_GRAPH=opengl|software overrides it): how the
    // page's frames reach the screen decides where their buffers live.
    const SceneGraphChoice::Decision sceneGraph = SceneGraphChoice::apply();
    std::printf("scene graph: %s\n", qPrintable(sceneGraph.reason));
    // The pages' own log lines would bury the figures.
    Log::setSink([](const QString&) {});
    const int switches = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const int dwellMs = qEnvironmentVariableIntValue("BENCH_WEB_DWELL_MS");

    QTemporaryDir folder;
    ManagementSimulator simulator;
    if (!folder.isValid() || !simulator.start()) {
        std::fprintf(stderr, "could not prepare the simulator\n");
        return 1;
    }
    WebTestPages::install(simulator, simulator.baseUrlText());
    const QString endpoint = simulator.url(QStringLiteral("/embed/")).toString();
    WebProfile profile(folder.filePath(QStringLiteral("profile")), folder.filePath(QStringLiteral("cache")),
                       endpoint, YouTubeEmbed::refererFor(endpoint));
    ManualClock clock;
    const WebViewSignage::Services services{
        .clock = clock,
        .loadSettings = {.embedEndpoint = endpoint,
                         .hosts = {.videoHost = QStringLiteral("yt.invalid"),
                                   .shortHost = QStringLiteral("ytshort.invalid")}},
        .profile = &profile};
    const QString pages[] = {simulator.url(WebTestPages::kPagePath).toString(),
                             simulator.url(WebTestPages::kConsentPath).toString()};

    QQmlEngine engine;
    QQmlComponent component(&engine, moduleUrl(QStringLiteral("media/web/WebViewSignageView.qml")));
    QQuickWindow window;
    window.resize(1920, 1080);
    window.show();

    WebViewSignage* current = nullptr;
    QQuickItem* currentView = nullptr;
    int viewsAlive = 0;
    auto show = [&](const QString& url) -> bool {
        auto* signage = new WebViewSignage(url, std::nullopt, 0, services);
        bool shown = false;
        QObject::connect(signage, &WebViewSignage::pageShown, signage, [&shown] { shown = true; });
        auto* view = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("signage"), QVariant::fromValue(signage)}}));
        if (!view)
            return false;
        if (QObject* page = signage->webEngineView()) {
            ++viewsAlive;
            QObject::connect(page, &QObject::destroyed, [&viewsAlive] { --viewsAlive; });
        }
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        // The old page goes as the playlist lets it go: its view first, then its state.
        if (currentView)
            currentView->deleteLater();
        if (current)
            current->deleteLater();
        current = signage;
        currentView = view;
        if (!runUntil([&shown] { return shown; }, 20000))
            return false;
        // As long as a playlist would show the page (by default only until it has loaded).
        if (dwellMs > 0)
            settle(dwellMs);
        return true;
    };
    auto sample = [&] {
        // Let the released pages finish going (the engine closes them in steps) before measuring.
        settle(500);
        if (qEnvironmentVariableIsSet("BENCH_WEB_GC")) {
            engine.collectGarbage();
            settle(100);
        }
        if (qEnvironmentVariableIsSet("BENCH_WEB_TRIM"))
            malloc_trim(0);
        // Frames and caches come and go by a frame buffer or two from one moment to the next: the least of
        // a few readings is what stays.
        Tree least = processTree();
        for (int reading = 1; reading < 5; ++reading) {
            settle(200);
            const Tree tree = processTree();
            if (tree.total.memoryKiB < least.total.memoryKiB)
                least = tree;
        }
        if (qEnvironmentVariableIsSet("BENCH_WEB_SMAPS"))
            printKinds();
        return least;
    };

    if (!show(pages[0])) {
        std::fprintf(stderr, "the first page did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    settle(2000);
    print("one web item", sample(), viewsAlive);

    Tree atHundred;
    Tree last;
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 loading = 0;
    for (int i = 1; i <= switches; ++i) {
        QElapsedTimer one;
        one.start();
        if (!show(pages[i % 2])) {
            std::fprintf(stderr, "switch %d did not load\n", i);
            return 1;
        }
        loading += one.elapsed();
        if (i % 25 == 0 || i == switches) {
            const QByteArray what = "after " + QByteArray::number(i) + " switches";
            last = sample();
            print(what.constData(), last, viewsAlive);
            if (i == 100)
                atHundred = last;
        }
    }
    std::printf("%d switches in %.1f s (a page loads in %.0f ms on average)\n", switches,
                elapsed.elapsed() / 1000.0, double(loading) / qMax(1, switches));
    if (switches > 100) {
        // Library code counts in PSS as far as it has been touched and divided by every process on the
        // machine that maps it (other players, tests): the verdict is on the memory the processes hold
        // themselves. A few MiB either way is the engine's caches and frames breathing; more is memory kept
        // per page.
        const qint64 growth = last.total.memoryKiB - atHundred.total.memoryKiB;
        const bool levels = growth < 8 * 1024;
        std::printf(
            "verdict: between switch 100 and %d memory without files grew %+.1f MiB (player %+.1f, web "
            "processes %+.1f), PSS %+.1f MiB: %s\n",
            switches, mib(growth), mib(last.player.memoryKiB - atHundred.player.memoryKiB),
            mib(last.webMemoryKiB() - atHundred.webMemoryKiB()),
            mib(last.total.totalKiB - atHundred.total.totalKiB), levels ? "levels off" : "GROWS");
    }
    std::fflush(stdout);
    delete currentView;
    delete current;
    return 0;
}
