/*
 * Draws the error details dialog in a real window and checks which items are visible, where they
 * lie and what a click does. Stage::boot() has to succeed first, because the window, the page and
 * the item lookup depend on the loaded root. Tests then open the dialog from C++, find its parts
 * by object name and let real time pass before they measure, click or take a picture. Both tests
 * end by checking that the captured log has no [UiError] line, so a QML problem fails them even
 * when the picture looks right.
 */
#include "FakePlatform.h"
#include "LogCapture.h"
#include "screens/ErrorDetailsDialog.h"
#include "shell/AppLauncher.h"
#include "ui/AppSnackBar.h"
#include "ui/PageStack.h"

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A plain dark page under the dialog, with a view of its own so the test depends on no other screen.
class BackdropPage : public Screen {
public:
    explicit BackdropPage(QUrl view)
        : m_view(std::move(view))
    {
    }
    [[nodiscard]] QUrl viewUrl() const override { return m_view; }

private:
    QUrl m_view;
};

// Fills in a complete answer, so the expanded box has each kind of line to show, including
// response data with right-to-left text.
RequestFailure pairingRejection()
{
    RequestFailure failure;
    failure.kind = RequestFailureKind::errorStatus;
    failure.method = QStringLiteral("POST");
    failure.url = QUrl(QStringLiteral("http://192.168.1.20:8000/api/v1/device/pair"));
    failure.message = QStringLiteral("The server answered 422 Unprocessable Entity");
    ApiResponse response;
    response.statusCode = 422;
    response.rawBody = R"({"success":false,"message":"رمز الاقتران غير صحيح أو منتهي الصلاحية"})";
    response.body = ApiResponse::decodeJson(response.rawBody);
    failure.response = response;
    return failure;
}

// The real root (launcher, main QML, page stack, snack bar) on fakes, with the backdrop as its page.
struct Stage {
    // Declared first and so removed last, after the engine that loads Backdrop.qml from it.
    QTemporaryDir dir;
    FakePlatform platform;
    AppLauncher launcher{platform.services()};
    // Declared after the launcher, so the views go before the screens they show.
    QQmlApplicationEngine engine;
    BackdropPage* page = nullptr;

    // Returns false when the file cannot be written, when the root is not loaded within five
    // seconds or when the window does not appear. Callers must stop then, since page may still be
    // null.
    bool boot(int width, int height)
    {
        const QString backdrop = dir.filePath(QStringLiteral("Backdrop.qml"));
        QFile file(backdrop);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // A required property has to be set by whoever creates the item, so this view loads only
        // if it is given its screen.
        file.write("import QtQuick\nimport Velquor\n"
                   "Rectangle { required property var screen; color: Theme.pageBackground }\n");
        // Closing writes out the buffered text before the engine reads the file.
        file.close();
        QSignalSpy loaded(&launcher, &AppLauncher::loaded);
        launcher.start(engine);
        if (!QTest::qWaitFor([&] { return loaded.count() == 1; }, 5000))
            return false;
        page = new BackdropPage(QUrl::fromLocalFile(backdrop));
        // Takes the place of the page the launcher opened, and the stack receives the pointer.
        // This has to wait until loading is done.
        pages().replace(page);
        window()->setPosition(0, 0);
        window()->resize(width, height);
        settle(600);
        return QTest::qWaitForWindowExposed(window());
    }
    // Null until the engine has a root object. The helpers below use the result directly, so they
    // may be called only after boot().
    [[nodiscard]] QQuickWindow* window() const
    {
        return qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    }
    [[nodiscard]] PageStack& pages() const { return launcher.pages(); }
    [[nodiscard]] AppSnackBar& snackBar() const { return *launcher.findChild<AppSnackBar*>(); }
    // By object name among every item drawn in the window, popups included.
    [[nodiscard]] QQuickItem* item(const QString& name) const
    {
        // The search starts at the topmost parent, so items that lie beside the content item are
        // reached too.
        QQuickItem* root = window()->contentItem();
        while (root->parentItem())
            root = root->parentItem();
        return find(root, name);
    }
    // Searches depth first and returns the first match, or null. Hidden items are found as well,
    // which lets a test assert that an item exists but is not visible.
    static QQuickItem* find(QQuickItem* item, const QString& name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // The toolkit's own transitions and frames run in real time.
    static void settle(int ms) { QTest::qWait(ms); }
    // Saved below VELQUOR_SCREENSHOT_DIR when it is set.
    [[nodiscard]] QSize grab(const QString& fileName) const
    {
        // Waits a little more so that running transitions are over in the picture.
        settle(200);
        const QImage picture = window()->grabWindow();
        const QString target = qEnvironmentVariable("VELQUOR_SCREENSHOT_DIR");
        if (!target.isEmpty() && !picture.isNull()) {
            QDir().mkpath(target);
            picture.save(QDir(target).filePath(fileName));
        }
        // The size is returned whether or not the picture was saved. A failed grab gives an empty
        // size, which is what the tests check for.
        return picture.size();
    }
};

} // namespace

