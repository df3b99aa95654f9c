#include "ClosedPort.h"
#include "ManagementSimulator.h"
#include "ScreenViewHarness.h"
#include "screens/PairingScreen.h"
#include "screens/PinLockDialog.h"
#include "screens/ServerAddressDialog.h"
#include "screens/SplashScreen.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/ScreenFactory.h"
#include "state/PinAttemptLimit.h"
#include "state/PreferenceKeys.h"
#include "ui/PageStack.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

struct WindowSize {
    const char* tag;
    int width;
    int height;
};
constexpr WindowSize kSizes[] = {{"landscape", 1920, 1080}, {"portrait", 1080, 1920}};

void addSizes()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    for (const WindowSize& size : kSizes)
        QTest::newRow(size.tag) << size.width << size.height;
}

QString shotName(const char* what, int width, int height)
{
    return QStringLiteral("%1-%2x%3.png").arg(QString::fromLatin1(what)).arg(width).arg(height);
}

// Points the display's stored server address at `address`.
void pointAt(ScreenViewHarness& ui, const QString& address)
{
    ui.platform.preferences.setValue(PreferenceKeys::serverBaseUrl, address);
    ui.context->api().loadServerBaseUrl();
}

// Types ASCII text into the window's focused item, key by key.
void typeText(QWindow* window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

QQuickItem* item(ScreenViewHarness& ui, const char* name)
{
    return qobject_cast<QQuickItem*>(ui.findItem(QString::fromLatin1(name)));
}

} // namespace

// Renders each operator view at both window shapes, checks that it draws and keeps the pictures when
// VELQUOR_SCREENSHOT_DIR is set (they are looked at by eye).
class TestScreenViews : public QObject {
    Q_OBJECT

private slots:
    void splashAnimates_data() { addSizes(); }
    void splashAnimates()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenViewHarness ui;
        SplashScreen* splash = ui.screens->createSplash(ui.screens->createPairingScreen());
        ui.pages->push(splash);
        QVERIFY(ui.load(width, height));
        splash->start();

        ui.platform.clock.advanceBy(1000);
        QCOMPARE(ui.grab(shotName("splash-1.0s", width, height)), QSize(width, height));
        ui.platform.clock.advanceBy(1000);
        QCOMPARE(ui.grab(shotName("splash-2.0s", width, height)), QSize(width, height));

