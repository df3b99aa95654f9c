#include "AccessibilityReading.h"
#include "ClosedPort.h"
#include "ManagementSimulator.h"
#include "ScreenViewHarness.h"
#include "player/PlayerScreen.h"
#include "screens/ChangePinDialog.h"
#include "screens/ErrorDetailsDialog.h"
#include "screens/PairingScreen.h"
#include "screens/PinLockDialog.h"
#include "screens/ServerAddressDialog.h"
#include "screens/ServerSilenceDialog.h"
#include "screens/SettingsPanel.h"
#include "screens/SplashScreen.h"
#include "screens/UpdateDialog.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "state/PinAttemptLimit.h"
#include "state/PreferenceKeys.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

enum class Scene {
    Splash,
    Pairing,
    ServerAddress,
    PinLock,
    PinLockWaiting,
    PinChange,
    ErrorDetails,
    ServerSilence,
    Waiting,
    Panel,
    UpdateOptional,
    UpdateForcedError,
    UnpairQuestion,
    SnackBar,
};

class Backdrop : public Screen {
public:
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
};

UpdateInfo offeredRelease(bool forced)
{
    UpdateInfo release;
    release.hasUpdate = true;
    release.versionName = QStringLiteral("2.5.0");
    release.versionCode = 58;
    release.force = forced;
    release.releaseNotes = QStringLiteral("تشغيل أسرع للفيديو");
    release.currentVersionName = QStringLiteral("2.4.1");
    release.currentVersionCode = 57;
    return release;
}

} // namespace

Q_DECLARE_METATYPE(Scene)

