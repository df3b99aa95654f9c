// The technician's way in over the content view, on its own: the settings button's 8 seconds, the fit
// banner's 2.4 seconds, the keys that open the PIN lock, and the panel only behind a correct PIN.
#include "FakePlatform.h"
#include "player/SettingsEntry.h"
#include "state/VideoFitSetting.h"
#include "ui/Dialog.h"
#include "ui/PageStack.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {
class StubDialog : public Dialog {
public:
    explicit StubDialog(QString name) { setObjectName(std::move(name)); }
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
    void answer(bool value) { value ? accept() : reject(); }
};

class StubPage : public Screen {
public:
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
};

struct EntryHarness {
    FakePlatform platform;
    VideoFitSetting fit{platform.preferences};
    PageStack pages;
    bool shown = true;
    bool contentShown = true;
    int pinLocks = 0;
    int panels = 0;
    int leaves = 0;
    std::function<void()> leaveToPairing;
    std::unique_ptr<SettingsEntry> entry;

    EntryHarness()
    {
        pages.push(new StubPage);
        SettingsEntry::Dialogs dialogs;
        dialogs.createPinLockDialog = [this]() -> Dialog* {
            ++pinLocks;
            return new StubDialog(QStringLiteral("pinLock"));
        };
        dialogs.createSettingsPanel = [this](std::function<void()> leave) -> Dialog* {
            ++panels;
            leaveToPairing = std::move(leave);
            return new StubDialog(QStringLiteral("panel"));
        };
        entry = std::make_unique<SettingsEntry>(
            pages, fit, platform.clock, std::move(dialogs), [this] { ++leaves; }, [this] { return shown; },
            [this] { return shown && contentShown; });
    }

    [[nodiscard]] StubDialog* dialog() const { return dynamic_cast<StubDialog*>(pages.currentScreen()); }
};
} // namespace

class TestSettingsEntry : public QObject {
    Q_OBJECT

private slots:
    void buttonHidesEightSecondsAfterTheLastReveal()
    {
        EntryHarness h;
        h.entry->revealButton();
        h.platform.clock.advanceBy(6000);
        h.entry->revealButton(); // a tap starts the 8 seconds again
        h.platform.clock.advanceBy(7999);
        QVERIFY(h.entry->isButtonVisible());
        h.platform.clock.advanceBy(1);
        QVERIFY(!h.entry->isButtonVisible());
    }

    void doubleTapsCycleTheFitAndTheLatestBannerGetsItsFullTime()
    {
        EntryHarness h;
        h.entry->cycleVideoFit();
        QCOMPARE(h.fit.mode(), VideoFitMode::Fill);
        QCOMPARE(h.entry->bannerText(), QStringLiteral("توسيع ملء الشاشة بالكامل (تمديد 100%)"));
        h.platform.clock.advanceBy(2000);
        h.entry->cycleVideoFit();
        QCOMPARE(h.fit.mode(), VideoFitMode::Cover);
        QCOMPARE(h.entry->bannerIcon(), QStringLiteral("fullScreen"));
        h.platform.clock.advanceBy(2399);
        QVERIFY(h.entry->isBannerShown());
        h.platform.clock.advanceBy(1);
        QVERIFY(!h.entry->isBannerShown());
        h.entry->cycleVideoFit();
        QCOMPARE(h.fit.mode(), VideoFitMode::Contain);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<bool>("contentShown");
        QTest::addColumn<bool>("consumed");

        QTest::newRow("Menu opens the PIN lock") << int(Qt::Key_Menu) << false << true << true;
        QTest::newRow("a held Menu key does not repeat it") << int(Qt::Key_Menu) << true << true << false;
        QTest::newRow("Menu over the waiting view is passed on")
            << int(Qt::Key_Menu) << false << false << false;
        QTest::newRow("other keys are passed on") << int(Qt::Key_Escape) << false << true << false;
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(bool, autoRepeat);
        QFETCH(bool, contentShown);
        QFETCH(bool, consumed);

        EntryHarness h;
        h.contentShown = contentShown;
        QCOMPARE(h.entry->handleKeyPress(key, autoRepeat), consumed);
        QCOMPARE(h.pinLocks, consumed ? 1 : 0);
    }

    void panelOnlyBehindACorrectPin_data()
    {
        QTest::addColumn<bool>("correct");
        QTest::newRow("correct PIN opens the panel") << true;
        QTest::newRow("wrong PIN or dismissed opens nothing") << false;
    }

    void panelOnlyBehindACorrectPin()
    {
        QFETCH(bool, correct);
        EntryHarness h;
        h.entry->openSettings();
        QVERIFY(h.dialog());
        QCOMPARE(h.dialog()->objectName(), QStringLiteral("pinLock"));
        h.dialog()->answer(correct);
        QCOMPARE(h.panels, correct ? 1 : 0);
        if (correct) {
            QTRY_VERIFY(h.dialog() && h.dialog()->objectName() == u"panel");
            h.leaveToPairing();
            QCOMPARE(h.leaves, 1);
        }
    }

    void nothingOpensOnceThePlayerIsGone()
    {
        EntryHarness h;
        h.shown = false;
        h.entry->openSettings();
        QCOMPARE(h.pinLocks, 0);
        h.entry->revealButton();
        h.platform.clock.advanceBy(8000);
        QVERIFY(h.entry->isButtonVisible()); // the timer found the player gone and left it alone
    }
};

QTEST_GUILESS_MAIN(TestSettingsEntry)
#include "tst_settings_entry.moc"
