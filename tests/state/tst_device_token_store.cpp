#include "EventLoopIdle.h"
#include "FakePreferenceStore.h"
#include "FakeSecureStore.h"
#include "LogCapture.h"
#include "state/DeviceTokenStore.h"
#include "state/PreferenceKeys.h"

#include <QTest>
#include <optional>

namespace {

QString readToken(DeviceTokenStore& tokens, QObject* context)
{
    std::optional<QString> answer;
    tokens.readDeviceToken(context, [&answer](const QString& token) { answer = token; });
    if (!QTest::qWaitFor([&answer] { return answer.has_value(); }, 2000))
        return QStringLiteral("<no answer>");
    return *answer;
}

} // namespace

class TestDeviceTokenStore : public QObject {
    Q_OBJECT

private slots:
    void readFollowsTheFallbackChain_data()
    {
        QTest::addColumn<QVariant>("secure");
        QTest::addColumn<QVariant>("preference");
        QTest::addColumn<bool>("secureFails");
        QTest::addColumn<QString>("expected");

        QTest::newRow("nothing anywhere") << QVariant() << QVariant() << false << QString();
        QTest::newRow("secure store")
            << QVariant(QStringLiteral("tok-secure")) << QVariant() << false << QStringLiteral("tok-secure");
        QTest::newRow("secure wins over preference")
            << QVariant(QStringLiteral("tok-secure")) << QVariant(QStringLiteral("tok-pref")) << false
            << QStringLiteral("tok-secure");
        QTest::newRow("empty secure value falls back to preference")
            << QVariant(QString()) << QVariant(QStringLiteral("tok-pref")) << false
            << QStringLiteral("tok-pref");
        QTest::newRow("failing secure store falls back to preference")
            << QVariant(QStringLiteral("tok-secure")) << QVariant(QStringLiteral("tok-pref")) << true
            << QStringLiteral("tok-pref");
        QTest::newRow("empty token stored in preference counts as none")
            << QVariant() << QVariant(QString()) << false << QString();
    }
    void readFollowsTheFallbackChain()
    {
        QFETCH(QVariant, secure);
        QFETCH(QVariant, preference);
        QFETCH(bool, secureFails);
        QFETCH(QString, expected);

        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        if (secure.isValid())
            secureStore.put(PreferenceKeys::deviceToken, secure.toString());
        if (preference.isValid())
            preferences.setValue(PreferenceKeys::deviceToken, preference);
        secureStore.failReads = secureFails;
        DeviceTokenStore tokens(secureStore, preferences);

        QCOMPARE(readToken(tokens, this), expected);
        QCOMPARE(tokens.cachedToken(), expected);

        std::optional<bool> has;
        tokens.hasDeviceToken(this, [&has](bool value) { has = value; });
        QTRY_VERIFY(has.has_value());
        QCOMPARE(*has, !expected.isEmpty());
    }

    void storeGoesToTheSecureStoreOnly()
    {
        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        DeviceTokenStore tokens(secureStore, preferences);

        bool stored = false;
        tokens.storeDeviceToken(QStringLiteral("fresh-token-123"), [&stored] { stored = true; });
        QCOMPARE(tokens.cachedToken(), QStringLiteral("fresh-token-123"));
        QTRY_VERIFY(stored);
        QCOMPARE(secureStore.stored(PreferenceKeys::deviceToken),
                 std::optional<QString>(QStringLiteral("fresh-token-123")));
        QVERIFY(preferences.values().isEmpty());
    }

    void failedWriteLastsForThisRun()
    {
        FakeSecureStore secureStore;
        secureStore.failWrites = true;
        FakePreferenceStore preferences;
        DeviceTokenStore tokens(secureStore, preferences);

        tokens.storeDeviceToken(QStringLiteral("session-only-token"));
        std::optional<QString> current;
        tokens.currentDeviceToken(this, [&current](const QString& token) { current = token; });
        QTRY_VERIFY(current.has_value());
        QCOMPARE(*current, QStringLiteral("session-only-token"));
        QVERIFY(preferences.values().isEmpty());
    }