        ui.platform.clock.advanceBy(1200);
        QVERIFY(ui.pages->currentPage() != splash);
        ui.settle(1200);
        QCOMPARE(ui.grab(shotName("splash-handed-over", width, height)), QSize(width, height));
    }

    void pairingEmpty_data() { addSizes(); }
    void pairingEmpty()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenViewHarness ui;
        ui.pages->push(ui.screens->createPairingScreen());
        QVERIFY(ui.load(width, height));
        QVERIFY(item(ui, "codeField"));
        QCOMPARE(ui.grab(shotName("pairing-empty", width, height)), QSize(width, height));
    }

    // Typing goes through the real field: the filters, Enter moving on, and the validation message.
    void pairingTypedWithError_data() { addSizes(); }
    void pairingTypedWithError()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenViewHarness ui;
        auto* screen = ui.screens->createPairingScreen();
        ui.pages->push(screen);
        QVERIFY(ui.load(width, height));
        QQuickItem* codeField = item(ui, "codeField");
        QQuickItem* pinField = item(ui, "pinField");
        QVERIFY(codeField && pinField);

        codeField->forceActiveFocus();
        typeText(ui.window(), QStringLiteral("sc-bd x_v"));
        QCOMPARE(codeField->property("text").toString(), QStringLiteral("SC-BDXV"));
        QCOMPARE(screen->codeText(), QStringLiteral("SC-BDXV"));
        typeText(ui.window(), QStringLiteral("1234"));
        QCOMPARE(codeField->property("text").toString(), QStringLiteral("SC-BDXV123")); // ten at most
        QTest::keyClick(ui.window(), Qt::Key_Return);
        QVERIFY(pinField->hasActiveFocus());
        QVERIFY(!screen->hasError()); // Enter in the code field only moved on

        typeText(ui.window(), QStringLiteral("1a2"));
        QCOMPARE(screen->pinText(), QStringLiteral("12"));
        QTest::keyClick(ui.window(), Qt::Key_Return);
        QCOMPARE(screen->errorMessage(),
                 QStringLiteral("رمز PIN للحماية إجباري ويجب أن يتكون من 4 أرقام بالضبط"));
        QVERIFY(item(ui, "errorBox")->isVisible());
        QCOMPARE(ui.grab(shotName("pairing-error", width, height)), QSize(width, height));
    }

    void pairingRejectedByTheServer_data() { addSizes(); }
    void pairingRejectedByTheServer()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ManagementSimulator simulator;
        QVERIFY(simulator.start());
        ScreenViewHarness ui;
        pointAt(ui, simulator.baseUrlText());
        auto* screen = ui.screens->createPairingScreen();
        ui.pages->push(screen);
        QVERIFY(ui.load(width, height));
        (void)screen->editCode(QStringLiteral("SC-WRONG"), 8);
        (void)screen->editPin(QStringLiteral("1357"), 4);
        screen->pair();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 5000);
        QVERIFY(screen->hasError());
        QTRY_COMPARE(ui.pages->dialogCount(), 1);
        ui.settle(500);
        QCOMPARE(ui.grab(shotName("pairing-rejected-dialog", width, height)), QSize(width, height));
    }

    void serverAddressFailedTest_data() { addSizes(); }
    void serverAddressFailedTest()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenViewHarness ui;
        ui.pages->push(ui.screens->createPairingScreen());
        ServerAddressDialog* page = ui.screens->createServerAddressPage(true);
        ui.pages->push(page);
        QVERIFY(ui.load(width, height));
        ui.settle(500);
        QCOMPARE(ui.grab(shotName("server-address", width, height)), QSize(width, height));

        page->setAddressText(QStringLiteral("http://127.0.0.1:") + QString::number(closedLoopbackPort()));
        page->testConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTesting(), 5000);
        QVERIFY(!page->lastTestSucceeded());
        QVERIFY(item(ui, "statusBox")->isVisible());
        QTRY_COMPARE(ui.pages->dialogCount(), 1);
        ui.settle(500);
        QCOMPARE(ui.grab(shotName("server-address-failed-dialog", width, height)), QSize(width, height));
        // Closed, the dialog leaves the red status on the page.
        QVERIFY(QMetaObject::invokeMethod(ui.pages->currentScreen(), "closeDialog"));
        QTRY_COMPARE(ui.pages->dialogCount(), 0);
        ui.settle(500);
        QCOMPARE(ui.grab(shotName("server-address-failed", width, height)), QSize(width, height));
    }

    void pinLockWithError_data() { addSizes(); }
    void pinLockWithError()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenViewHarness ui;
        ui.pages->push(ui.screens->createPairingScreen());
        QVERIFY(ui.load(width, height));
        auto* lock = new PinLockDialog(ui.context->pins(), ui.context->pinAttempts());
        std::optional<DialogResult::Value> answer;
        ui.pages->openDialog(lock, [&answer](DialogResult::Value result) { answer = result; });
        ui.settle(400);
        QQuickItem* field = item(ui, "lockPinField");
        QVERIFY(field);
        QTRY_VERIFY(field->hasActiveFocus()); // focused when first shown

        typeText(ui.window(), QStringLiteral("12"));
        QTest::keyClick(ui.window(), Qt::Key_Return);
        QCOMPARE(lock->errorMessage(), QStringLiteral("يرجى إدخال 4 أرقام كاملة"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("12"));

        typeText(ui.window(), QStringLiteral("x34"));
        QCOMPARE(lock->pinText(), QStringLiteral("1234"));
        QTest::keyClick(ui.window(), Qt::Key_Return);
        QTRY_COMPARE(lock->errorMessage(), QStringLiteral("رمز PIN غير صحيح، حاول مرة أخرى"));
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(field->hasActiveFocus());
        QVERIFY(!answer);
        QCOMPARE(ui.grab(shotName("pin-lock-error", width, height)), QSize(width, height));

        typeText(ui.window(), QStringLiteral("4639"));
        QTest::keyClick(ui.window(), Qt::Key_Return);
        QTRY_COMPARE(answer, std::optional(DialogResult::Accepted));
    }

    // Typed at the keyboard, as a script would: the fifth wrong PIN shuts the field and the button for
    // the wait, whose length the message tells; then the field takes the focus again.
    void pinLockWaitsAfterWrongPins_data() { addSizes(); }
    void pinLockWaitsAfterWrongPins()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenViewHarness ui;
        ui.pages->push(ui.screens->createPairingScreen());
        QVERIFY(ui.load(width, height));
        auto* lock = new PinLockDialog(ui.context->pins(), ui.context->pinAttempts());
        ui.pages->openDialog(lock);
        ui.settle(400);
        QQuickItem* field = item(ui, "lockPinField");
        QQuickItem* button = item(ui, "unlockButton");
        QVERIFY(field && button);
        QTRY_VERIFY(field->hasActiveFocus());
        for (int i = 0; i < PinAttemptLimit::kFreeAttempts; ++i) {
            typeText(ui.window(), QStringLiteral("%1").arg(1000 + i));
            QTest::keyClick(ui.window(), Qt::Key_Return);
            QTRY_VERIFY(!lock->isChecking());
        }
        QVERIFY(lock->isWaiting());
        QTRY_VERIFY(!field->isEnabled());
        QVERIFY(!button->isEnabled());
        QVERIFY(item(ui, "pinError")->isVisible());
        QCOMPARE(item(ui, "pinError")->property("text").toString(), lock->errorMessage());
        typeText(ui.window(), QStringLiteral("4639"));
        QTest::keyClick(ui.window(), Qt::Key_Return);
        QCOMPARE(lock->pinText(), QString());
        ui.settle(300);
        QCOMPARE(ui.grab(shotName("pin-lock-wait", width, height)), QSize(width, height));

        ui.platform.clock.advanceBy(30000);
        QTRY_VERIFY(field->isEnabled());
        QTRY_VERIFY(field->hasActiveFocus());
        QVERIFY(button->isEnabled());
        QVERIFY(!item(ui, "pinError")->isVisible());
    }
};

QTEST_MAIN(TestScreenViews)
#include "tst_screen_views.moc"
