/*
 * Checks the error details dialog from its C++ side: the technical text, the flag that says a
 * dialog is open, the order of closing and retrying, and the copied text. The text tests need only
 * ErrorDetails; the dialog tests open one over a Stage with showErrorDetailsDialog() and read it
 * back from the page stack. The last test runs the real launcher and reaches the dialog through
 * the global error handlers. The flag is static and therefore shared by the tests in this program,
 * so a test must close each dialog it opens.
 */
#include "FakePlatform.h"
#include "LogCapture.h"
#include "screens/ErrorDetailsDialog.h"
#include "shell/AppContext.h"
#include "shell/AppLauncher.h"
#include "shell/CaughtError.h"
#include "shell/ErrorContainment.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>

namespace {

// A plain page to open dialogs over.
class Page : public Screen {
public:
    using Screen::Screen;
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
};

// Without a status the response stays unset, which stands for a request that got no answer, and
// body is then ignored.
RequestFailure failure(RequestFailureKind kind, std::optional<int> status, const QByteArray& body,
                       const QString& message)
{
    RequestFailure f;
    f.kind = kind;
    f.method = QStringLiteral("POST");
    f.url = QUrl(QStringLiteral("http://127.0.0.1:8787/api/v1/device/pair"));
    f.message = message;
    if (status) {
        ApiResponse response;
        response.statusCode = *status;
        response.rawBody = body;
        // The body is kept both raw and decoded because the expected texts need both: {"message":
        // "Invalid code"} is printed as compact JSON without its space, while the HTML of the 404
        // row is printed as received.
        response.body = ApiResponse::decodeJson(body);
        f.response = response;
    }
    return f;
}

// A page stack with one page and a snack bar, no view: closed dialogs are released at once.
struct Stage {
    // The clock moves only when a test advances it, so the snack bar's time can be tested without
    // waiting. Clock and pages stand before snackBar because its initializer uses both.
    ManualClock clock;
    PageStack pages;
    AppSnackBar snackBar{pages, clock};
    // The constructor hands this page to the stack; Stage itself does not delete it.
    Page* page = new Page;

    Stage() { pages.push(page); }

    // Gives the topmost screen, so with two dialogs open it is the newer one, and null when the
    // top is not an error dialog.
    [[nodiscard]] ErrorDetailsDialog* dialog() const
    {
        return qobject_cast<ErrorDetailsDialog*>(pages.currentScreen());
    }
};

} // namespace

