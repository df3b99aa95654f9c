#include "FakePlatform.h"
#include "FakeUpdateInstallStep.h"
#include "screens/UpdateDialog.h"
#include "server/AppUpdateService.h"
#include "server/UpdateInfo.h"
#include "state/DeviceIdentity.h"
#include "ui/PageStack.h"

#include <QSignalSpy>
#include <QTest>

namespace {

UpdateInfo release(bool forced, std::optional<QString> notes = std::nullopt)
{
    UpdateInfo info;
    info.hasUpdate = true;
    info.releaseId = 12;
    info.versionName = QStringLiteral("2.5.0");
    info.versionCode = 58;
    info.force = forced;
    info.releaseNotes = std::move(notes);
    info.currentVersionName = QStringLiteral("2.4.1");
    info.currentVersionCode = 57;
    return info;
}

struct DialogHarness {
    FakePlatform platform;
    DeviceIdentity identity;
    AppUpdateService updates{platform.packageInfo, platform.preferences, identity, platform.clock};
};

} // namespace

class TestUpdateDialog : public QObject {
    Q_OBJECT

private slots:
    void showsBothVersions_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("title");
        QTest::newRow("optional") << false << QStringLiteral("تحديث جديد متوفر");
        QTest::newRow("forced") << true << QStringLiteral("تحديث إجباري للنظام");
    }
    void showsBothVersions()
    {
        QFETCH(bool, forced);
        QFETCH(QString, title);
        DialogHarness h;
        UpdateDialog dialog(release(forced, QStringLiteral("Faster start")), h.updates);
        QCOMPARE(dialog.title(), title);
        QCOMPARE(dialog.isDismissible(), !forced);
        QCOMPARE(dialog.releaseLine(), QStringLiteral("إصدار المشغل: v2.5.0"));
        QCOMPARE(dialog.currentVersion(), QStringLiteral("v2.4.1"));
        QCOMPARE(dialog.currentBuild(), QStringLiteral("Build 57"));
        QCOMPARE(dialog.newVersion(), QStringLiteral("v2.5.0"));
        QCOMPARE(dialog.newBuild(), QStringLiteral("Build 58"));
        QVERIFY(dialog.hasNotes());
        QCOMPARE(dialog.isCloseShown(), !forced);
        QCOMPARE(dialog.isLaterShown(), !forced);
        QCOMPARE(dialog.mainButtonText(), QStringLiteral("بدء التحديث والتثبيت الآن"));
    }

    void notesAndPlaceholderName()
    {
        DialogHarness h;
        QVERIFY(!UpdateDialog(release(false, QString()), h.updates).hasNotes());
        QVERIFY(!UpdateDialog(release(false), h.updates).hasNotes());
        const std::optional<UpdateInfo> unnamed =
            UpdateInfo::fromCheckAnswer({{"has_update", true}, {"latest_release", {{"version_code", 58}}}},
                                        {}, QStringLiteral("2.4.1"), 57);
        QVERIFY(unnamed);
        UpdateDialog dialog(*unnamed, h.updates);
        QCOMPARE(dialog.releaseLine(), QStringLiteral("إصدار المشغل: vالإصدار الأخير"));
        QCOMPARE(dialog.newVersion(), QStringLiteral("vالإصدار الأخير"));
    }

    // What the dialog offers in each state of the update, for an optional and a forced release.
    void followsTheState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("progress");
        QTest::addColumn<QString>("progressText");
        QTest::addColumn<bool>("indeterminate");
        QTest::addColumn<bool>("buttons");
        QTest::addColumn<bool>("later");
        using S = UpdateStatus;
        const QString download = QStringLiteral("جاري تنزيل حزمة التحديث والتحقق منها...");
        const QString install = QStringLiteral("جاري تثبيت حزمة التحديث...");
        QTest::newRow("downloading, optional")
            << int(S::Downloading) << false << false << true << download << false << false << false;
        QTest::newRow("installing, optional")
            << int(S::Installing) << false << false << true << install << true << false << false;
        QTest::newRow("downloading, forced")
            << int(S::Downloading) << true << false << true << download << false << false << false;
        QTest::newRow("available, optional")
            << int(S::Available) << false << true << false << QString() << false << true << true;
        QTest::newRow("available, forced")
            << int(S::Available) << true << false << false << QString() << false << true << false;
    }
    void followsTheState()
    {
        QFETCH(int, status);
        QFETCH(bool, forced);
        QFETCH(bool, close);
        QFETCH(bool, progress);
        QFETCH(QString, progressText);
        QFETCH(bool, indeterminate);
        QFETCH(bool, buttons);
        QFETCH(bool, later);
        DialogHarness h;
        UpdateDialog dialog(release(forced), h.updates);
        QSignalSpy redraws(&dialog, &UpdateDialog::stateChanged);
        h.updates.reportInstallProgress(UpdateStatus::Value(status), 37);
        QCOMPARE(redraws.size(), 1);
        QCOMPARE(dialog.isCloseShown(), close);
        QCOMPARE(dialog.isProgressShown(), progress);
        QCOMPARE(dialog.progressText(), progressText);
        QCOMPARE(dialog.isProgressIndeterminate(), indeterminate);
        QCOMPARE(dialog.areButtonsShown(), buttons);
        QCOMPARE(dialog.isLaterShown(), later);
        QVERIFY(!dialog.isErrorShown());
        if (progress) {
            QCOMPARE(dialog.progressPercentText(), QStringLiteral("37%"));
            QCOMPARE(dialog.progressFraction(), 0.37);
        }
    }

    void startWithoutServerShowsTheErrorAndRetry()
    {
        DialogHarness h;
        // This display could install: only the server link is missing, so the forced release stays.
        FakeUpdateInstallStep step;
        h.updates.setInstallStep(&step);
        PageStack pages;
        auto* dialog = new UpdateDialog(release(true), h.updates);
        pages.openDialog(dialog);
        dialog->startUpdate();
        QVERIFY(dialog->isErrorShown());
        QCOMPARE(dialog->errorMessage(), AppUpdateService::kNoServerMessage);
        QCOMPARE(dialog->mainButtonText(), QStringLiteral("إعادة محاولة التنزيل"));
        QVERIFY(dialog->areButtonsShown());
        // Nothing the operator does takes a forced dialog away.
        dialog->putOff();
        dialog->dismiss();
        QVERIFY(pages.contains(dialog));
    }

    // A forced release that this display cannot install at all would hold the screen for ever: its
    // error comes with the × that closes it. One that it could install keeps its forced dialog.
    void forcedReleaseThatCannotBeInstalledCanBeClosed_data()
    {
        QTest::addColumn<bool>("hasStep");
        QTest::addColumn<QString>("unavailable");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no install step") << false << QString() << true;
        QTest::newRow("no install helper") << true << QStringLiteral("no helper") << true;
        QTest::newRow("installable") << true << QString() << false;
    }
    void forcedReleaseThatCannotBeInstalledCanBeClosed()
    {
        QFETCH(bool, hasStep);
        QFETCH(QString, unavailable);
        QFETCH(bool, closes);
        DialogHarness h;
        FakeUpdateInstallStep step;
        if (!unavailable.isEmpty())
            step.unavailable = unavailable;
        if (hasStep)
            h.updates.setInstallStep(&step);
        PageStack pages;
        auto* dialog = new UpdateDialog(release(true), h.updates);
        std::optional<DialogResult::Value> answer;
        pages.openDialog(dialog, [&answer](DialogResult::Value result) { answer = result; });
        QVERIFY(!dialog->isCloseShown());
        // The error the install step would set.
        h.updates.reportInstallFailure(QStringLiteral("cannot install here"));
        QVERIFY(dialog->isErrorShown());
        QCOMPARE(dialog->isCloseShown(), closes);
        QVERIFY(!dialog->isLaterShown());
        dialog->putOff();
        QCOMPARE(answer.has_value(), closes);
        QCOMPARE(pages.contains(dialog), !closes);
    }

    void optionalIsPutOffButNotWhileItDownloads()
    {
        DialogHarness h;
        PageStack pages;
        auto* dialog = new UpdateDialog(release(false), h.updates);
        std::optional<DialogResult::Value> answer;
        pages.openDialog(dialog, [&answer](DialogResult::Value result) { answer = result; });
        h.updates.reportInstallProgress(UpdateStatus::Downloading, 10);
        dialog->putOff();
        QVERIFY(pages.contains(dialog));
        h.updates.reportInstallProgress(UpdateStatus::Installing, 100);
        dialog->startUpdate(); // no buttons are offered meanwhile
        QCOMPARE(h.updates.state().status, UpdateStatus::Installing);
        // Still open whatever the state does; it only goes when the operator puts it off.
        h.updates.startUpdateInstall(UpdateInstallRequest::from(dialog->release()));
        QVERIFY(pages.contains(dialog));
        dialog->putOff();
        QCOMPARE(answer, std::optional(DialogResult::Dismissed));
    }
};

QTEST_GUILESS_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
