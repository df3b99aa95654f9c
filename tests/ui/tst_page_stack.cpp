#include "ManualClock.h"
#include "ui/AppSnackBar.h"
#include "ui/Dialog.h"
#include "ui/PageStack.h"
#include "ui/Screen.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

class TestPage : public Screen {
public:
    using Screen::Screen;
    [[nodiscard]] QUrl viewUrl() const override { return QUrl(QStringLiteral("qrc:/test/Page.qml")); }
    void close() override { ++closed; }
    int closed = 0;
};

class TestDialog : public Dialog {
public:
    using Dialog::Dialog;
    [[nodiscard]] QUrl viewUrl() const override { return QUrl(QStringLiteral("qrc:/test/Dialog.qml")); }
};

} // namespace

class TestPageStack : public QObject {
    Q_OBJECT

private slots:
    void replaceLeavesNoWayBack()
    {
        PageStack stack;
        auto* first = new TestPage;
        auto* second = new TestPage;
        QPointer<TestPage> firstGuard(first);
        stack.push(first);
        stack.replace(second, PageStack::Transition::Fade);
        QCOMPARE(stack.depth(), 1);
        QCOMPARE(stack.currentPage(), second);
        QCOMPARE(first->closed, 1);
        QTRY_VERIFY(firstGuard.isNull()); // released without a view attached
        stack.pop();
        QCOMPARE(stack.currentPage(), second); // the last page cannot be popped
    }

    void pushForResultHearsThePop()
    {
        PageStack stack;
        stack.push(new TestPage);
        std::optional<DialogResult::Value> answer;
        stack.pushForResult(new TestPage, [&answer](DialogResult::Value result) { answer = result; });
        QCOMPARE(stack.depth(), 2);
        stack.pop(DialogResult::Accepted);
        QCOMPARE(stack.depth(), 1);
        QCOMPARE(answer, std::optional(DialogResult::Accepted));
    }

    // The settings panel pushes the server address page: the panel steps aside without answering and
    // comes back when the page goes; a dialog opened over the page itself is not covered.
    void pagePushedOverADialogCoversItUntilPopped()
    {
        PageStack stack;
        stack.push(new TestPage);
        auto* panel = new TestDialog;
        std::optional<DialogResult::Value> answer;
        stack.openDialog(panel, [&answer](DialogResult::Value result) { answer = result; });
        QSignalSpy covers(panel, &Dialog::coveredChanged);
        QVERIFY(!panel->isCovered());

        stack.pushForResult(new TestPage, {});
        QVERIFY(panel->isCovered());
        auto* overPage = new TestDialog;
        stack.openDialog(overPage);
        QVERIFY(!overPage->isCovered());
        overPage->reject();

        stack.pop(DialogResult::Accepted);
        QVERIFY(!panel->isCovered());
        QCOMPARE(covers.size(), 2);
        QVERIFY(!answer);
        QVERIFY(stack.contains(panel));
    }

    void dialogAnswersOnce_data()
    {
        QTest::addColumn<int>("action"); // 0 accept, 1 reject, 2 dismiss
        QTest::addColumn<int>("expected");
        QTest::newRow("accepted is true") << 0 << int(DialogResult::Accepted);
        QTest::newRow("rejected is false") << 1 << int(DialogResult::Rejected);
        QTest::newRow("tap outside answers nothing") << 2 << int(DialogResult::Dismissed);
    }
    void dialogAnswersOnce()
    {
        QFETCH(int, action);
        QFETCH(int, expected);
        PageStack stack;
        stack.push(new TestPage);
        auto* dialog = new TestDialog;
        QList<DialogResult::Value> answers;
        stack.openDialog(dialog, [&answers](DialogResult::Value result) { answers << result; });
        QCOMPARE(stack.currentScreen(), dialog);
        QVERIFY(stack.contains(dialog));
        if (action == 0)
            dialog->accept();
        else if (action == 1)
            dialog->reject();
        else
            dialog->dismiss();
        dialog->accept(); // a second answer is ignored
        QCOMPARE(answers.size(), 1);
        QCOMPARE(int(answers.first()), expected);
        QVERIFY(!DialogResult::isTrue(DialogResult::Dismissed));
        QCOMPARE(stack.dialogCount(), 0);
    }