    void clearRemovesEveryCopy()
    {
        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        preferences.setValue(PreferenceKeys::deviceToken, QStringLiteral("legacy-pref-token"));
        DeviceTokenStore tokens(secureStore, preferences);
        QCOMPARE(readToken(tokens, this), QStringLiteral("legacy-pref-token"));

        bool cleared = false;
        tokens.clearDeviceToken([&cleared] { cleared = true; });
        QVERIFY(tokens.cachedToken().isEmpty());
        QTRY_VERIFY(cleared);
        QVERIFY(!preferences.value(PreferenceKeys::deviceToken).has_value());
        QCOMPARE(readToken(tokens, this), QString());
    }

    // A read answers on a later turn of the event loop; a clear or a store made meanwhile has the last
    // word, so an unpairing is never undone by a read that was already on its way.
    void readOvertakenByAClearOrAStore_data()
    {
        QTest::addColumn<QString>("overtakenBy"); // "clear", "store", "clear under way"
        QTest::addColumn<QString>("expected");
        QTest::newRow("a clear after the read began") << QStringLiteral("clear") << QString();
        QTest::newRow("a store after the read began")
            << QStringLiteral("store") << QStringLiteral("token-after-pairing");
        QTest::newRow("a read begun while a clear is on its way to the store")
            << QStringLiteral("clear under way") << QString();
    }
    void readOvertakenByAClearOrAStore()
    {
        QFETCH(QString, overtakenBy);
        QFETCH(QString, expected);
        FakeSecureStore secureStore;
        secureStore.deferWrites = true;
        secureStore.put(PreferenceKeys::deviceToken, QStringLiteral("token-before-unpairing"));
        FakePreferenceStore preferences;
        DeviceTokenStore tokens(secureStore, preferences);

        std::optional<QString> answer;
        const auto read = [&] {
            tokens.readDeviceToken(this, [&answer](const QString& token) { answer = token; });
        };
        if (overtakenBy == u"clear under way") {
            tokens.clearDeviceToken();
            read();
        } else {
            read();
            if (overtakenBy == u"clear")
                tokens.clearDeviceToken();
            else
                tokens.storeDeviceToken(QStringLiteral("token-after-pairing"));
        }
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, expected);
        QCOMPARE(tokens.cachedToken(), expected);
        processEventsUntilIdle();
        QCOMPARE(tokens.cachedToken(), expected);
        QCOMPARE(readToken(tokens, this), expected);
    }

    // The caller of a store or a clear may be gone before the store answers (a pairing screen that
    // closed): its callback is then dropped.
    void callbackOfAContextThatWentIsDropped_data()
    {
        QTest::addColumn<bool>("store");
        QTest::newRow("store") << true;
        QTest::newRow("clear") << false;
    }
    void callbackOfAContextThatWentIsDropped()
    {
        QFETCH(bool, store);
        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        DeviceTokenStore tokens(secureStore, preferences);
        int calls = 0;
        {
            QObject context;
            if (store)
                tokens.storeDeviceToken(QStringLiteral("token-123456"), &context, [&calls] { ++calls; });
            else
                tokens.clearDeviceToken(&context, [&calls] { ++calls; });
        }
        QObject alive;
        int aliveCalls = 0;
        tokens.clearDeviceToken(&alive, [&aliveCalls] { ++aliveCalls; });
        QTRY_COMPARE(aliveCalls, 1);
        QCOMPARE(calls, 0);
    }

    void tokenNeverReachesTheLog()
    {
        LogCapture log;
        FakeSecureStore secureStore;
        FakePreferenceStore preferences;
        DeviceTokenStore tokens(secureStore, preferences);
        const QString token = QStringLiteral("7|s3cr3tSanctumToken");
        tokens.storeDeviceToken(token);

        Log::write(u"ApiService", QStringLiteral("Authorization: Bearer ") + token);
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(!log.lines().first().contains(token));
        QVERIFY(log.lines().first().startsWith(QStringLiteral("[ApiService] ")));
    }
};

QTEST_GUILESS_MAIN(TestDeviceTokenStore)
#include "tst_device_token_store.moc"
