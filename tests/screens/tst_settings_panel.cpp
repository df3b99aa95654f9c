#include "ClosedPort.h"
#include "DeploymentSettings.h"
#include "FakePlatform.h"
#include "ManagementSimulator.h"
#include "screens/ChangePinDialog.h"
#include "screens/ConfirmationDialog.h"
#include "screens/SettingsPanel.h"
#include "screens/UpdateDialog.h"
#include "server/ApiService.h"
#include "server/AppUpdateService.h"
#include "shell/AppContext.h"
#include "state/AudioSettings.h"
#include "state/DeviceFactsCollector.h"
#include "state/DeviceIdentity.h"
#include "state/DeviceTokenStore.h"
#include "state/PreferenceKeys.h"
#include "state/VideoFitSetting.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

namespace {

const QString kUnpair = ManagementSimulator::kUnpairPath;

// A page that stands for the player under the panel, and for the pages the panel opens.
class StandIn : public Screen {
public:
    explicit StandIn(QString role) { setObjectName(std::move(role)); }
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
};

// A settings panel over a page, with the process-wide services of a paired display and a real
// ApiService pointed at the simulator on loopback. The screens it opens are recorded.
struct PanelHarness {
    FakePlatform platform;
    AppContext context{platform.services()};
    ManagementSimulator simulator;
    PageStack pages;
    AppSnackBar snackBar{pages, platform.clock};
    std::function<DeviceInfo()> collectFacts;
    std::function<QString()> clearCache = [this] {
        ++cacheClears;
        if (failClear)
            throw std::runtime_error("read-only cache folder");
        return QStringLiteral("12.50");
    };
    int cacheClears = 0;
    bool failClear = false;
    int leaves = 0;
    QList<QPointer<UpdateDialog>> updateDialogs;
    QPointer<ChangePinDialog> pinDialog;

    PanelHarness()
    {
        if (!simulator.start())
            qFatal("simulator did not start");
        platform.preferences.setValue(PreferenceKeys::serverBaseUrl, simulator.baseUrlText());
        platform.secureStore.put(PreferenceKeys::deviceToken, simulator.issuedToken());
        context.createApi();
        context.api().loadServerBaseUrl();
        collectFacts = [this] {
            return DeviceFactsCollector(platform.services(), context.identity()).collectDeviceInfo();
        };
        pages.push(new StandIn(QStringLiteral("player")));
    }

    SettingsPanel* open()
    {
        SettingsPanel::Services services{.api = context.api(),
                                         .pages = pages,
                                         .snackBar = snackBar,
                                         .audio = context.audio(),
                                         .videoFit = context.videoFit(),
                                         .updates = context.updates(),
                                         .tokens = context.tokens(),
                                         .identity = context.identity(),
                                         .window = platform.window,
                                         .collectFacts = collectFacts,
                                         .clearCache = clearCache};
        SettingsPanel::Navigation navigation;
        navigation.createChangePinDialog = [this]() -> Dialog* {
            pinDialog = new ChangePinDialog(context.pins(), context.pinAttempts());
            return pinDialog;
        };
        navigation.createServerAddressPage = [] { return new StandIn(QStringLiteral("serverAddress")); };
        navigation.createUpdateDialog = [this](const UpdateInfo& release) -> Dialog* {
            auto* dialog = new UpdateDialog(release, context.updates());
            updateDialogs << dialog;
            return dialog;
        };
        auto* panel = new SettingsPanel(std::move(services), std::move(navigation), [this] { ++leaves; });
        pages.openDialog(panel);
        return panel;
    }
    SettingsPanel* openLoaded()
    {
        SettingsPanel* panel = open();
        if (!QTest::qWaitFor([panel] { return !panel->isLoading(); }, 5000))
            return nullptr;
        return panel;
    }
    [[nodiscard]] bool settle()
    {
        return QTest::qWaitFor([this] { return context.api().requestsInFlight() == 0; }, 5000);
    }
    [[nodiscard]] QString shownMessage() const { return snackBar.isShown() ? snackBar.message() : QString(); }
    [[nodiscard]] bool paired() const
    {
        return platform.secureStore.stored(PreferenceKeys::deviceToken).has_value();
    }
    [[nodiscard]] ConfirmationDialog* confirmation() const
    {
        return qobject_cast<ConfirmationDialog*>(pages.currentScreen());
    }
};

QString factValue(const SettingsPanel& panel, int row)
{
    return panel.factRows().value(row).toMap().value(QStringLiteral("value")).toString();
}

} // namespace