class TestErrorDetailsDialog : public QObject {
    Q_OBJECT

private slots:
    void technicalText_data()
    {
        QTest::addColumn<int>("kind"); // 0 none, 1 text, 2 failure
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status"); // -1: no response
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");

        // These two lines repeat the URL and method set in failure(), so a change there has to be
        // made here too.
        const QString head = QStringLiteral("URL: http://127.0.0.1:8787/api/v1/device/pair\nMethod: POST\n");
        QTest::newRow("no details") << 0 << "" << -1 << QByteArray() << ""
                                    << "لا توجد تفاصيل فنية إضافية.";
        QTest::newRow("empty text counts as no details") << 1 << "" << -1 << QByteArray() << ""
                                                         << "لا توجد تفاصيل فنية إضافية.";
        QTest::newRow("a text is shown as it is")
            << 1 << "#0 main.qml:12\n#1 handler" << -1 << QByteArray() << ""
            << "#0 main.qml:12\n#1 handler";
        QTest::newRow("failure without an answer says No Response and has no data line")
            << 2 << "" << -1 << QByteArray() << "Connection refused"
            << "Error Type: connectionFailed\n" + head +
                   "Status Code: No Response\nMessage: Connection refused\n";
        QTest::newRow("failure without message has no message line")
            << 2 << "" << -1 << QByteArray() << ""
            << "Error Type: connectionFailed\n" + head + "Status Code: No Response\n";
        QTest::newRow("422 answer shows its body")
            << 2 << "" << 422 << QByteArray(R"({"message": "Invalid code"})") << "The server answered 422"
            << "Error Type: errorStatus\n" + head +
                   "Status Code: 422\nMessage: The server answered 422\nResponse Data: "
                   "{\"message\":\"Invalid code\"}\n";
        QTest::newRow("answer that is not json shows its text")
            << 2 << "" << 404 << QByteArray("<h1>Not Found</h1>") << ""
            << "Error Type: errorStatus\n" + head + "Status Code: 404\nResponse Data: <h1>Not Found</h1>\n";
        // An empty body drops only the data line. The status is still a number, unlike the row
        // without an answer, which says No Response.
        QTest::newRow("answer without body has no data line")
            << 2 << "" << 500 << QByteArray() << ""
            << "Error Type: errorStatus\n" + head + "Status Code: 500\n";
    }
    void technicalText()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        ErrorDetails details;
        // For kind 0 neither branch runs, so that row tests default-constructed details, while the
        // row after it tests details made from an empty text.
        if (kind == 1)
            details = ErrorDetails(text);
        if (kind == 2) {
            // The status column also picks the failure kind: -1 becomes connectionFailed without a
            // response, and 422 becomes errorStatus with one.
            const RequestFailureKind failureKind =
                status < 0 ? RequestFailureKind::connectionFailed : RequestFailureKind::errorStatus;
            details =
                failure(failureKind, status < 0 ? std::nullopt : std::optional<int>(status), body, message);
        }
        QCOMPARE(details.technicalText(), expected);
    }

    void longAnswersAreCut()
    {
        // The letters are not JSON, so this takes the raw text path, and the check expects exactly
        // the limit in characters followed by an ellipsis.
        const QByteArray big = QByteArray(20000, 'x');
        const ErrorDetails details = failure(RequestFailureKind::errorStatus, 500, big, QString());
        const QString text = details.technicalText();
        QVERIFY(text.contains(QStringLiteral("Response Data: ") +
                              QString(ErrorDetails::kMaxResponseDataChars, u'x') + QStringLiteral("…\n")));
        // The slack of 400 covers the type, URL, method and status lines, so the size is bound by
        // the limit and not by the length of the body.
        QVERIFY(text.size() < ErrorDetails::kMaxResponseDataChars + 400);
    }

    // When both are given, the failure supplies the text and the plain text is dropped; the plain
    // text is used only when there is no failure. The first check looks at the start alone, as the
    // table above covers the other lines.
    void failureWinsOverText()
    {
        const RequestFailure f = failure(RequestFailureKind::receiveTimeout, std::nullopt, {}, QString());
        QVERIFY(ErrorDetails::from(f, QStringLiteral("ignored"))
                    .technicalText()
                    .startsWith(u"Error Type: receiveTimeout"));
        QCOMPARE(ErrorDetails::from(std::nullopt, QStringLiteral("text")).technicalText(),
                 QStringLiteral("text"));
    }

    // --- The dialog and its flag

    void flagLastsWhileTheDialogIsOpen_data()
    {
        QTest::addColumn<int>("howClosed"); // 0 close button, 1 tap outside, 2 retry
        QTest::newRow("closed with the close button") << 0;
        QTest::newRow("dismissed by a tap outside") << 1;
        QTest::newRow("closed by retry") << 2;
    }
    void flagLastsWhileTheDialogIsOpen()
    {
        QFETCH(int, howClosed);
        Stage stage;
        int closedCalls = 0;
        int retries = 0;
        // Set inside the retry callback, because after the dialog has closed it is too late to
        // tell which of the two came first.
        bool closedBeforeRetry = false;
        // This also shows that the tests run before this one left the shared flag clear.
        QVERIFY(!ErrorDetailsDialog::isErrorDialogOpen());
        // The last argument is the closed callback. It has to run once for each of the three ways
        // to close, retry included.
        QVERIFY(showErrorDetailsDialog(
            stage.pages, stage.snackBar, *stage.page, ErrorDetails(QStringLiteral("trace")),
            QStringLiteral("Message"),
            [&] {
                ++retries;
                // The retry has to find the stack empty and the flag down. An action that fails
                // again may report a new error, and the global handlers show nothing while the
                // flag is set.
                closedBeforeRetry =
                    stage.pages.dialogCount() == 0 && !ErrorDetailsDialog::isErrorDialogOpen();
            },
            QStringLiteral("Title"), [&] { ++closedCalls; }));
        QVERIFY(ErrorDetailsDialog::isErrorDialogOpen());
        ErrorDetailsDialog* dialog = stage.dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->hasRetry());
        QVERIFY(!dialog->isExpanded());

        switch (howClosed) {
        case 0:
            dialog->closeDialog();
            break;
        case 1:
            dialog->dismiss();
            break;
        default:
            dialog->retry();
            break;
        }
        // No event loop runs between the close and these checks, so closing has to take effect at
        // once. The dialog pointer must not be used from here on, because the closed dialog is
        // already released.
        QVERIFY(!ErrorDetailsDialog::isErrorDialogOpen());
        QCOMPARE(stage.pages.dialogCount(), 0);
        QCOMPARE(closedCalls, 1);
        QCOMPARE(retries, howClosed == 2 ? 1 : 0);
        if (howClosed == 2)
            QVERIFY(closedBeforeRetry);
    }

    void withoutRetryOnlyCloses()
    {
        Stage stage;
        // The empty function passed as retry is what makes hasRetry() false. The closed callback
        // is left out as well, so closing must work without one.
        QVERIFY(showErrorDetailsDialog(stage.pages, stage.snackBar, *stage.page, {}, QStringLiteral("m"), {},
                                       QStringLiteral("t")));
        QVERIFY(!stage.dialog()->hasRetry());
        stage.dialog()->retry(); // nothing to run; it only closes
        QCOMPARE(stage.pages.dialogCount(), 0);
        QVERIFY(!ErrorDetailsDialog::isErrorDialogOpen());
    }

    void screenThatIsGoneOpensNothing()
    {
        Stage stage;
        // This page is never pushed, so it stands for a screen that went away before its error
        // arrived. The call has to return false and leave the flag untouched.
        Page elsewhere;
        QVERIFY(!showErrorDetailsDialog(stage.pages, stage.snackBar, elsewhere, {}, QStringLiteral("m"), {},
                                        QStringLiteral("t")));
        QCOMPARE(stage.pages.dialogCount(), 0);
        QVERIFY(!ErrorDetailsDialog::isErrorDialogOpen());
    }

    void flagClearsWhenTheFirstOfTwoCloses()
    {
        Stage stage;
        QVERIFY(showErrorDetailsDialog(stage.pages, stage.snackBar, *stage.page, {}, QStringLiteral("first"),
                                       {}, QStringLiteral("t")));
        // Taken now, because dialog() returns the second one as soon as that is open.
        ErrorDetailsDialog* first = stage.dialog();
        // showErrorDetailsDialog() itself does not refuse a second dialog; the limit of one at a
        // time belongs to the global handlers tested below.
        QVERIFY(showErrorDetailsDialog(stage.pages, stage.snackBar, *stage.page, {}, QStringLiteral("second"),
                                       {}, QStringLiteral("t")));
        QCOMPARE(stage.pages.dialogCount(), 2);
        QCOMPARE(stage.dialog()->message(), QStringLiteral("second")); // the new one lies on top
        first->closeDialog();
        // The flag is not a count: the first close clears it although the second dialog is still
        // on the stack, and closing that one leaves it clear.
        QVERIFY(!ErrorDetailsDialog::isErrorDialogOpen());
        stage.dialog()->closeDialog();
        QVERIFY(!ErrorDetailsDialog::isErrorDialogOpen());
    }

    void togglesTheDetails()
    {
        Stage stage;
        QVERIFY(showErrorDetailsDialog(stage.pages, stage.snackBar, *stage.page, {}, QStringLiteral("m"), {},
                                       QStringLiteral("t")));
        ErrorDetailsDialog* dialog = stage.dialog();
        QSignalSpy changed(dialog, &ErrorDetailsDialog::expandedChanged);
        // The label names what the next tap does: show the details while collapsed, hide them
        // while expanded.
        QCOMPARE(dialog->toggleText(), QStringLiteral("عرض التفاصيل الفنية للخطأ"));
        dialog->toggleExpanded();
        QVERIFY(dialog->isExpanded());
        QCOMPARE(dialog->toggleText(), QStringLiteral("إخفاء التفاصيل الفنية"));
        dialog->toggleExpanded();
        QVERIFY(!dialog->isExpanded());
        // One signal for opening and one for closing again.
        QCOMPARE(changed.count(), 2);
        dialog->closeDialog();
    }

    void copiesTheSameTextCollapsedOrExpanded()
    {
        Stage stage;
        const ErrorDetails details =
            failure(RequestFailureKind::errorStatus, 422, R"({"message":"x"})", QString());
        QVERIFY(showErrorDetailsDialog(stage.pages, stage.snackBar, *stage.page, details,
                                       QStringLiteral("الرسالة"), {},
                                       QStringLiteral("خطأ في اقتران الشاشة")));
        ErrorDetailsDialog* dialog = stage.dialog();
        // The copied text is the title, the message, an empty line, a heading and then the same
        // technical text that the box shows.
        const QString expected =
            QStringLiteral("خطأ في اقتران الشاشة\nالرسالة\n\nالتفاصيل الفنية:\n") + details.technicalText();

        // The details are still collapsed here, so the copy must not depend on what is visible.
        dialog->copyDetails();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        QVERIFY(stage.snackBar.isShown());
        QCOMPARE(stage.snackBar.message(), QStringLiteral("تم نسخ تفاصيل الخطأ للحافظة"));
        QCOMPARE(stage.snackBar.type(), AppSnackBarType::Info);
        // Tests the exact edge: one millisecond before the time is up the message still shows, and
        // at the full time it is gone.
        stage.clock.advanceBy(ErrorDetailsDialog::kCopiedMessageMs - 1);
        QVERIFY(stage.snackBar.isShown());
        stage.clock.advanceBy(1);
        QVERIFY(!stage.snackBar.isShown());

        // Cleared so that the second comparison cannot pass on the text left by the first copy.
        QGuiApplication::clipboard()->clear();
        dialog->toggleExpanded();
        dialog->copyDetails();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
        dialog->closeDialog();
    }

    // --- The global error handlers open it

    void globalHandlersOpenOneDialogAtATime()
    {
        LogCapture log;
        FakePlatform platform;
        AppLauncher launcher(platform.services());
        // Declared after the launcher, so the views go before the screens they show.
        QQmlApplicationEngine engine;
        // The spy has to exist before start(), or a signal sent during loading would be missed.
        QSignalSpy loaded(&launcher, &AppLauncher::loaded);
        launcher.start(engine);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 5000);
        ErrorContainment* errors = launcher.context().errorContainment();
        QVERIFY(errors);

        // The second field becomes the dialog's message and the third its details.
        const CaughtError programmingError{QStringLiteral("std::exception"), QStringLiteral("bad cast"),
                                           QStringLiteral("#0 Foo::bar()\n#1 main")};
        QVERIFY(errors->handleUncaughtError(programmingError));
        auto* dialog = qobject_cast<ErrorDetailsDialog*>(launcher.pages().currentScreen());
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("خطأ غير متوقع في النظام"));
        QCOMPARE(dialog->message(), QStringLiteral("bad cast"));
        QCOMPARE(dialog->detailsText(), programmingError.stackTrace);
        // A caught error has no action that could be repeated, so no retry is offered.
        QVERIFY(!dialog->hasRetry());
        QVERIFY(ErrorDetailsDialog::isErrorDialogOpen());

        // A second error while it is open shows nothing more.
        errors->handleToolkitError(
            {QStringLiteral("QmlError"), QStringLiteral("TypeError"), QStringLiteral("x.qml:3")});
        QCOMPARE(launcher.pages().dialogCount(), 1);

        dialog->closeDialog();
        QVERIFY(!ErrorDetailsDialog::isErrorDialogOpen());
        // The same error that was dropped a moment ago now opens a dialog, so it was the open flag
        // that held it back and not the error itself.
        errors->handleToolkitError(
            {QStringLiteral("QmlError"), QStringLiteral("TypeError"), QStringLiteral("x.qml:3")});
        QCOMPARE(launcher.pages().dialogCount(), 1);
        // The dialog has to be fetched again, since the old pointer belongs to the one just
        // closed.
        dialog = qobject_cast<ErrorDetailsDialog*>(launcher.pages().currentScreen());
        QVERIFY(dialog);
        // The title differs from the first one because it depends on which handler took the error.
        QCOMPARE(dialog->title(), QStringLiteral("خطأ برمجي في الواجهة"));
        dialog->closeDialog();

        // Transient errors never open it.
        errors->handleUncaughtError({QStringLiteral("SocketError"), QStringLiteral("reset"), QString()});
        // The last dialog was closed before this error, so the count of 0 comes from the kind of
        // error and not from the open flag.
        QCOMPARE(launcher.pages().dialogCount(), 0);
    }
};

// A GUI application is needed here for the clipboard and the QML engine.
QTEST_MAIN(TestErrorDetailsDialog)
#include "tst_error_details_dialog.moc"