// Walks Qt's accessibility interfaces of each operator screen, in process, as a screen reader would see
// them: every text the screen shows is read under its own words, fields under their labels, buttons
// under their labels, errors and status messages as alerts, dialogs under their titles.
class TestOperatorAccessibility : public QObject {
    Q_OBJECT

private slots:
    void screenReads_data()
    {
        QTest::addColumn<Scene>("scene");
        QTest::addColumn<QString>("dialogTitle");
        QTest::addColumn<QStringList>("alerts");
        QTest::addColumn<QStringList>("fields");

        QTest::newRow("splash") << Scene::Splash << QString() << QStringList() << QStringList();
        QTest::newRow("pairing with an error")
            << Scene::Pairing << QString()
            << QStringList{QStringLiteral("يرجى إدخال رمز الاقتران الظاهر في لوحة التحكم.")}
            << QStringList{QStringLiteral("رمز اقتران الشاشة العرض"),
                           QStringLiteral("رمز PIN لحماية الإعدادات (4 أرقام - إجباري)")};
        QTest::newRow("server address after a failed test")
            << Scene::ServerAddress << ServerAddressDialog::kErrorTitle
            << QStringList{QStringLiteral("فشل الاتصال: يرجى التحقق من الرابط والشبكة.")}
            << QStringList{QStringLiteral("Server Base URL")};
        QTest::newRow("PIN lock with an error")
            << Scene::PinLock << QStringLiteral("قفل حماية الإعدادات")
            << QStringList{QStringLiteral("يرجى إدخال 4 أرقام كاملة")}
            << QStringList{QStringLiteral("أدخل رمز PIN المكون من 4 أرقام للوصول إلى لوحة الإعدادات:")};
        QTest::newRow("PIN lock waiting after wrong PINs")
            << Scene::PinLockWaiting << QStringLiteral("قفل حماية الإعدادات")
            << QStringList{QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد 30 ثانية.")}
            << QStringList{QStringLiteral("أدخل رمز PIN المكون من 4 أرقام للوصول إلى لوحة الإعدادات:")};
        QTest::newRow("PIN change with an error")
            << Scene::PinChange << QStringLiteral("تغيير رمز PIN للحماية")
            << QStringList{QStringLiteral("يجب أن يتكون كل حقل من 4 أرقام بالضبط")}
            << QStringList{QStringLiteral("رمز PIN الحالي (4 أرقام):"),
                           QStringLiteral("رمز PIN الجديد (4 أرقام):"),
                           QStringLiteral("تأكيد رمز PIN الجديد:")};
        QTest::newRow("error details, expanded")
            << Scene::ErrorDetails << QStringLiteral("خطأ في اقتران الشاشة") << QStringList()
            << QStringList();
        QTest::newRow("server silence")
            << Scene::ServerSilence << QStringLiteral("إعادة التهيئة والبدء من جديد") << QStringList()
            << QStringList();
        QTest::newRow("player waiting view") << Scene::Waiting << QString() << QStringList() << QStringList();
        QTest::newRow("settings panel")
            << Scene::Panel << QStringLiteral("إعدادات المشغل") << QStringList() << QStringList();
        QTest::newRow("optional update")
            << Scene::UpdateOptional << QStringLiteral("تحديث جديد متوفر") << QStringList() << QStringList();
        QTest::newRow("forced update after its error")
            << Scene::UpdateForcedError << QStringLiteral("تحديث إجباري للنظام")
            << QStringList{QStringLiteral("تعذر الوصول لخدمة الخادم لبدء التحديث.")} << QStringList();
        QTest::newRow("unpair question")
            << Scene::UnpairQuestion << QStringLiteral("تأكيد فك الاقتران") << QStringList() << QStringList();
        QTest::newRow("floating message")
            << Scene::SnackBar << QStringLiteral("إعدادات المشغل")
            << QStringList{QStringLiteral("تم تغيير رمز PIN للحماية بنجاح")} << QStringList();
    }
    void screenReads()
    {
        QFETCH(Scene, scene);
        QFETCH(QString, dialogTitle);
        QFETCH(QStringList, alerts);
        QFETCH(QStringList, fields);

        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        simulator.clearConfiguration();
        ScreenViewHarness ui;
        ui.platform.preferences.setValue(PreferenceKeys::serverBaseUrl, simulator.baseUrlText());
        ui.platform.secureStore.put(PreferenceKeys::deviceToken, simulator.issuedToken());
        ui.context->api().loadServerBaseUrl();
        QVERIFY(show(ui, scene));

        const AccessibilityReading reading(ui.window());
        QVERIFY2(reading.unreadTexts().isEmpty(), qPrintable(reading.unreadTexts().join(u'\n')));
        QVERIFY2(reading.unnamedControls().isEmpty(), qPrintable(reading.unnamedControls().join(u'\n')));
        for (const QString& alert : alerts)
            QVERIFY2(reading.hasVisible(QAccessible::AlertMessage, alert), qPrintable(alert));
        if (!dialogTitle.isEmpty())
            QVERIFY2(reading.hasVisible(QAccessible::Dialog, dialogTitle), qPrintable(dialogTitle));
        for (const QString& field : fields)
            QVERIFY2(reading.fieldNames().contains(field), qPrintable(reading.fieldNames().join(u'\n')));
    }

    // Qt would hand a screen reader the typed PIN as the field's value; the bus only ever sees dots.
    void typedPinNeverReachesTheBus()
    {
        ScreenViewHarness ui;
        ui.pages->push(new Backdrop);
        QVERIFY(ui.load(1280, 800));
        auto* lock = new PinLockDialog(ui.context->pins(), ui.context->pinAttempts());
        ui.pages->openDialog(lock);
        ui.settle(300);
        auto* field = qobject_cast<QQuickItem*>(ui.findItem(QStringLiteral("lockPinField")));
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (const char key : {'5', '7', '9', '3'})
            QTest::keyClick(ui.window(), key);
        QCOMPARE(lock->pinText(), QStringLiteral("5793"));

        const AccessibilityReading reading(ui.window());
        const AccessibilityReading::Node* entry = reading.byObject(field);
        QVERIFY(entry);
        QCOMPARE(entry->role, QAccessible::EditableText);
        QCOMPARE(entry->name, QStringLiteral("أدخل رمز PIN المكون من 4 أرقام للوصول إلى لوحة الإعدادات:"));
        QCOMPARE(entry->value, QStringLiteral("●●●●"));
        QCOMPARE(entry->description, QStringLiteral("••••"));
        QAccessibleInterface* fieldEntry = QAccessible::queryAccessibleInterface(field);
        QVERIFY(fieldEntry->state().passwordEdit && fieldEntry->state().focused);
        QVERIFY(fieldEntry->parent() && fieldEntry->parent()->indexOfChild(fieldEntry) >= 0);
        QVERIFY(!fieldEntry->textInterface() || !fieldEntry->textInterface()->text(0, 4).contains(u'5'));
        for (const AccessibilityReading::Node& node : reading.nodes)
            QVERIFY2(!(node.name + node.value + node.description).contains(QStringLiteral("5793")),
                     qPrintable(node.name));
    }

private:
    static bool show(ScreenViewHarness& ui, Scene scene)
    {
        const auto load = [&ui] { return ui.load(1280, 800); };
        switch (scene) {
        case Scene::Splash: {
            SplashScreen* splash = ui.screens->createSplash(ui.screens->createPairingScreen());
            ui.pages->push(splash);
            if (!load())
                return false;
            splash->start();
            ui.platform.clock.advanceBy(2100); // everything has faded in, nothing handed over yet
            ui.settle(100);
            return true;
        }
        case Scene::Pairing: {
            PairingScreen* pairing = ui.screens->createPairingScreen();
            ui.pages->push(pairing);
            if (!load())
                return false;
            pairing->pair();
            ui.settle(100);
            return pairing->hasError();
        }
        case Scene::ServerAddress: {
            ui.pages->push(ui.screens->createPairingScreen());
            ServerAddressDialog* page = ui.screens->createServerAddressPage(true);
            ui.pages->push(page);
            if (!load())
                return false;
            page->setAddressText(QStringLiteral("http://127.0.0.1:") + QString::number(closedLoopbackPort()));
            page->testConnection();
            if (!QTest::qWaitFor([page] { return !page->isTesting(); }, 5000))
                return false;
            ui.settle(300);
            return page->hasStatus() && ui.pages->dialogCount() == 1;
        }
        case Scene::PinLock: {
            ui.pages->push(new Backdrop);
            if (!load())
                return false;
            auto* lock = new PinLockDialog(ui.context->pins(), ui.context->pinAttempts());
            ui.pages->openDialog(lock);
            (void)lock->editPin(QStringLiteral("12"), 2);
            lock->unlock();
            ui.settle(300);
            return lock->hasError();
        }
        case Scene::PinLockWaiting: {
            ui.pages->push(new Backdrop);
            if (!load())
                return false;
            for (int i = 0; i < PinAttemptLimit::kFreeAttempts; ++i)
                ui.context->pinAttempts().recordFailure();
            auto* lock = new PinLockDialog(ui.context->pins(), ui.context->pinAttempts());
            ui.pages->openDialog(lock);
            ui.settle(300);
            return lock->isWaiting();
        }
        case Scene::PinChange: {
            ui.pages->push(new Backdrop);
            if (!load())
                return false;
            auto* change = new ChangePinDialog(ui.context->pins(), ui.context->pinAttempts());
            ui.pages->openDialog(change);
            change->save();
            ui.settle(300);
            return change->hasError();
        }
        case Scene::ErrorDetails: {
            auto* page = new Backdrop;
            ui.pages->push(page);
            if (!load())
                return false;
            if (!showErrorDetailsDialog(
                    *ui.pages, *ui.snackBar, *page,
                    ErrorDetails(QStringLiteral("RequestFailure(badResponse) POST /api/v1/device/pair")),
                    QStringLiteral("رمز الاقتران غير صحيح أو منتهي الصلاحية"), [] {},
                    QStringLiteral("خطأ في اقتران الشاشة")))
                return false;
            qobject_cast<ErrorDetailsDialog*>(ui.pages->currentScreen())->toggleExpanded();
            ui.settle(300);
            return true;
        }
        case Scene::ServerSilence:
            ui.pages->push(new Backdrop);
            if (!load())
                return false;
            ui.pages->openDialog(new ServerSilenceDialog(std::nullopt));
            ui.settle(300);
            return true;
        case Scene::Waiting: {
            PlayerScreen* player = ui.screens->createPlayerScreen();
            ui.pages->push(player);
            if (!load())
                return false;
            ui.settle(300);
            return !player->showsContent();
        }
        case Scene::Panel:
        case Scene::UnpairQuestion:
        case Scene::SnackBar: {
            ui.pages->push(new Backdrop);
            if (!load())
                return false;
            SettingsPanel* panel = ui.screens->createSettingsPanel([] {});
            ui.pages->openDialog(panel);
            if (!QTest::qWaitFor([panel] { return !panel->isLoading(); }, 5000))
                return false;
            if (scene == Scene::UnpairQuestion)
                panel->unpair();
            if (scene == Scene::SnackBar)
                showAppSnackBar(*ui.snackBar, panel, QStringLiteral("تم تغيير رمز PIN للحماية بنجاح"),
                                AppSnackBarType::Success);
            ui.settle(400);
            return true;
        }
        case Scene::UpdateOptional:
        case Scene::UpdateForcedError: {
            ui.pages->push(new Backdrop);
            if (!load())
                return false;
            const bool forced = scene == Scene::UpdateForcedError;
            auto* dialog =
                qobject_cast<UpdateDialog*>(ui.screens->createUpdateDialog(offeredRelease(forced)));
            ui.pages->openDialog(dialog);
            if (forced)
                dialog->startUpdate();
            ui.settle(300);
            return !forced || dialog->isErrorShown();
        }
        }
        return false;
    }
};

QTEST_MAIN(TestOperatorAccessibility)
#include "tst_operator_accessibility.moc"