class TestSettingsPanel : public QObject {
    Q_OBJECT

private slots:
    // --- Opening

    void factsArriveAfterTheSpinner()
    {
        PanelHarness h;
        SettingsPanel* panel = h.open();
        QVERIFY(panel->isLoading());
        QCOMPARE(panel->title(), QStringLiteral("إعدادات المشغل"));
        QTRY_VERIFY(!panel->isLoading());
        QCOMPARE(panel->headerVersionLine(), DeploymentSettings::brandName() + QStringLiteral(" • 2.4.1+57"));
        QCOMPARE(panel->serverAddress(), h.simulator.baseUrlText());
        const QStringList labels = [&] {
            QStringList all;
            for (const QVariant& row : panel->factRows())
                all << row.toMap().value(QStringLiteral("label")).toString();
            return all;
        }();
        QCOMPARE(labels, QStringList({QStringLiteral("معرف الشاشة"), QStringLiteral("الجهاز والموديل"),
                                      QStringLiteral("عنوان الـ IP"), QStringLiteral("المساحة المتوفرة"),
                                      QStringLiteral("إصدار التطبيق")}));
        QCOMPARE(factValue(*panel, 0), QStringLiteral("5f0c2a9e8d7b4c1a9e3f6b2d4c8a1e7f"));
        QCOMPARE(factValue(*panel, 1), QStringLiteral("LENOVO ThinkCentre M75q"));
        QCOMPARE(factValue(*panel, 2), QStringLiteral("192.0.2.15"));
        QCOMPARE(factValue(*panel, 3), QStringLiteral("1.50 GB"));
        QCOMPARE(factValue(*panel, 4), QStringLiteral("2.4.1+57"));
    }

    void factsFallBack_data()
    {
        QTest::addColumn<QString>("runningVersion");
        QTest::addColumn<QString>("version");
        QTest::newRow("nothing known") << QString() << QStringLiteral("—");
        QTest::newRow("the running build") << QStringLiteral("2.4.0+50") << QStringLiteral("2.4.0+50");
    }
    void factsFallBack()
    {
        QFETCH(QString, runningVersion);
        QFETCH(QString, version);
        PanelHarness h;
        h.collectFacts = [] {
            DeviceInfo empty;
            for (const QString& key : DeviceInfo::keys())
                empty.set(key, QString());
            return empty;
        };
        h.context.identity().setAppVersionText(runningVersion);
        SettingsPanel* panel = h.openLoaded();
        QVERIFY(panel);
        QCOMPARE(factValue(*panel, 0), QStringLiteral("—"));
        QCOMPARE(factValue(*panel, 1), QStringLiteral("عرض عام"));
        QCOMPARE(factValue(*panel, 2), QStringLiteral("127.0.0.1"));
        QCOMPARE(factValue(*panel, 3), QStringLiteral("غير محدد"));
        QCOMPARE(factValue(*panel, 4), version);
        QCOMPARE(panel->headerVersionLine(),
                 DeploymentSettings::brandName() + QStringLiteral(" • ") + version);
    }

    // --- Sound