    void viewReleasesScreensWhenAttached()
    {
        PageStack stack;
        stack.attachView();
        auto* first = new TestPage;
        QPointer<TestPage> guard(first);
        stack.push(first);
        stack.replace(new TestPage);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard.isNull()); // the view still shows its exit transition
        stack.releaseScreen(first);
        QTRY_VERIFY(guard.isNull());
    }

    void snackBarShowsOnlyForScreensOnTheStack()
    {
        ManualClock clock;
        PageStack stack;
        auto* page = new TestPage;
        stack.push(page);
        AppSnackBar bar(stack, clock);

        QObject stranger;
        bar.show(&stranger, QStringLiteral("لن تظهر"), AppSnackBarType::Info);
        QVERIFY(!bar.isShown());
        bar.show(nullptr, QStringLiteral("لن تظهر"), AppSnackBarType::Info);
        QVERIFY(!bar.isShown());

        bar.show(page, QStringLiteral("تم الحفظ"), AppSnackBarType::Success);
        QVERIFY(bar.isShown());
        QCOMPARE(bar.iconColor(), QColor(0x34D399));
        QCOMPARE(bar.frameColor(), QColor(0x10B981));
        QCOMPARE(bar.background(), QColor(0x062E24));
        clock.advanceBy(2999);
        QVERIFY(bar.isShown());
        clock.advanceBy(1);
        QVERIFY(!bar.isShown());
    }

    void secondMessageReplacesTheFirstForItsFullDuration()
    {
        ManualClock clock;
        PageStack stack;
        auto* page = new TestPage;
        stack.push(page);
        AppSnackBar bar(stack, clock);
        QSignalSpy dismissed(&bar, &AppSnackBar::dismissed);

        bar.show(page, QStringLiteral("الأولى"), AppSnackBarType::Warning);
        clock.advanceBy(2000);
        bar.show(page, QStringLiteral("الثانية"), AppSnackBarType::Error);
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(dismissed.first().first().toString(), QStringLiteral("الأولى"));
        QCOMPARE(bar.message(), QStringLiteral("الثانية"));
        QCOMPARE(bar.background(), QColor(0x3B0D14));
        clock.advanceBy(2999);
        QVERIFY(bar.isShown());
        clock.advanceBy(1);
        QVERIFY(!bar.isShown());
    }

    void snackBarTypesHaveTheirLook_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QColor>("icon");
        QTest::addColumn<QColor>("frame");
        QTest::addColumn<QColor>("background");
        QTest::newRow("success") << int(AppSnackBarType::Success) << QColor(0x34D399) << QColor(0x10B981)
                                 << QColor(0x062E24);
        QTest::newRow("error") << int(AppSnackBarType::Error) << QColor(0xF87171) << QColor(0xEF4444)
                               << QColor(0x3B0D14);
        QTest::newRow("warning") << int(AppSnackBarType::Warning) << QColor(0xFBBF24) << QColor(0xF59E0B)
                                 << QColor(0x3A2406);
        QTest::newRow("info") << int(AppSnackBarType::Info) << QColor(0x38BDF8) << QColor(0x00E5FF)
                              << QColor(0x0A1E36);
    }
    void snackBarTypesHaveTheirLook()
    {
        QFETCH(int, type);
        QFETCH(QColor, icon);
        QFETCH(QColor, frame);
        QFETCH(QColor, background);
        const auto look = AppSnackBarType::look(AppSnackBarType::Value(type));
        QCOMPARE(look.iconColor, icon);
        QCOMPARE(look.frameColor, frame);
        QCOMPARE(look.background, background);
    }
};

QTEST_GUILESS_MAIN(TestPageStack)
#include "tst_page_stack.moc"
