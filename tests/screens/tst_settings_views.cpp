#include "ManagementSimulator.h"
#include "ScreenViewHarness.h"
#include "adapters/QuickWindowControl.h"
#include "cache/MediaCache.h"
#include "screens/SettingsPanel.h"
#include "screens/StorageFacts.h"
#include "screens/UpdateDialog.h"
#include "server/ApiService.h"
#include "server/AppUpdateService.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "state/AudioSettings.h"
#include "state/PreferenceKeys.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"
#include "update/UpdateFailure.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An empty page under the dialogs.
class Backdrop : public Screen {
public:
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
};

QString shotName(const char* what, int width, int height)
{
    return QStringLiteral("%1-%2x%3.png").arg(QString::fromLatin1(what)).arg(width).arg(height);
}

// The settings panel through the real root window and screen factory, with the host's own window
// control, against the simulator.
struct PanelView {
    QuickWindowControl window;
    ScreenViewHarness ui{&window};
    ManagementSimulator simulator;
    SettingsPanel* panel = nullptr;
    int leaves = 0;

    PanelView()
    {
        if (!simulator.start())
            qFatal("simulator did not start");
        ui.platform.preferences.setValue(PreferenceKeys::serverBaseUrl, simulator.baseUrlText());
        ui.platform.secureStore.put(PreferenceKeys::deviceToken, simulator.issuedToken());
        ui.context->api().loadServerBaseUrl();
        ui.pages->push(new Backdrop);
    }

    bool open(int width, int height)
    {
        if (!ui.load(width, height))
            return false;
        window.setWindow(ui.window());
        panel = ui.screens->createSettingsPanel([this] { ++leaves; });
        ui.pages->openDialog(panel);
        const bool loaded = QTest::qWaitFor([this] { return !panel->isLoading(); }, 5000);
        ui.settle(300);
        return loaded;
    }
    [[nodiscard]] QQuickItem* item(const char* name) const
    {
        return qobject_cast<QQuickItem*>(ui.findItem(QString::fromLatin1(name)));
    }
    // Clicks the middle of an item where the window shows it, through whatever turn the scene has.
    void click(QQuickItem* target) const
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(ui.window(), Qt::LeftButton, {}, centre.toPoint());
    }
    UpdateDialog* openUpdateDialog(bool forced, const char* notes)
    {
        UpdateInfo release;
        release.hasUpdate = true;
        release.releaseId = 12;
        release.versionName = QStringLiteral("2.5.0");
        release.versionCode = 58;
        release.force = forced;
        release.currentVersionName = QStringLiteral("2.4.1");
        release.currentVersionCode = 57;
        if (notes)
            release.releaseNotes = QString::fromUtf8(notes);
        auto* dialog = qobject_cast<UpdateDialog*>(ui.screens->createUpdateDialog(release));
        ui.pages->openDialog(dialog);
        ui.settle(400);
        return dialog;
    }
};

const char* const kNotes =
    "• تشغيل أسرع للفيديو بعد انقطاع الشبكة\n• شريط الأخبار أوضح على الشاشات العمودية\n"
    "• إصلاحات في مزامنة قوائم التشغيل";

} // namespace

// Looks at the settings panel and the update dialog through the real root window and keeps the pictures
// when VELQUOR_SCREENSHOT_DIR is set (they are looked at by eye). Any warning from our QML fails a test.
class TestSettingsViews : public QObject {
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qt/qml/Velquor/"))); }

