// Memory of the player's web pages: PSS of this process and its web engine children together, with one
// page shown, and while two pages take turns 200 times (each turn a new view and a new page, as the
// playlist makes them). Prints figures; asserts nothing.

#include "ManagementSimulator.h"
#include "ManualClock.h"
#include "WebTestPages.h"
#include "adapters/WebEngineViewEngine.h"
#include "foundation/Log.h"
#include "media/web/WebProfile.h"
#include "media/web/WebViewSignage.h"
#include "ui/ModuleUrl.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

namespace {

qint64 pssKiB(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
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
    qint64 totalKiB = 0;
    qint64 ownKiB = 0;
    int processes = 0;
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
        const qint64 pss = pssKiB(pid);
        tree.totalKiB += pss;
        if (pid == self)
            tree.ownKiB = pss;
    }
    tree.processes = static_cast<int>(members.size());
    return tree;
}

void print(const char* what, const Tree& tree)
{
    std::printf("%-34s PSS total %7.1f MiB (player %6.1f MiB, %d processes)\n", what, tree.totalKiB / 1024.0,
                tree.ownKiB / 1024.0, tree.processes);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    WebEngineViewEngine::initializeBeforeApplication();
    QGuiApplication app(argc, argv);
    // The pages' own log lines would bury the figures.
    Log::setSink([](const QString&) {});
    const int switches = argc > 1 ? QByteArray(argv[1]).toInt() : 200;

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
    auto show = [&](const QString& url) -> bool {
        auto* signage = new WebViewSignage(url, std::nullopt, 0, services);
        bool shown = false;
        QObject::connect(signage, &WebViewSignage::pageShown, signage, [&shown] { shown = true; });
        auto* view = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("signage"), QVariant::fromValue(signage)}}));
        if (!view)
            return false;
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        // The old page goes as the playlist lets it go: its view first, then its state.
        if (currentView)
            currentView->deleteLater();
        if (current)
            current->deleteLater();
        current = signage;
        currentView = view;
        return QTest::qWaitFor([&shown] { return shown; }, 20000);
    };

    if (!show(pages[0])) {
        std::fprintf(stderr, "the first page did not load: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QTest::qWait(3000);
    print("one web item", processTree());

    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 1; i <= switches; ++i) {
        if (!show(pages[i % 2])) {
            std::fprintf(stderr, "switch %d did not load\n", i);
            return 1;
        }
        if (i % 50 == 0) {
            QTest::qWait(500);
            const QByteArray what = "after " + QByteArray::number(i) + " switches";
            print(what.constData(), processTree());
        }
    }
    std::printf("%d switches in %.1f s (%.0f ms a page)\n", switches, elapsed.elapsed() / 1000.0,
                double(elapsed.elapsed()) / switches);
    QTest::qWait(3000);
    print("settled 3 s after the last switch", processTree());
    delete currentView;
    delete current;
    return 0;
}
