#include "EventLoopIdle.h"
#include "FakePreferenceStore.h"
#include "FakeSecureStore.h"
#include "LogCapture.h"
#include "state/PreferenceKeys.h"
#include "state/SettingsPinStore.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// Runs an asynchronous store call to completion and returns what it answered.
template <typename T, typename Call>
T await(Call call)
{
    std::optional<T> answer;
    call([&answer](const T& value) { answer = value; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 2000))
        return T{};
    return *answer;
}

const QString kFallback = QStringLiteral("4639");

} // namespace

class TestSettingsPinStore : public QObject {
    Q_OBJECT

private slots:
    void readsTheFirstWellFormedSource_data()
    {
        QTest::addColumn<QVariant>("secure");      // invalid: nothing stored
        QTest::addColumn<QVariant>("preference");  // invalid: nothing stored
        QTest::addColumn<bool>("secureFails");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing stored gives the fallback") << QVariant() << QVariant() << false << kFallback;
        QTest::newRow("secure value wins") << QVariant(QStringLiteral("1234")) << QVariant(QStringLiteral("9999"))
                                           << false << QStringLiteral("1234");
        QTest::newRow("white space around four digits is stripped")
            << QVariant(QStringLiteral("  2580\n")) << QVariant() << false << QStringLiteral("2580");
        QTest::newRow("five digits in the secure store fall through to preferences")
            << QVariant(QStringLiteral("12345")) << QVariant(QStringLiteral("7777")) << false
            << QStringLiteral("7777");
        QTest::newRow("three digits everywhere give the fallback")
            << QVariant(QStringLiteral("123")) << QVariant(QStringLiteral("456")) << false << kFallback;
        QTest::newRow("failing secure store reads preferences")
            << QVariant(QStringLiteral("1234")) << QVariant(QStringLiteral(" 8642 ")) << true
            << QStringLiteral("8642");
        QTest::newRow("failing secure store and nothing else gives the fallback")
            << QVariant(QStringLiteral("1234")) << QVariant() << true << kFallback;
    }
    void readsTheFirstWellFormedSource()
    {
        QFETCH(QVariant, secure);
        QFETCH(QVariant, preference);
        QFETCH(bool, secureFails);
        QFETCH(QString, expected);

        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        if (secure.isValid())
            secureStore.put(PreferenceKeys::settingsPin, secure.toString());
        if (preference.isValid())
            preferences.setValue(PreferenceKeys::settingsPin, preference);
        secureStore.failReads = secureFails;
        SettingsPinStore pins(secureStore, preferences, kFallback);

        QCOMPARE(await<QString>([&](auto done) { pins.readPin(this, done); }), expected);
    }

    void verifyAndChange_data()
    {
        QTest::addColumn<QString>("oldPin");
        QTest::addColumn<QString>("newPin");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("pinAfterwards");

        QTest::newRow("right old pin and four new digits") << kFallback << QStringLiteral("1357") << true
                                                           << QStringLiteral("1357");
        QTest::newRow("old pin with spaces still verifies") << QStringLiteral(" 4639 ") << QStringLiteral("2468")
                                                            << true << QStringLiteral("2468");
        QTest::newRow("wrong old pin keeps the pin") << QStringLiteral("0000") << QStringLiteral("1357") << false
                                                     << kFallback;
        QTest::newRow("new pin of five digits is refused") << kFallback << QStringLiteral("13579") << false
                                                           << kFallback;
        QTest::newRow("new pin of three digits is refused") << kFallback << QStringLiteral("135") << false
                                                            << kFallback;
    }
    void verifyAndChange()
    {
        QFETCH(QString, oldPin);
        QFETCH(QString, newPin);
        QFETCH(bool, changed);
        QFETCH(QString, pinAfterwards);

        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        SettingsPinStore pins(secureStore, preferences, kFallback);

        QCOMPARE(await<bool>([&](auto done) { pins.changePin(oldPin, newPin, this, done); }), changed);
        QCOMPARE(await<QString>([&](auto done) { pins.readPin(this, done); }), pinAfterwards);
        QVERIFY(await<bool>([&](auto done) { pins.verifyPin(pinAfterwards, this, done); }));
        // The PIN never lands in the preference store.
        QVERIFY(!preferences.value(PreferenceKeys::settingsPin).has_value());
    }

    void storePinIgnoresMalformedPins()
    {
        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        SettingsPinStore pins(secureStore, preferences, kFallback);

        bool done = false;
        pins.storePin(QStringLiteral("12"), [&done] { done = true; });
        QVERIFY(done);
        QVERIFY(!secureStore.stored(PreferenceKeys::settingsPin).has_value());

        done = false;
        pins.storePin(QStringLiteral(" 9876 "), [&done] { done = true; });
        QTRY_VERIFY(done);
        QCOMPARE(secureStore.stored(PreferenceKeys::settingsPin), std::optional<QString>(QStringLiteral("9876")));
    }

    void pinNeverReachesTheLog()
    {
        LogCapture log;
        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        SettingsPinStore pins(secureStore, preferences, kFallback);
        bool stored = false;
        pins.storePin(QStringLiteral("8023"), [&stored] { stored = true; });
        QTRY_VERIFY(stored);

        Log::write(u"PinLock", QStringLiteral("entered 8023, expected 4639"));
        // Digits that merely contain the PIN stay readable: port 18023, size 80234.
        Log::write(u"Media", QStringLiteral("port 18023 size 80234"));
        QCOMPARE(log.lines().value(0), QStringLiteral("[PinLock] entered ***, expected ***"));
        QCOMPARE(log.lines().value(1), QStringLiteral("[Media] port 18023 size 80234"));
    }

    void callbackIsDroppedWhenTheContextIsGone()
    {
        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        SettingsPinStore pins(secureStore, preferences, kFallback);

        bool called = false;
        auto* context = new QObject;
        pins.readPin(context, [&called](const QString&) { called = true; });
        delete context;
        processEventsUntilIdle();
        QVERIFY(!called);
    }
};

QTEST_GUILESS_MAIN(TestSettingsPinStore)
#include "tst_settings_pin_store.moc"