    void panel_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("landscape") << 1920 << 1080;
        QTest::newRow("portrait") << 1080 << 1920;
    }
    void panel()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        PanelView view;
        QVERIFY(view.open(width, height));
        QQuickItem* facts = view.item("factsBox");
        QVERIFY(facts && facts->isVisible());
        QCOMPARE(view.ui.grab(shotName("settings-panel", width, height)), QSize(width, height));

        // Scrolled to its end, the last section shows.
        QQuickItem* scroller = view.item("panelScroller");
        QVERIFY(scroller);
        scroller->setProperty("contentY", scroller->property("contentHeight").toReal() - scroller->height());
        QCOMPARE(view.ui.grab(shotName("settings-panel-end", width, height)), QSize(width, height));
        QVERIFY(view.item("unpairButton")->isVisible());

        // The floating message of a step the panel finished shows over the panel, not under its dim.
        showAppSnackBar(*view.ui.snackBar, view.panel, QStringLiteral("تم تغيير رمز PIN للحماية بنجاح"),
                        AppSnackBarType::Success);
        QCOMPARE(view.ui.grab(shotName("settings-panel-message", width, height)), QSize(width, height));
    }

    // The storage box: cached files and the download in progress, then storage that cannot be written.
    void panelStorageFacts()
    {
        PanelView view;
        MediaCache& cache = view.ui.context->mediaCache();
        cache.ensureReady();
        for (const char* name : {"media_a.png", "media_b.mp4"}) {
            QFile file(cache.directory() + u'/' + QString::fromLatin1(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1536 * 1024, 'x'));
        }
        SimulatedResponse held = SimulatedResponse::raw(200, "video/mp4", QByteArray(8 * 1024 * 1024, 'v'));
        held.held = true;
        held.trickleChunkBytes = 3 * 1024 * 1024;
        view.simulator.setRoute("GET", QStringLiteral("/media/lobby-loop.mp4"), held);
        (void)cache.fetchMedia(view.simulator.url(QStringLiteral("/media/lobby-loop.mp4")).toString());
        QVERIFY(QTest::qWaitFor([&] { return view.simulator.releasePiece() > 0; }, 10000));
        QVERIFY(QTest::qWaitFor(
            [&] { return cache.currentDownload() && cache.currentDownload()->received > 0; }));

        QVERIFY(view.open(1920, 1080));
        QQuickItem* download = view.item("downloadFact");
        QVERIFY(download && download->isVisible());
        QCOMPARE(view.ui.grab(QStringLiteral("settings-panel-storage-1920x1080.png")), QSize(1920, 1080));
        view.ui.pages->pop();

        // A file where the cache folder should be: nothing can be written there.
        QTemporaryDir root;
        QFile blocker(root.filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        cache.setStorageLocations({blocker.fileName(), root.filePath(QStringLiteral("cache"))});
        SettingsPanel* panel = view.ui.screens->createSettingsPanel([] {});
        view.ui.pages->openDialog(panel);
        QVERIFY(QTest::qWaitFor([panel] { return !panel->isLoading(); }, 5000));
        view.ui.settle(300);
        QCOMPARE(view.ui.grab(QStringLiteral("settings-panel-storage-unwritable-1920x1080.png")),
                 QSize(1920, 1080));
        QVERIFY(!panel->storage()->isWritable());
    }

    // The orientation button on a landscape window turns the whole scene, the panel with it, and a
    // click still lands on the control under the pointer.
    void orientationTurnsTheSceneAndInputFollows()
    {
        PanelView view;
        QVERIFY(view.open(1920, 1080));
        view.panel->toggleOrientation();
        QCOMPARE(view.window.sceneQuarterTurns(), 1);
        QCOMPARE(view.ui.window()->property("sceneQuarterTurns").toInt(), 1);
        view.ui.settle(300);
        QQuickItem* scene = view.item("scene");
        QVERIFY(scene);
        QCOMPARE(scene->rotation(), 90.0);
        QCOMPARE(scene->size(), QSizeF(1080, 1920));
        QCOMPARE(view.ui.grab(QStringLiteral("settings-panel-scene-turned-1920x1080.png")),
                 QSize(1920, 1080));

        // The whole card is there, not cut to the window's unturned bounds.
        QQuickItem* panelScroller = view.item("panelScroller");
        QVERIFY(panelScroller);
        QVERIFY(panelScroller->height() > 500);
        // Turned clockwise: the panel's top (its header) lies right of its body in the window.
        QQuickItem* mute = view.item("muteButton");
        QQuickItem* close = view.item("panelCloseButton");
        QVERIFY(mute && close);
        const auto windowCentre = [](QQuickItem* item) {
            return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        };
        QVERIFY(windowCentre(close).x() > windowCentre(mute).x());
        // The mute button, clicked where the turned window shows it.
        view.click(mute);
        QTRY_VERIFY(view.ui.context->audio().isMuted());

        // Back to landscape: the scene stands upright again.
        view.panel->toggleOrientation();
        QCOMPARE(view.ui.window()->property("sceneQuarterTurns").toInt(), 0);
        view.ui.settle(200);
        QCOMPARE(scene->rotation(), 0.0);
        view.click(view.item("muteButton"));
        QTRY_VERIFY(!view.ui.context->audio().isMuted());
    }

    void updateDialog_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("optional") << false;
        QTest::newRow("forced") << true;
    }
    void updateDialog()
    {
        QFETCH(bool, forced);
        PanelView view;
        QVERIFY(view.open(1920, 1080));
        UpdateDialog* dialog = view.openUpdateDialog(forced, kNotes);
        QVERIFY(dialog);
        QCOMPARE(view.item("updateCloseButton")->isVisible(), !forced);
        QCOMPARE(view.item("laterButton")->isVisible(), !forced);
        QVERIFY(view.item("notesBox")->isVisible());
        QCOMPARE(view.ui.grab(forced ? QStringLiteral("update-dialog-forced-1920x1080.png")
                                     : QStringLiteral("update-dialog-optional-1920x1080.png")),
                 QSize(1920, 1080));

        // Escape and a tap outside the card: the optional dialog goes, the forced one stays.
        QTest::keyClick(view.ui.window(), Qt::Key_Escape);
        view.ui.settle(200);
        QCOMPARE(view.ui.pages->contains(dialog), forced);
        if (!forced)
            dialog = view.openUpdateDialog(forced, kNotes);
        QTest::mouseClick(view.ui.window(), Qt::LeftButton, {}, QPoint(40, 40));
        view.ui.settle(200);
        QCOMPARE(view.ui.pages->contains(dialog), forced);
        if (!forced)
            return;

        // Nothing has told the service of a server yet: the main button can only say so.
        view.click(view.item("startUpdateButton"));
        QTRY_VERIFY(dialog->isErrorShown());
        QCOMPARE(dialog->errorMessage(), AppUpdateService::kNoServerMessage);
        QCOMPARE(dialog->mainButtonText(), QStringLiteral("إعادة محاولة التنزيل"));

        // With the player's server link, "retry" leads straight to this host's own answer.
        view.ui.context->updates().attach(view.ui.context->api());
        view.click(view.item("startUpdateButton"));
        QTRY_COMPARE(dialog->errorMessage(), AppUpdateService::kInstallUnsupportedMessage);
        QVERIFY(view.item("updateErrorBox")->isVisible());
        QVERIFY(view.ui.pages->contains(dialog));
        QCOMPARE(view.ui.grab(QStringLiteral("update-dialog-error-1920x1080.png")), QSize(1920, 1080));
    }

    // The install helper's refusals of what the release key did not sign: the longest errors the
    // dialog shows, whole inside its card on the smallest screen.
    void updateDialogSignatureRefusal_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shot");
        QTest::newRow("no trusted key")
            << UpdateFailure::kNoTrustedKeyText << QStringLiteral("no-trusted-key");
        QTest::newRow("not signed by the release key")
            << UpdateFailure::kNotSignedText.arg(UpdateFailure::kSignatureUntrusted)
            << QStringLiteral("signature-untrusted");
    }
    void updateDialogSignatureRefusal()
    {
        QFETCH(QString, message);
        QFETCH(QString, shot);
        PanelView view;
        QVERIFY(view.open(1280, 720));
        UpdateDialog* dialog = view.openUpdateDialog(true, kNotes);
        view.ui.context->updates().reportInstallFailure(message);
        view.ui.settle(300);
        QVERIFY(dialog->isErrorShown());
        QQuickItem* box = view.item("updateErrorBox");
        QVERIFY(box->isVisible());
        const QRectF shown = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        QVERIFY2(QRectF(0, 0, 1280, 720).contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                         .arg(shown.x())
                                                                         .arg(shown.y())
                                                                         .arg(shown.width())
                                                                         .arg(shown.height())));
        QCOMPARE(view.ui.grab(QStringLiteral("update-dialog-%1-1280x720.png").arg(shot)), QSize(1280, 720));
    }

    void updateDialogWhileDownloading()
    {
        PanelView view;
        QVERIFY(view.open(1080, 1920));
        UpdateDialog* dialog = view.openUpdateDialog(false, nullptr);
        view.ui.context->updates().reportInstallProgress(UpdateStatus::Downloading, 42);
        view.ui.settle(200);
        QVERIFY(view.item("progressBlock")->isVisible());
        QVERIFY(!view.item("updateCloseButton")->isVisible());
        QVERIFY(!view.item("startUpdateButton")->isVisible());
        QVERIFY(!view.item("notesBox")->isVisible());
        QCOMPARE(dialog->progressPercentText(), QStringLiteral("42%"));
        QCOMPARE(view.ui.grab(QStringLiteral("update-dialog-downloading-1080x1920.png")), QSize(1080, 1920));
    }
};

QTEST_MAIN(TestSettingsViews)
#include "tst_settings_views.moc"