// Looks at the error details dialog over the real root, collapsed and expanded, and keeps the pictures
// when VELQUOR_SCREENSHOT_DIR is set.
class TestErrorDetailsView : public QObject {
    Q_OBJECT

private slots:
    void showsCollapsedAndExpanded()
    {
        LogCapture log;
        Stage stage;
        QVERIFY(stage.boot(1280, 720));

        int retries = 0;
        QVERIFY(showErrorDetailsDialog(
            stage.pages(), stage.snackBar(), *stage.page, pairingRejection(),
            QStringLiteral("رمز الاقتران غير صحيح أو منتهي الصلاحية"), [&] { ++retries; },
            QStringLiteral("خطأ في اقتران الشاشة")));
        auto* dialog = qobject_cast<ErrorDetailsDialog*>(stage.pages().currentScreen());
        QVERIFY(dialog);
        stage.settle(500);

        QQuickItem* details = stage.item(QStringLiteral("detailsBox"));
        QQuickItem* retry = stage.item(QStringLiteral("retryButton"));
        QQuickItem* close = stage.item(QStringLiteral("closeButton"));
        // Prints the captured log on failure, because a missing item often comes from a QML error
        // reported there.
        QVERIFY2(details && retry && close, qPrintable(log.lines().join(u'\n')));
        // The box exists from the start and is only hidden while the dialog is collapsed.
        QVERIFY(!details->isVisible());
        QVERIFY(retry->isVisible());
        QVERIFY(!stage.grab(QStringLiteral("error-details-collapsed.png")).isEmpty());

        dialog->toggleExpanded();
        stage.settle(300);
        QVERIFY(details->isVisible());
        // The box must keep to its maximum width although the window is 1280 wide.
        QVERIFY(details->width() <= 550);
        QVERIFY(!stage.grab(QStringLiteral("error-details-expanded.png")).isEmpty());

        dialog->copyDetails();
        stage.settle(300);
        QVERIFY(stage.snackBar().isShown());
        QVERIFY(!stage.grab(QStringLiteral("error-details-copied.png")).isEmpty());

        // A tap on the retry button closes the dialog, then runs the action.
        const QPointF centre = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2));
        // Clicks through the window at the button's centre in scene coordinates, so the test
        // covers the QML wiring and not just retry() in C++.
        QTest::mouseClick(stage.window(), Qt::LeftButton, {}, centre.toPoint());
        QTRY_COMPARE(retries, 1);
        QCOMPARE(stage.pages().dialogCount(), 0);
        QVERIFY(!ErrorDetailsDialog::isErrorDialogOpen());
        QVERIFY2(log.linesContaining(QStringLiteral("[UiError]")).isEmpty(),
                 qPrintable(log.lines().join(u'\n')));
    }

    void longStackTraceScrollsWithoutRetry()
    {
        LogCapture log;
        Stage stage;
        // A small window, so that a long trace cannot fit and the popup is squeezed.
        QVERIFY(stage.boot(800, 480));
        QString trace;
        for (int i = 0; i < 40; ++i) {
            trace += QStringLiteral("#%1 qrc:/qt/qml/Velquor/playback/PlayerScreenView.qml:%2 onCompleted\n")
                         .arg(i)
                         .arg(100 + i);
        }
        QVERIFY(showErrorDetailsDialog(stage.pages(), stage.snackBar(), *stage.page, ErrorDetails(trace),
                                       QStringLiteral("TypeError: Cannot read property 'url' of undefined"),
                                       {}, QStringLiteral("خطأ برمجي في الواجهة")));
        auto* dialog = qobject_cast<ErrorDetailsDialog*>(stage.pages().currentScreen());
        QVERIFY(dialog);
        dialog->toggleExpanded();
        stage.settle(500);
        QQuickItem* retry = stage.item(QStringLiteral("retryButton"));
        // Without an action the button is still created but hidden, so the test asks for both.
        QVERIFY(retry && !retry->isVisible());
        QQuickItem* box = stage.item(QStringLiteral("detailsBox"));
        QVERIFY(box && box->isVisible());
        // Taller than the window: the dialog stays inside it and its content scrolls.
        const QRectF onScreen = box->parentItem()->mapRectToScene(box->parentItem()->childrenRect());
        // childrenRect() measures the whole content, including what is clipped. A height above the
        // window's 480 shows that there is something to scroll.
        QVERIFY(onScreen.height() > stage.window()->height());
        // The badge stays in the title row however the popup is squeezed.
        QQuickItem* row = stage.item(QStringLiteral("titleRow"));
        QQuickItem* badge = stage.item(QStringLiteral("errorBadge"));
        QVERIFY(row && badge);
        // Both items' top edges are compared in scene coordinates; a badge pushed onto another
        // line would have a larger y than its row.
        QCOMPARE(badge->mapToScene(QPointF()).y(), row->mapToScene(QPointF()).y());
        QVERIFY(!stage.grab(QStringLiteral("error-details-long-trace.png")).isEmpty());
        // Closes and waits before the log is read, so that errors raised while the dialog goes
        // away are caught too.
        dialog->closeDialog();
        stage.settle(200);
        QVERIFY2(log.linesContaining(QStringLiteral("[UiError]")).isEmpty(),
                 qPrintable(log.lines().join(u'\n')));
    }
};

QTEST_MAIN(TestErrorDetailsView)
#include "tst_error_details_view.moc"