    void volumeReading_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("slider");
        QTest::newRow("full") << 1.0 << false << "مستوى الصوت: 100%"
                              << "volumeUp"
                              << "كتم" << 1.0;
        QTest::newRow("0.999 reads 99%") << 0.999 << false << "مستوى الصوت: 99%"
                                         << "volumeUp"
                                         << "كتم" << 0.999;
        QTest::newRow("0.29 reads 29%") << 0.29 << false << "مستوى الصوت: 29%"
                                        << "volumeDown"
                                        << "كتم" << 0.29;
        QTest::newRow("half is loud") << 0.5 << false << "مستوى الصوت: 50%"
                                      << "volumeUp"
                                      << "كتم" << 0.5;
        QTest::newRow("below half is low") << 0.49 << false << "مستوى الصوت: 49%"
                                           << "volumeDown"
                                           << "كتم" << 0.49;
        QTest::newRow("muted keeps its level aside") << 0.7 << true << "مستوى الصوت: مكتوم"
                                                     << "volumeOff"
                                                     << "تشغيل" << 0.0;
    }
    void volumeReading()
    {
        QFETCH(double, volume);
        QFETCH(bool, muted);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QFETCH(QString, button);
        QFETCH(double, slider);
        PanelHarness h;
        SettingsPanel* panel = h.openLoaded();
        panel->setVolume(volume);
        if (muted)
            panel->toggleMute();
        QCOMPARE(panel->volumeText(), text);
        QCOMPARE(panel->volumeIcon(), icon);
        QCOMPARE(panel->muteButtonText(), button);
        QCOMPARE(panel->sliderPosition(), slider);
    }

    void volumeZeroMutesAndUnmutingKeepsZero()
    {
        PanelHarness h;
        SettingsPanel* panel = h.openLoaded();
        panel->setVolume(0.0);
        QVERIFY(panel->isMuted());
        QCOMPARE(panel->volumeText(), QStringLiteral("مستوى الصوت: مكتوم"));
        QCOMPARE(panel->muteButtonText(), QStringLiteral("تشغيل"));
        panel->toggleMute();
        QVERIFY(!panel->isMuted());
        QCOMPARE(panel->volumeText(), QStringLiteral("مستوى الصوت: 0%"));
        QCOMPARE(panel->volumeIcon(), QStringLiteral("volumeOff"));
        QCOMPARE(panel->sliderPosition(), 0.0);
        QCOMPARE(h.platform.preferences.value(PreferenceKeys::volumeLevel), std::optional(QVariant(0.0)));
        QCOMPARE(h.platform.preferences.value(PreferenceKeys::isMuted), std::optional(QVariant(false)));
    }

    void muteThenUnmuteRestoresTheSlider()
    {
        PanelHarness h;
        SettingsPanel* panel = h.openLoaded();
        panel->setVolume(0.7);
        panel->toggleMute();
        QCOMPARE(panel->sliderPosition(), 0.0);
        QCOMPARE(h.context.audio().volume(), 0.7);
        panel->toggleMute();
        QCOMPARE(panel->sliderPosition(), 0.7);
        QCOMPARE(panel->volumeText(), QStringLiteral("مستوى الصوت: 70%"));
        // Dragging while muted unmutes at the new level.
        panel->toggleMute();
        panel->setVolume(0.3);
        QVERIFY(!panel->isMuted());
        QCOMPARE(panel->sliderPosition(), 0.3);
    }

    // --- Fit and orientation

    void fitCyclesAndSurvivesARestart()
    {
        PanelHarness h;
        SettingsPanel* panel = h.openLoaded();
        QCOMPARE(panel->fitSubtitle(), QStringLiteral("عرض كامل الفيديو (احتواء / بدون قص)"));
        QCOMPARE(panel->fitIcon(), QStringLiteral("fitScreen"));
        panel->cycleVideoFit();
        QCOMPARE(panel->fitSubtitle(), QStringLiteral("توسيع ملء الشاشة بالكامل (تمديد 100%)"));
        QCOMPARE(panel->fitIcon(), QStringLiteral("aspectRatio"));

        VideoFitSetting afterRestart(h.platform.preferences);
        afterRestart.load();
        QCOMPARE(afterRestart.mode(), VideoFitMode::Fill);

        panel->cycleVideoFit();
        QCOMPARE(panel->fitSubtitle(), QStringLiteral("تغطية كاملة للشاشة (توسيع مع اقتصاص الزوائد)"));
        QCOMPARE(panel->fitIcon(), QStringLiteral("fullScreen"));
        panel->cycleVideoFit();
        QCOMPARE(h.context.videoFit().mode(), VideoFitMode::Contain);

        // A double tap on the player while the panel is open shows in the row at once.
        QSignalSpy redraws(panel, &SettingsPanel::fitChanged);
        (void)h.context.videoFit().cycleMode();
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(panel->fitIcon(), QStringLiteral("aspectRatio"));
    }

    void firstOrientationPressSelectsPortrait()
    {
        PanelHarness h;
        SettingsPanel* panel = h.openLoaded();
        QCOMPARE(panel->orientationSubtitle(), QStringLiteral("أفقي (Landscape)"));
        panel->toggleOrientation();
        QCOMPARE(h.platform.window.lastOrientation, WindowControl::Orientation::Portrait);
        QCOMPARE(panel->orientationSubtitle(), QStringLiteral("عمودي (Portrait)"));
        QCOMPARE(panel->orientationIcon(), QStringLiteral("screenPortrait"));
        panel->toggleOrientation();
        QCOMPARE(h.platform.window.lastOrientation, WindowControl::Orientation::Landscape);
        panel->toggleOrientation();
        panel->closePanel();

        // Portrait is what the display shows now, yet a new panel starts from landscape.
        SettingsPanel* again = h.openLoaded();
        QVERIFY(again->isLandscape());
        again->toggleOrientation();
        QCOMPARE(h.platform.window.lastOrientation, WindowControl::Orientation::Portrait);
    }

    // --- Updates

    void updateRowFollowsTheState()
    {
        PanelHarness h;
        SettingsPanel* panel = h.openLoaded();
        QCOMPARE(panel->updateSubtitle(), QStringLiteral("فحص وتثبيت أحدث إصدار تلقائياً"));
        QCOMPARE(panel->updateButtonText(), QStringLiteral("فحص التحديث"));
        QVERIFY(panel->isUpdateButtonEnabled());

        SimulatedResponse offer = SimulatedResponse::json(
            200,
            {{"has_update", true}, {"latest_release", {{"version_name", "2.5.0"}, {"version_code", 58}}}});
        offer.delayBeforeHeadersMs = 200;
        h.simulator.setRoute("GET", ManagementSimulator::kCheckUpdatePath, offer);
        panel->runUpdateAction();
        QCOMPARE(panel->updateSubtitle(), QStringLiteral("فحص وتثبيت أحدث إصدار تلقائياً"));
        QCOMPARE(panel->updateButtonText(), QStringLiteral("جاري..."));
        QVERIFY(!panel->isUpdateButtonEnabled());
        panel->runUpdateAction(); // the disabled button does nothing

        // The panel started the check: the offer opens the update dialog.
        QTRY_COMPARE(h.updateDialogs.size(), 1);
        QCOMPARE(h.simulator.requestCount(ManagementSimulator::kCheckUpdatePath), 1);
        QCOMPARE(h.updateDialogs[0]->release().versionCode, qint64(58));
        QCOMPARE(panel->updateSubtitle(), QStringLiteral("تحديث متوفر: v2.5.0"));
        QCOMPARE(panel->updateButtonText(), QStringLiteral("تثبيت الآن"));

        // "تثبيت الآن" opens the dialog for the offer on record, without asking again.
        h.updateDialogs[0]->putOff();
        panel->runUpdateAction();
        QCOMPARE(h.updateDialogs.size(), 2);
        QVERIFY(h.settle());
        QCOMPARE(h.simulator.requestCount(ManagementSimulator::kCheckUpdatePath), 1);

        h.context.updates().reportInstallProgress(UpdateStatus::Downloading, 42);
        QCOMPARE(panel->updateSubtitle(), QStringLiteral("جاري التنزيل: 42%"));
        QCOMPARE(panel->updateButtonText(), QStringLiteral("جاري..."));
        QVERIFY(!panel->isUpdateButtonEnabled());
    }

    void checkFromThePanelSaysHowItWent_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("type");
        QTest::newRow("up to date") << 200 << QByteArray(R"({"has_update":false})")
                                    << QStringLiteral("أنت تستخدم أحدث إصدار من المشغل (v2.4.1+57)")
                                    << int(AppSnackBarType::Success);
        QTest::newRow("server fails") << 500 << QByteArray(R"({"message":"down"})")
                                      << AppUpdateService::kCheckFailedNotice << int(AppSnackBarType::Error);
    }
    void checkFromThePanelSaysHowItWent()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, type);
        PanelHarness h;
        h.simulator.setRoute("GET", ManagementSimulator::kCheckUpdatePath,
                             SimulatedResponse::raw(status, "application/json", body));
        SettingsPanel* panel = h.openLoaded();
        panel->runUpdateAction();
        QTRY_COMPARE(h.shownMessage(), message);
        QCOMPARE(int(h.snackBar.type()), type);
        QVERIFY(h.updateDialogs.isEmpty());
    }

    void checkAnsweredAfterThePanelClosedShowsNothing()
    {
        PanelHarness h;
        SimulatedResponse slow =
            SimulatedResponse::json(200, {{"has_update", true}, {"latest_release", {{"version_code", 60}}}});
        slow.delayBeforeHeadersMs = 200;
        h.simulator.setRoute("GET", ManagementSimulator::kCheckUpdatePath, slow);
        SettingsPanel* panel = h.openLoaded();
        panel->runUpdateAction();
        panel->closePanel();
        QTRY_COMPARE(h.context.updates().state().status, UpdateStatus::Available);
        QVERIFY(h.updateDialogs.isEmpty());
        QVERIFY(!h.snackBar.isShown());
    }

    // A check the timers ran finds an update: the row shows it, but no dialog opens by itself.
    void timedCheckOnlyChangesTheRow()
    {
        PanelHarness h;
        h.simulator.setCheckUpdateResponse(
            {{"has_update", true}, {"latest_release", {{"version_name", "2.6.0"}, {"version_code", 61}}}});
        SettingsPanel* panel = h.openLoaded();
        h.context.updates().attach(h.context.api());
        h.platform.clock.advanceBy(AppUpdateService::kFirstCheckDelayMs);
        QTRY_COMPARE(panel->updateButtonText(), QStringLiteral("تثبيت الآن"));
        QCOMPARE(panel->updateSubtitle(), QStringLiteral("تحديث متوفر: v2.6.0"));
        QVERIFY(h.settle());
        QVERIFY(h.updateDialogs.isEmpty());
    }

    // --- Cache, PIN and server

    void clearCache_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("message");
        QTest::newRow("freed space is told")
            << false << false << QStringLiteral("تم تنظيف الذاكرة المؤقتة وتحرير 12.50 MB بنجاح");
        QTest::newRow("closed meanwhile tells nothing") << true << false << QString();
        QTest::newRow("a failed clear tells nothing") << false << true << QString();
    }
    void clearCache()
    {
        QFETCH(bool, closeFirst);
        QFETCH(bool, fail);
        QFETCH(QString, message);
        PanelHarness h;
        h.failClear = fail;
        SettingsPanel* panel = h.openLoaded();
        QPointer<SettingsPanel> guard(panel);
        QSignalSpy cleared(panel, &SettingsPanel::cacheCleared);
        panel->clearCache();
        QVERIFY(panel->isClearing());
        QCOMPARE(panel->clearButtonText(), QStringLiteral("جاري..."));
        panel->clearCache(); // the busy button does nothing
        if (closeFirst)
            panel->closePanel();
        QTRY_COMPARE(h.cacheClears, 1);
        // Whoever refills the cache hears of it in every case: files went even when the clear failed
        // half-way or nobody looks at the panel any more.
        QCOMPARE(cleared.count(), 1);
        QTest::qWait(0);
        QCOMPARE(h.shownMessage(), message);
        if (!closeFirst) {
            QVERIFY(!panel->isClearing());
            QCOMPARE(panel->clearButtonText(), QStringLiteral("تنظيف"));
        }
    }

    void changePin_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("changed") << true;
        QTest::newRow("cancelled") << false;
    }
    void changePin()
    {
        QFETCH(bool, changed);
        PanelHarness h;
        SettingsPanel* panel = h.openLoaded();
        panel->changePin();
        QVERIFY(h.pinDialog);
        QCOMPARE(h.pages.currentScreen(), h.pinDialog.data());
        if (changed) {
            (void)h.pinDialog->editField(ChangePinDialog::CurrentPin, QStringLiteral("4639"), 4);
            (void)h.pinDialog->editField(ChangePinDialog::NewPin, QStringLiteral("2468"), 4);
            (void)h.pinDialog->editField(ChangePinDialog::Confirmation, QStringLiteral("2468"), 4);
            h.pinDialog->save();
        } else {
            h.pinDialog->cancel();
        }
        QTRY_VERIFY(!h.pinDialog || !h.pages.contains(h.pinDialog));
        QCOMPARE(h.shownMessage(), changed ? QStringLiteral("تم تغيير رمز PIN للحماية بنجاح") : QString());
        QCOMPARE(h.platform.secureStore.stored(PreferenceKeys::settingsPin),
                 changed ? std::optional(QStringLiteral("2468")) : std::nullopt);
    }

    void serverAddressPageCoversThePanel_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("saved: facts and address again") << int(DialogResult::Accepted) << true;
        QTest::newRow("cancelled: nothing again") << int(DialogResult::Dismissed) << false;
    }
    void serverAddressPageCoversThePanel()
    {
        QFETCH(int, answer);
        QFETCH(bool, reloaded);
        PanelHarness h;
        int collections = 0;
        const auto collect = h.collectFacts;
        h.collectFacts = [&collections, collect] {
            ++collections;
            return collect();
        };
        SettingsPanel* panel = h.openLoaded();
        QCOMPARE(collections, 1);
        panel->changeServerAddress();
        QCOMPARE(h.pages.currentPage()->objectName(), QStringLiteral("serverAddress"));
        QVERIFY(panel->isCovered());
        h.platform.preferences.setValue(PreferenceKeys::serverBaseUrl,
                                        QStringLiteral("https://signage.test"));
        h.pages.pop(DialogResult::Value(answer));
        QVERIFY(!panel->isCovered());
        QVERIFY(!panel->isLoading()); // the list stays up meanwhile
        QCOMPARE(collections, reloaded ? 2 : 1);
        QCOMPARE(panel->serverAddress(),
                 reloaded ? QStringLiteral("https://signage.test") : h.simulator.baseUrlText());
    }

    // --- Unpairing and closing

    void unpair_data()
    {
        QTest::addColumn<int>("confirmation");
        QTest::addColumn<int>("server"); // 0 answers, 1 refuses the connection, 2 answers late
        QTest::addColumn<bool>("closePanelMeanwhile");
        QTest::addColumn<bool>("unpaired");
        QTest::addColumn<int>("leaves");
        QTest::newRow("a tap outside the question keeps the pairing")
            << int(DialogResult::Dismissed) << 0 << false << false << 0;
        QTest::newRow("cancel keeps the pairing") << int(DialogResult::Rejected) << 0 << false << false << 0;
        QTest::newRow("confirmed") << int(DialogResult::Accepted) << 0 << false << true << 1;
        QTest::newRow("confirmed with the server down")
            << int(DialogResult::Accepted) << 1 << false << true << 1;
        QTest::newRow("panel closed while the server is told")
            << int(DialogResult::Accepted) << 2 << true << true << 0;
    }
    void unpair()
    {
        QFETCH(int, confirmation);
        QFETCH(int, server);
        QFETCH(bool, closePanelMeanwhile);
        QFETCH(bool, unpaired);
        QFETCH(int, leaves);
        PanelHarness h;
        SettingsPanel* panel = h.openLoaded();
        QPointer<SettingsPanel> guard(panel);
        if (server == 1) {
            h.platform.preferences.setValue(PreferenceKeys::serverBaseUrl,
                                            QStringLiteral("http://127.0.0.1:") +
                                                QString::number(closedLoopbackPort()));
        } else if (server == 2) {
            SimulatedResponse late = SimulatedResponse::json(200, {{"success", true}});
            late.delayBeforeHeadersMs = 300;
            h.simulator.setRoute("POST", kUnpair, late);
        }

        panel->unpair();
        ConfirmationDialog* question = h.confirmation();
        QVERIFY(question);
        QCOMPARE(question->title(), QStringLiteral("تأكيد فك الاقتران"));
        QCOMPARE(
            question->text(),
            QStringLiteral("هل أنت متأكد من فك اقتران هذا الجهاز؟ سيتوقف البث فوراً وسيتطلب إدخال رمز جديد."));
        QCOMPARE(question->cancelLabel(), QStringLiteral("إلغاء"));
        QCOMPARE(question->confirmLabel(), QStringLiteral("فك الاقتران الآن"));
        if (confirmation == DialogResult::Accepted)
            question->confirm();
        else if (confirmation == DialogResult::Rejected)
            question->cancel();
        else
            question->dismiss();
        if (closePanelMeanwhile)
            panel->closePanel();

        QTRY_COMPARE(h.paired(), !unpaired);
        QVERIFY(h.settle());
        QCOMPARE(h.leaves, leaves);
        QCOMPARE(h.simulator.requestCount(kUnpair), unpaired && server != 1 ? 1 : 0);
        // The panel goes with the unpairing; otherwise it stays as it was unless closed.
        QCOMPARE(h.pages.contains(guard.data()), !unpaired && !closePanelMeanwhile);
    }

    void closePlayerClosesTheWindowAndExitsWithZero()
    {
        PanelHarness h;
        SettingsPanel* panel = h.openLoaded();
        panel->closePlayer();
        QCOMPARE(h.platform.window.closeRequests, 1);
        QCOMPARE(h.platform.window.exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestSettingsPanel)
#include "tst_settings_panel.moc"
