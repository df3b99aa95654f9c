/*
 * Runs the application in-process with a provisioned address, code and PIN, then checks which
 * screen it reaches and what it has stored. A test builds a ProvisionedDisplay, prepares the
 * simulator and the fake stores, and only then calls start, because the launcher reads them while
 * it comes up. Pairing requests travel over loopback, so their results are awaited in real time,
 * while the splash and the player's timers wait for the manual clock to be advanced. Results are
 * read from the current page, the fake stores, the simulator's request count and the captured log.
 */
#include "FakePlatform.h"
#include "LogCapture.h"
#include "ManagementSimulator.h"
#include "TestProfile.h"
#include "player/PlayerScreen.h"
#include "screens/PairingScreen.h"
#include "shell/AppLauncher.h"
#include "state/PreferenceKeys.h"
#include "state/ProvisioningSources.h"
#include "ui/PageStack.h"

#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The simulator is told to answer with this text, so finding it on the screen shows that the
// server's own words are passed on unchanged.
const QString kRejection = u"رمز الاقتران غير صحيح أو منتهي الصلاحية"_s;
// This text comes from the application, not the simulator: the PIN is mandatory and has exactly
// four digits. It must match the screen's wording character for character.
const QString kPinMessage = u"رمز PIN للحماية إجباري ويجب أن يتكون من 4 أرقام بالضبط"_s;

// The whole application in this process, on fakes of the platform and a manual clock, in front of the
// simulator on loopback; the display is provisioned and nobody touches it.
struct ProvisionedDisplay {
    // Members are destroyed in reverse order, so the profile, the log and the fakes outlive the
    // launcher that was built on them.
    TestProfile profile;
    LogCapture log;
    FakePlatform platform;
    ManagementSimulator simulator;
    std::unique_ptr<AppLauncher> launcher;
    std::unique_ptr<QQmlApplicationEngine> engine;

    ProvisionedDisplay() { QVERIFY(simulator.start()); }
    ~ProvisionedDisplay()
    {
        // The engine goes first, since the launcher's start set it up and its QML objects may
        // still refer to the launcher.
        engine.reset();
        launcher.reset();
    }

    // Everything a test wants the launcher to find must be in place before this call; current() is
    // usable only after it.
    void start(const Provisioning& options)
    {
        launcher = std::make_unique<AppLauncher>(platform.services());
        // Read as the host reads it: the secrets are registered on the way.
        launcher->setProvisioning(ProvisioningSources::load({}, options));
        engine = std::make_unique<QQmlApplicationEngine>();
        // The spy is connected before start, so a signal sent during that call is counted too.
        QSignalSpy loaded(launcher.get(), &AppLauncher::loaded);
        launcher->start(*engine);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 5000);
        // The splash hands over to the first screen.
        platform.clock.advanceBy(3200);
    }

    [[nodiscard]] Screen* current() const { return launcher->pages().currentPage(); }
    [[nodiscard]] int pairRequests() const { return simulator.requestCount(u"/api/v1/device/pair"_s); }
};

} // namespace

// A display given a provisioning file (or options) and nothing else: it pairs itself through the same
// pairing screen and rules as a technician's typing, or shows why it could not.
class TestProvisionedStart : public QObject {
    Q_OBJECT

private slots:
    void addressCodeAndPinPairAndPlayWithNoInput()
    {
        ProvisionedDisplay d;
        // The server knows the upper-case form only, while the option below is in lower case, so
        // one successful request shows that the code was converted before it was sent.
        d.simulator.setAcceptedPairingCodes({u"SC-7QX2"_s});
        d.simulator.setConfiguration(
            {{"screen", {{"id", 1}, {"revision", 1}}},
             {"playlist",
              {{"id", 1}, {"items", {{{"id", 7}, {"type", "text"}, {"duration", 10}, {"title", "مرحباً"}}}}}}},
            1);
        d.start({.serverBaseUrl = d.simulator.baseUrlText(),
                 .pairingCode = u"sc-7qx2"_s,
                 .settingsPin = u"8142"_s});

        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PlayerScreen*>(d.current()), 10000);
        QCOMPARE(d.platform.preferences.value(PreferenceKeys::serverBaseUrl).value_or(QVariant()).toString(),
                 d.simulator.baseUrlText());
        QCOMPARE(d.platform.secureStore.stored(PreferenceKeys::settingsPin), u"8142"_s);
        QCOMPARE(d.platform.secureStore.stored(PreferenceKeys::deviceToken), d.simulator.issuedToken());
        // The code already has its prefix and is accepted in the first form tried, so there is no
        // second request.
        QCOMPARE(d.pairRequests(), 1);
        QCOMPARE(QString::fromStdString(d.simulator.requestsTo(u"/api/v1/device/pair"_s)
                                            .value(0)
                                            .jsonBody()
                                            .value("pairing_code", "")),
                 u"SC-7QX2"_s);
        QVERIFY2(
            d.log.anyContains(u"[Pairing] Paired with "_s + d.simulator.baseUrlText() + u" as device "_s),
            qPrintable(d.log.lines().join(u'\n')));

