#include "EventLoopIdle.h"
#include "FakePreferenceStore.h"
#include "FakeSecureStore.h"
#include "LogCapture.h"
#include "ManualClock.h"
#include "screens/ChangePinDialog.h"
#include "screens/PinLockDialog.h"
#include "state/PinAttemptLimit.h"
#include "state/PreferenceKeys.h"
#include "state/SettingsPinStore.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

const QString kFallback = QStringLiteral("4639");

// The stores behind both dialogs; `secure` and `preference` are what each holds (empty: nothing).
struct PinStores {
    PinStores(const QString& secure = {}, const QString& preference = {})
    {
        if (!secure.isEmpty())
            secureStore.put(PreferenceKeys::settingsPin, secure);
        if (!preference.isEmpty())
            preferences.setValue(PreferenceKeys::settingsPin, preference);
    }
    FakeSecureStore secureStore;
    FakePreferenceStore preferences;
    SettingsPinStore pins{secureStore, preferences, kFallback};
    ManualClock clock;
    PinAttemptLimit attempts{clock, preferences};
};

// Types `pin` into the lock dialog as the field would, then submits it.
void typeAndUnlock(PinLockDialog& dialog, const QString& pin)
{
    (void)dialog.editPin(pin, static_cast<int>(pin.size()));
    dialog.unlock();
}

void typeChange(ChangePinDialog& dialog, const QString& current, const QString& replacement,
                const QString& confirmation)
{
    (void)dialog.editField(ChangePinDialog::CurrentPin, current, static_cast<int>(current.size()));
    (void)dialog.editField(ChangePinDialog::NewPin, replacement, static_cast<int>(replacement.size()));
    (void)dialog.editField(ChangePinDialog::Confirmation, confirmation,
                           static_cast<int>(confirmation.size()));
}

} // namespace

class TestPinDialogs : public QObject {
    Q_OBJECT

private slots:
    void lockAnswers_data()
    {
        QTest::addColumn<QString>("secure");
        QTest::addColumn<QString>("preference");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("opens");

        QTest::newRow("nothing stored: the fallback opens") << ""
                                                            << ""
                                                            << "4639" << true;
        QTest::newRow("nothing stored: another pin is wrong") << ""
                                                              << ""
                                                              << "1111" << false;
        QTest::newRow("stored pin opens") << "1357"
                                          << ""
                                          << "1357" << true;
        QTest::newRow("stored pin with white space around it opens") << " 8642 "
                                                                     << ""
                                                                     << "8642" << true;
        QTest::newRow("fallback refused once a pin is stored") << "1357"
                                                               << ""
                                                               << "4639" << false;
        QTest::newRow("five stored digits are ignored: fallback opens") << "12345"
                                                                        << ""
                                                                        << "4639" << true;
        QTest::newRow("preference pin opens when the secure store holds nothing valid") << "123"
                                                                                        << "2468"
                                                                                        << "2468" << true;
        QTest::newRow("both valid: the preference pin does not open") << "1357"
                                                                      << "2468"
                                                                      << "2468" << false;
        QTest::newRow("both valid: the secure pin opens") << "1357"
                                                          << "2468"
                                                          << "1357" << true;
    }
    void lockAnswers()
    {
        QFETCH(QString, secure);
        QFETCH(QString, preference);
        QFETCH(QString, entered);
        QFETCH(bool, opens);

        PinStores stores(secure, preference);
        PinLockDialog dialog(stores.pins, stores.attempts);
        QSignalSpy finished(&dialog, &Dialog::finished);
        QSignalSpy focus(&dialog, &PinLockDialog::fieldFocusRequested);

        typeAndUnlock(dialog, entered);
        QVERIFY(dialog.isChecking());
        QVERIFY(!dialog.hasError());
        QTRY_VERIFY(finished.count() == 1 || !dialog.isChecking());

        if (opens) {
            QCOMPARE(finished.count(), 1);
            QCOMPARE(finished.at(0).at(0).value<DialogResult::Value>(), DialogResult::Accepted);
            return;
        }
        QCOMPARE(finished.count(), 0);
        QCOMPARE(dialog.errorMessage(), QStringLiteral("رمز PIN غير صحيح، حاول مرة أخرى"));
        QCOMPARE(dialog.pinText(), QString());
        QCOMPARE(focus.count(), 1);
    }