        // It plays: the first configuration arrives (its request waits for the player's clock) and its
        // first item is shown.
        for (int i = 0; i < 100 && !d.log.anyContains(u"[ContentLayer] Showing "_s); ++i) {
            // Both kinds of time must pass: the clock step fires the player's timers, and the real
            // wait lets the loopback reply arrive. The loop gives up after 100 rounds, which is
            // 100 seconds on the manual clock and about 5 in real time.
            d.platform.clock.advanceBy(1000);
            QTest::qWait(50);
        }
        QVERIFY2(d.log.anyContains(u"[PlayerScreen] Configuration applied: revision 1, 1 item"_s),
                 qPrintable(d.log.lines().join(u'\n')));
        QVERIFY(d.log.anyContains(u"[ContentLayer] Showing Announcement item 7"_s));
        // The code is searched for without its prefix, so a line that holds it with or without
        // "SC-" fails the test.
        for (const QString& line : d.log.lines()) {
            QVERIFY2(!line.contains(u"7QX2"_s), qPrintable(line));
            QVERIFY2(!line.contains(u"8142"_s), qPrintable(line));
        }
    }

    void aCodeTheServerTakesInItsOtherFormPairsOnTheRetry()
    {
        ProvisionedDisplay d;
        d.simulator.setAcceptedPairingCodes({u"SC-BDXV"_s});
        d.start(
            {.serverBaseUrl = d.simulator.baseUrlText(), .pairingCode = u"BDXV"_s, .settingsPin = u"8142"_s});
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<PlayerScreen*>(d.current()), 10000);
        // The server accepts only SC-BDXV and BDXV was given: one form is refused and the other
        // pairs, hence two requests.
        QCOMPARE(d.pairRequests(), 2);
    }

    void aWrongCodeShowsThePairingScreenWithTheServersMessage()
    {
        ProvisionedDisplay d;
        d.simulator.setAcceptedPairingCodes({u"SC-DEMO"_s});
        d.simulator.setPairingRejectionMessage(kRejection);
        d.start(
            {.serverBaseUrl = d.simulator.baseUrlText(), .pairingCode = u"BDXV"_s, .settingsPin = u"8142"_s});

        // The pairing screen is already current when start returns; the refusal arrives later and
        // is waited for below.
        auto* pairing = qobject_cast<PairingScreen*>(d.current());
        QVERIFY(pairing);
        QTRY_COMPARE_WITH_TIMEOUT(pairing->errorMessage(), kRejection, 10000);
        QVERIFY(!pairing->isBusy());
        // Both forms were tried, as for a typed code; the error details dialog is open over the screen.
        QCOMPARE(d.pairRequests(), 2);
        QCOMPARE(d.launcher->pages().dialogCount(), 1);
        // The field keeps the code as it was given, not the prefixed form that was also tried.
        QCOMPARE(pairing->codeText(), u"BDXV"_s);
        // A refused pairing must leave neither token nor PIN behind, or the next start would take
        // the display for a paired one.
        QVERIFY(!d.platform.secureStore.stored(PreferenceKeys::deviceToken));
        QVERIFY(!d.platform.secureStore.stored(PreferenceKeys::settingsPin));
        QCOMPARE(d.log.levelOf(u"[Pairing] Pairing with "_s), Log::Level::Warning);
    }

    void aCodeWithoutPinWaitsForThePin()
    {
        ProvisionedDisplay d;
        d.start({.serverBaseUrl = d.simulator.baseUrlText(), .pairingCode = u"SC-DEMO"_s});
        auto* pairing = qobject_cast<PairingScreen*>(d.current());
        QVERIFY(pairing);
        QCOMPARE(pairing->codeText(), u"SC-DEMO"_s);
        QCOMPARE(pairing->errorMessage(), kPinMessage);
        // A request that must not happen cannot be waited for, so a stray one gets 200 ms to reach
        // the simulator before the count.
        QTest::qWait(200);
        QCOMPARE(d.pairRequests(), 0);
        QCOMPARE(d.log.levelOf(u"A pairing code but no settings PIN"_s), Log::Level::Warning);
    }

    void anAddressOnlyGivesThePairingScreenForThatServer()
    {
        ProvisionedDisplay d;
        d.start({.serverBaseUrl = d.simulator.baseUrlText()});
        auto* pairing = qobject_cast<PairingScreen*>(d.current());
        QVERIFY(pairing);
        // Without a code the missing PIN is no error, unlike in the test above.
        QVERIFY(!pairing->hasError());
        QCOMPARE(pairing->codeText(), QString());
        QCOMPARE(d.platform.preferences.value(PreferenceKeys::serverBaseUrl).value_or(QVariant()).toString(),
                 d.simulator.baseUrlText());
        QCOMPARE(d.pairRequests(), 0);
    }

    void aPairedDisplayLeavesTheProvisioningAlone()
    {
        ProvisionedDisplay d;
        // The stored address differs from the provisioned one, so the comparison below shows which
        // of them won.
        d.platform.secureStore.put(PreferenceKeys::deviceToken, d.simulator.issuedToken());
        d.platform.preferences.setValue(PreferenceKeys::serverBaseUrl, d.simulator.baseUrlText());
        d.start({.serverBaseUrl = u"https://other.test"_s,
                 .pairingCode = u"SC-DEMO"_s,
                 .settingsPin = u"8142"_s});
        QVERIFY(qobject_cast<PlayerScreen*>(d.current()));
        QCOMPARE(d.platform.preferences.value(PreferenceKeys::serverBaseUrl).value_or(QVariant()).toString(),
                 d.simulator.baseUrlText());
        QCOMPARE(d.pairRequests(), 0);
        QVERIFY(d.log.anyContains(u"[Provisioning] The display is paired already"_s));
    }
};

QTEST_MAIN(TestProvisionedStart)
#include "tst_provisioned_start.moc"