    void lockRefusesShortPinWithoutReadingTheStore_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::newRow("three digits") << "123";
        QTest::newRow("nothing typed") << "";
    }
    void lockRefusesShortPinWithoutReadingTheStore()
    {
        QFETCH(QString, entered);
        PinStores stores;
        PinLockDialog dialog(stores.pins, stores.attempts);
        QSignalSpy finished(&dialog, &Dialog::finished);

        typeAndUnlock(dialog, entered);
        QCOMPARE(dialog.errorMessage(), QStringLiteral("يرجى إدخال 4 أرقام كاملة"));
        QVERIFY(!dialog.isChecking());
        QCOMPARE(dialog.pinText(), entered); // the field keeps its text
        processEventsUntilIdle();
        QCOMPARE(stores.secureStore.readCount, 0);
        QCOMPARE(finished.count(), 0);
    }

    void lockClosesWithoutOpening_data()
    {
        QTest::addColumn<int>("how"); // 0: cancel button or ×, 1: tap outside
        QTest::addColumn<DialogResult::Value>("result");
        QTest::newRow("cancel and the close button answer false") << 0 << DialogResult::Rejected;
        QTest::newRow("a tap outside answers nothing") << 1 << DialogResult::Dismissed;
    }
    void lockClosesWithoutOpening()
    {
        QFETCH(int, how);
        QFETCH(DialogResult::Value, result);
        PinStores stores;
        PinLockDialog dialog(stores.pins, stores.attempts);
        QSignalSpy finished(&dialog, &Dialog::finished);
        if (how == 0)
            dialog.cancel();
        else
            dialog.dismiss();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<DialogResult::Value>(), result);
        QVERIFY(!DialogResult::isTrue(result));
    }

    void lockDropsTheAnswerOnceClosed()
    {
        PinStores stores;
        PinLockDialog dialog(stores.pins, stores.attempts);
        QSignalSpy finished(&dialog, &Dialog::finished);
        typeAndUnlock(dialog, kFallback);
        dialog.dismiss();
        dialog.close(); // what the page stack does when the dialog goes
        processEventsUntilIdle();
        QCOMPARE(stores.secureStore.readCount, 1);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<DialogResult::Value>(), DialogResult::Dismissed);
        QVERIFY(dialog.isChecking()); // untouched after it was closed
    }

    void lockAcceptsNextAttemptAfterAWrongOne()
    {
        PinStores stores(QStringLiteral("1357"));
        PinLockDialog dialog(stores.pins, stores.attempts);
        QSignalSpy finished(&dialog, &Dialog::finished);
        typeAndUnlock(dialog, QStringLiteral("0000"));
        QTRY_VERIFY(dialog.hasError());
        typeAndUnlock(dialog, QStringLiteral("1357"));
        QVERIFY(!dialog.hasError()); // cleared by the new attempt
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<DialogResult::Value>(), DialogResult::Accepted);
    }

    // What a scripted keyboard meets: after the free tries every wrong PIN costs a wait twice as long as
    // the one before, the dialog says how long and takes nothing meanwhile, not even the right PIN.
    void wrongPinsInARowImposeAGrowingWait()
    {
        LogCapture log;
        PinStores stores(QStringLiteral("1357"));
        PinLockDialog dialog(stores.pins, stores.attempts);
        QSignalSpy finished(&dialog, &Dialog::finished);
        QSignalSpy focus(&dialog, &PinLockDialog::fieldFocusRequested);
        QStringList tried;
        const auto tryWrong = [&] {
            tried << QStringLiteral("%1").arg(2000 + tried.size());
            typeAndUnlock(dialog, tried.last());
            QTRY_VERIFY(!dialog.isChecking());
        };
        for (int i = 0; i < PinAttemptLimit::kFreeAttempts; ++i) {
            QVERIFY2(!dialog.isWaiting(), qPrintable(tried.join(u' ')));
            tryWrong();
        }
        QVERIFY(dialog.isWaiting());
        QCOMPARE(dialog.errorMessage(), QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد 30 ثانية."));

        const int reads = stores.secureStore.readCount;
        typeAndUnlock(dialog, QStringLiteral("1357"));
        processEventsUntilIdle();
        QVERIFY(!dialog.isChecking());
        QCOMPARE(dialog.pinText(), QString()); // the field takes nothing
        QCOMPARE(stores.secureStore.readCount, reads);
        QCOMPARE(finished.count(), 0);

        stores.clock.advanceBy(28000);
        QCOMPARE(dialog.errorMessage(), QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد ثانيتين."));
        focus.clear();
        stores.clock.advanceBy(2000);
        QVERIFY(!dialog.isWaiting());
        QVERIFY(!dialog.hasError());
        QCOMPARE(focus.count(), 1); // back into the field

        tryWrong();
        QVERIFY(dialog.isWaiting());
        QCOMPARE(stores.attempts.remainingSeconds(), 60);
        QCOMPARE(dialog.errorMessage(),
                 QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد دقيقة واحدة."));
        stores.clock.advanceBy(60000);
        tryWrong();
        QCOMPARE(stores.attempts.remainingSeconds(), 120);
        QCOMPARE(dialog.errorMessage(), QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد دقيقتين."));
        stores.clock.advanceBy(120000);

        // The right PIN opens and ends the count: the next wrong one is free again.
        typeAndUnlock(dialog, QStringLiteral("1357"));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(stores.attempts.failures(), 0);
        PinLockDialog next(stores.pins, stores.attempts);
        typeAndUnlock(next, QStringLiteral("0000"));
        QTRY_VERIFY(!next.isChecking());
        QCOMPARE(next.errorMessage(), QStringLiteral("رمز PIN غير صحيح، حاول مرة أخرى"));
        QVERIFY(!next.isWaiting());

        // The log tells of the waits, never of what was typed.
        QVERIFY(log.anyContains(
            QStringLiteral("[PinLock] 5 wrong settings PINs in a row; the next try in 30 s")));
        for (const QString& line : log.lines()) {
            for (const QString& pin : tried + QStringList{QStringLiteral("1357")})
                QVERIFY2(!line.contains(pin), qPrintable(line));
        }
    }

    // The Menu key opens a new lock at once, the player may be restarted, the PIN change may be tried
    // instead: none of them starts the count afresh.
    void waitHoldsForEveryWayBackIn_data()
    {
        QTest::addColumn<int>("way"); // 0: a new lock dialog, 1: a restart, 2: the PIN change dialog
        QTest::newRow("the lock opened again") << 0;
        QTest::newRow("the player restarted") << 1;
        QTest::newRow("wrong current pins at the pin change") << 2;
    }
    void waitHoldsForEveryWayBackIn()
    {
        QFETCH(int, way);
        PinStores stores;
        for (int i = 0; i < PinAttemptLimit::kFreeAttempts; ++i) {
            if (way == 2) {
                ChangePinDialog change(stores.pins, stores.attempts);
                typeChange(change, QStringLiteral("1111"), QStringLiteral("2222"), QStringLiteral("2222"));
                change.save();
                QTRY_VERIFY(!change.isSaving());
                continue;
            }
            PinLockDialog lock(stores.pins, stores.attempts);
            typeAndUnlock(lock, QStringLiteral("1111"));
            QTRY_VERIFY(!lock.isChecking());
        }
        stores.clock.advanceBy(10000);
        std::unique_ptr<ManualClock> restartedClock;
        std::unique_ptr<PinAttemptLimit> restartedAttempts;
        PinAttemptLimit* attempts = &stores.attempts;
        ManualClock* clock = &stores.clock;
        if (way == 1) {
            // A new process: its monotonic clock starts again at zero, the wall clock runs on.
            restartedClock = std::make_unique<ManualClock>(stores.clock.currentDateTime());
            restartedAttempts = std::make_unique<PinAttemptLimit>(*restartedClock, stores.preferences);
            attempts = restartedAttempts.get();
            clock = restartedClock.get();
        }

        PinLockDialog lock(stores.pins, *attempts);
        QSignalSpy finished(&lock, &Dialog::finished);
        QVERIFY(lock.isWaiting());
        QCOMPARE(lock.errorMessage(), QStringLiteral("محاولات خاطئة كثيرة. حاول مرة أخرى بعد 20 ثانية."));
        ChangePinDialog change(stores.pins, *attempts);
        QVERIFY(change.isWaiting());
        typeChange(change, kFallback, QStringLiteral("2222"), QStringLiteral("2222"));
        change.save();
        QVERIFY(!change.isSaving());
        typeAndUnlock(lock, kFallback);
        QVERIFY(!lock.isChecking());

        clock->advanceBy(20000);
        QVERIFY(!lock.isWaiting());
        QVERIFY(!change.isWaiting());
        QVERIFY(!change.hasError());
        typeAndUnlock(lock, kFallback);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(stores.secureStore.stored(PreferenceKeys::settingsPin), std::nullopt); // nothing was changed
    }

    void lockCardWidthClamps_data()
    {
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<double>("lock");
        QTest::addColumn<double>("change");
        QTest::newRow("phone width uses the minimum") << 320.0 << 300.0 << 320.0;
        QTest::newRow("middle width scales") << 400.0 << 340.0 << 352.0;
        QTest::newRow("full hd uses the maximum") << 1920.0 << 420.0 << 440.0;
    }
    void lockCardWidthClamps()
    {
        QFETCH(double, screenWidth);
        QFETCH(double, lock);
        QFETCH(double, change);
        QCOMPARE(PinLockDialog::cardWidth(screenWidth), lock);
        QCOMPARE(ChangePinDialog::cardWidth(screenWidth), change);
    }

    void changeAnswers_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message"); // empty: changed
        QTest::addColumn<QString>("pinAfterwards");
        QTest::addColumn<bool>("readsTheStore");

        QTest::newRow("right current pin and matching new pin") << "4639"
                                                                << "1357"
                                                                << "1357"
                                                                << ""
                                                                << "1357" << true;
        QTest::newRow("the same pin as the current one is accepted") << "4639"
                                                                     << "4639"
                                                                     << "4639"
                                                                     << ""
                                                                     << "4639" << true;
        QTest::newRow("current pin shorter than four") << "463"
                                                       << "1357"
                                                       << "1357"
                                                       << "يجب أن يتكون كل حقل من 4 أرقام بالضبط"
                                                       << "4639" << false;
        QTest::newRow("confirmation shorter than four") << "4639"
                                                        << "1357"
                                                        << "135"
                                                        << "يجب أن يتكون كل حقل من 4 أرقام بالضبط"
                                                        << "4639" << false;
        QTest::newRow("new pin and confirmation differ") << "4639"
                                                         << "1357"
                                                         << "1358"
                                                         << "الرمز الجديد وتأكيد الرمز غير متطابقين"
                                                         << "4639" << false;
        QTest::newRow("wrong current pin") << "1111"
                                           << "1357"
                                           << "1357"
                                           << "رمز PIN الحالي غير صحيح"
                                           << "4639" << true;
    }
    void changeAnswers()
    {
        QFETCH(QString, current);
        QFETCH(QString, replacement);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        QFETCH(QString, pinAfterwards);
        QFETCH(bool, readsTheStore);

        PinStores stores;
        ChangePinDialog dialog(stores.pins, stores.attempts);
        QSignalSpy finished(&dialog, &Dialog::finished);
        typeChange(dialog, current, replacement, confirmation);
        dialog.save();
        if (message.isEmpty()) {
            QVERIFY(dialog.isSaving());
            QTRY_COMPARE(finished.count(), 1);
            QCOMPARE(finished.at(0).at(0).value<DialogResult::Value>(), DialogResult::Accepted);
        } else {
            QTRY_VERIFY(!dialog.isSaving());
            processEventsUntilIdle();
            QCOMPARE(dialog.errorMessage(), message);
            QCOMPARE(finished.count(), 0);
            // The fields keep their text for the next attempt.
            QCOMPARE(dialog.currentPin(), current);
            QCOMPARE(dialog.newPin(), replacement);
            QCOMPARE(dialog.confirmation(), confirmation);
        }
        QCOMPARE(stores.secureStore.readCount > 0, readsTheStore);
        QCOMPARE(stores.secureStore.stored(PreferenceKeys::settingsPin).value_or(kFallback), pinAfterwards);
    }

    void changeFailedWriteStillAnswersTrue()
    {
        PinStores stores;
        stores.secureStore.failWrites = true;
        ChangePinDialog dialog(stores.pins, stores.attempts);
        QSignalSpy finished(&dialog, &Dialog::finished);
        typeChange(dialog, kFallback, QStringLiteral("1357"), QStringLiteral("1357"));
        dialog.save();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<DialogResult::Value>(), DialogResult::Accepted);
        QVERIFY(!dialog.hasError());
    }

    void lockAcceptsOnlyTheNewPinAfterAChange()
    {
        PinStores stores;
        {
            ChangePinDialog change(stores.pins, stores.attempts);
            QSignalSpy finished(&change, &Dialog::finished);
            typeChange(change, kFallback, QStringLiteral("2580"), QStringLiteral("2580"));
            change.save();
            QTRY_COMPARE(finished.count(), 1);
        }
        for (const auto& [pin, opens] :
             {std::pair{kFallback, false}, std::pair{QStringLiteral("2580"), true}}) {
            PinLockDialog lock(stores.pins, stores.attempts);
            QSignalSpy finished(&lock, &Dialog::finished);
            typeAndUnlock(lock, pin);
            QTRY_VERIFY(!lock.isChecking() || finished.count() == 1);
            QCOMPARE(finished.count() == 1, opens);
        }
    }

    void changeFieldsFilterLikeEveryPinField()
    {
        PinStores stores;
        ChangePinDialog dialog(stores.pins, stores.attempts);
        const FilteredEdit edit = dialog.editField(ChangePinDialog::NewPin, QStringLiteral("12a34"), 5);
        QCOMPARE(edit.text, QStringLiteral("1234"));
        QCOMPARE(dialog.newPin(), QStringLiteral("1234"));
        QCOMPARE(dialog.editField(ChangePinDialog::NewPin, QStringLiteral("12345"), 5).text,
                 QStringLiteral("1234"));
        QCOMPARE(dialog.currentPin(), QString());
    }

    void changeDropsTheAnswerOnceClosed()
    {
        PinStores stores;
        ChangePinDialog dialog(stores.pins, stores.attempts);
        QSignalSpy finished(&dialog, &Dialog::finished);
        typeChange(dialog, kFallback, QStringLiteral("1357"), QStringLiteral("1357"));
        dialog.save();
        dialog.dismiss();
        dialog.close();
        processEventsUntilIdle();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).value<DialogResult::Value>(), DialogResult::Dismissed);
    }
};

QTEST_GUILESS_MAIN(TestPinDialogs)
#include "tst_pin_dialogs.moc"
