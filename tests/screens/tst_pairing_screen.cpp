#include "EventLoopIdle.h"
#include "OperatorFixture.h"
#include "screens/PairingLayout.h"
#include "screens/PairingScreen.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

using nlohmann::ordered_json;

const QString kRejection = QStringLiteral("رمز الاقتران غير صحيح أو منتهي الصلاحية");

QString genericFailure(const QString& code)
{
    return QStringLiteral("فشل الاقتران بالرمز (") + code +
           QStringLiteral("): تأكد من صحة الرمز ومن أن الشاشة مضافة في لوحة التحكم.");
}

QStringList sentCodes(const ManagementSimulator& simulator)
{
    QStringList codes;
    for (const RecordedRequest& request : simulator.requestsTo(ManagementSimulator::kPairPath))
        codes << QString::fromStdString(request.jsonBody().value("pairing_code", std::string()));
    return codes;
}

} // namespace

class TestPairingScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<OperatorFixture> fx;
    PairingScreen* screen = nullptr;
    QPointer<PairingScreen> screenGuard; // tells when the screen has gone

    // A pairing screen on the stack, as start-up leaves it.
    void open(bool withFacts = true)
    {
        PairingScreen::Navigation navigation;
        navigation.createPlayerScreen = fx->playerFactory();
        navigation.createServerAddressPage = fx->serverPageFactory();
        navigation.showErrorDetails = fx->errorOpener();
        screen = new PairingScreen(fx->pairing, fx->pins, fx->identity,
                                   withFacts ? fx->factsCollector() : PairingScreen::FactsCollector(),
                                   fx->pages, std::move(navigation));
        screenGuard = screen;
        fx->pages.push(screen);
        if (withFacts)
            QTRY_VERIFY_WITH_TIMEOUT(screen->hasFacts(), 2000);
    }
    void type(const QString& code, const QString& pin)
    {
        (void)screen->editCode(code, static_cast<int>(code.size()));
        (void)screen->editPin(pin, static_cast<int>(pin.size()));
    }
    // Pairs and waits until the screen is idle again or has gone.
    void pairAndWait()
    {
        screen->pair();
        QTRY_VERIFY_WITH_TIMEOUT(!screenGuard || !screen->isBusy() || fx->playersCreated > 0, 5000);
    }

private slots:
    void init()
    {
        fx = std::make_unique<OperatorFixture>();
        fx->identity.setAppVersionText(QStringLiteral("2.4.1+57"));
    }
    void cleanup() { fx.reset(); }

    void validationStopsBeforeSending_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("message");

        const QString codeMessage = QStringLiteral("يرجى إدخال رمز الاقتران الظاهر في لوحة التحكم.");
        const QString pinMessage = QStringLiteral("رمز PIN للحماية إجباري ويجب أن يتكون من 4 أرقام بالضبط");
        QTest::newRow("empty code") << ""
                                    << "1234" << codeMessage;
        QTest::newRow("code of spaces only is filtered to nothing") << "   "
                                                                    << "1234" << codeMessage;
        QTest::newRow("empty code checked before the pin") << ""
                                                           << "" << codeMessage;
        QTest::newRow("pin of three digits") << "SC-DEMO"
                                             << "123" << pinMessage;
        QTest::newRow("no pin") << "SC-DEMO"
                                << "" << pinMessage;
    }
    void validationStopsBeforeSending()
    {
        QFETCH(QString, code);
        QFETCH(QString, pin);
        QFETCH(QString, message);
        open();
        type(code, pin);
        screen->pair();
        QCOMPARE(screen->errorMessage(), message);
        QVERIFY(!screen->isBusy());
        processEventsUntilIdle();
        QCOMPARE(fx->api.requestsInFlight(), 0);
        QCOMPARE(fx->simulator.requestCount(ManagementSimulator::kPairPath), 0);
        QVERIFY(fx->errorDialogs.isEmpty());
    }

    void bodyUsesTheDeviceFacts()
    {
        open(true);
        type(QStringLiteral("sc-demo"), QStringLiteral("1357"));
        pairAndWait();
        const auto requests = fx->simulator.requestsTo(ManagementSimulator::kPairPath);
        QCOMPARE(requests.size(), 1);
        const ordered_json expected = {
            {"pairing_code", "SC-DEMO"},
            {"device_uuid", "5f0c2a9e8d7b4c1a9e3f6b2d4c8a1e7f"},
            {"device_name", "LENOVO - ThinkCentre M75q"},
            {"model", "ThinkCentre M75q"},
            {"os_info", "Debian GNU/Linux 12 (bookworm)"},
            {"app_version", "2.4.1+57"},
        };
        QCOMPARE(QString::fromStdString(requests.at(0).jsonBody().dump()),
                 QString::fromStdString(expected.dump()));
    }

    void bodyFallsBackBeforeTheFactsArrive_data()
    {
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<QString>("appVersion");
        QTest::newRow("known version text") << "2.4.1+57"
                                            << "2.4.1+57";
        QTest::newRow("version text not known yet") << "" << QString::fromUtf8("—");
    }
    void bodyFallsBackBeforeTheFactsArrive()
    {
        QFETCH(QString, versionText);
        QFETCH(QString, appVersion);
        fx->identity.setAppVersionText(versionText);
        open(false);
        type(QStringLiteral("SC-DEMO"), QStringLiteral("1357"));
        pairAndWait();
        const auto requests = fx->simulator.requestsTo(ManagementSimulator::kPairPath);
        QCOMPARE(requests.size(), 1);
        const ordered_json expected = {
            {"pairing_code", "SC-DEMO"},
            {"device_uuid", "generic-device"},
            {"device_name", "Player - Display"},
            {"model", "Unknown"},
            {"os_info", "Android"},
            {"app_version", appVersion.toStdString()},
        };
        QCOMPARE(QString::fromStdString(requests.at(0).jsonBody().dump()),
                 QString::fromStdString(expected.dump()));
    }

    void alternateCodeRetry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("accepted");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("pairs");

        QTest::newRow("BDXV is sent as is, then as SC-BDXV after a 422")
            << "BDXV" << QStringList{"SC-BDXV"} << QStringList{"BDXV", "SC-BDXV"} << true;
        QTest::newRow("SC-BDXV is retried as BDXV")
            << "SC-BDXV" << QStringList{"BDXV"} << QStringList{"SC-BDXV", "BDXV"} << true;
        QTest::newRow("an accepted code needs no retry")
            << "sc-bdxv" << QStringList{"SC-BDXV"} << QStringList{"SC-BDXV"} << true;
        QTest::newRow("SC- alone gets no second attempt")
            << "SC-" << QStringList{} << QStringList{"SC-"} << false;
        QTest::newRow("a five-character code without the prefix gets no second attempt")
            << "ABCDE" << QStringList{} << QStringList{"ABCDE"} << false;
        QTest::newRow("a second 422 ends the pairing")
            << "BDXV" << QStringList{} << QStringList{"BDXV", "SC-BDXV"} << false;
    }
    void alternateCodeRetry()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, accepted);
        QFETCH(QStringList, sent);
        QFETCH(bool, pairs);

        fx->simulator.setAcceptedPairingCodes(accepted);
        open();
        type(typed, QStringLiteral("2468"));
        pairAndWait();
        QCOMPARE(sentCodes(fx->simulator), sent);
        if (pairs) {
            QTRY_COMPARE(fx->playersCreated, 1);
            QCOMPARE(fx->currentRole(), QStringLiteral("player"));
            QCOMPARE(fx->pages.depth(), 1);
            QCOMPARE(fx->storedToken(), std::optional(fx->simulator.issuedToken()));
            QCOMPARE(fx->storedPin(), std::optional(QStringLiteral("2468")));
            QVERIFY(fx->errorDialogs.isEmpty());
            QTRY_VERIFY(!screenGuard); // the pairing screen left for good
        } else {
            // The server's own words for a JSON answer with a "message".
            QCOMPARE(screen->errorMessage(), kRejection);
            QCOMPARE(fx->errorDialogs.size(), 1);
            QCOMPARE(fx->errorDialogs.at(0).title, QStringLiteral("خطأ في اقتران الشاشة"));
            QCOMPARE(fx->errorDialogs.at(0).message, kRejection);
            QVERIFY(fx->errorDialogs.at(0).failure.has_value());
            QCOMPARE(fx->errorDialogs.at(0).failure->statusCode(), std::optional(422));
            QCOMPARE(fx->storedToken(), std::nullopt);
            QCOMPARE(fx->storedPin(), std::nullopt);
            QCOMPARE(fx->playersCreated, 0);
        }
    }

    void failureMessages_data()
    {
        QTest::addColumn<int>("fault"); // see below
        QTest::addColumn<QString>("message");

        QTest::newRow("422 without a message gives the generic text")
            << 0 << genericFailure(QStringLiteral("SC-X1"));
        QTest::newRow("success without a token gives the generic text")
            << 1 << genericFailure(QStringLiteral("SC-X1"));
        QTest::newRow("success with a token that is not text gives the generic text")
            << 2 << genericFailure(QStringLiteral("SC-X1"));
        QTest::newRow("server error with a message object shows its message")
            << 3 << QStringLiteral("الخادم مشغول");
        QTest::newRow("refused connection")
            << 4
            << QStringLiteral(
                   "تعذر الاتصال بعنوان الخادم. يرجى التأكد من تشغيل السيرفر وصحة عنوان الـ IP والمنفذ.");
        QTest::newRow("server that never answers")
            << 5 << QStringLiteral("انتهت مهلة الاتصال بالخادم. يرجى التحقق من استقرار اتصال الشبكة.");
    }
    void failureMessages()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        const QByteArray post = "POST";
        const QString path = ManagementSimulator::kPairPath;
        switch (fault) {
        case 0:
            fx->simulator.setPairingRejectionMessage(QString());
            break;
        case 1:
            fx->simulator.setRoute(post, path,
                                   SimulatedResponse::json(200, {{"data", ordered_json::object()}}));
            break;
        case 2:
            fx->simulator.setRoute(post, path, SimulatedResponse::json(200, {{"data", {{"token", 42}}}}));
            break;
        case 3:
            fx->simulator.setRoute(post, path, SimulatedResponse::json(500, {{"message", "الخادم مشغول"}}));
            break;
        case 4:
            fx->pointAt(OperatorFixture::refusingAddress());
            break;
        case 5:
            fx->simulator.setRoute(post, path, SimulatedResponse::silence());
            break;
        }
        open();
        type(QStringLiteral("sc-x1"), QStringLiteral("2468"));
        screen->pair();
        if (fault == 5) {
            QTRY_COMPARE(fx->simulator.requestCount(path), 1);
            fx->platform.clock.advanceBy(ApiService::kReceiveTimeoutMs + 100);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isBusy(), 5000);
        QCOMPARE(screen->errorMessage(), message);
        QCOMPARE(fx->errorDialogs.size(), 1);
        QCOMPARE(fx->errorDialogs.at(0).message, message);
        QCOMPARE(fx->storedToken(), std::nullopt);
        QCOMPARE(fx->storedPin(), std::nullopt);
        QCOMPARE(fx->playersCreated, 0);
        QCOMPARE(fx->currentRole(), QString()); // still the pairing screen
    }

    void retrySendsWhatTheFieldsHoldThen()
    {
        fx->simulator.setAcceptedPairingCodes({QStringLiteral("SC-GOOD")});
        open();
        type(QStringLiteral("BADCODE"), QStringLiteral("2468"));
        pairAndWait();
        QCOMPARE(fx->errorDialogs.size(), 1);
        // The error stays while the operator corrects the code; typing does not clear it.
        (void)screen->editCode(QStringLiteral("SC-GOOD"), 7);
        QCOMPARE(screen->errorMessage(), kRejection);

        fx->errorDialogs.at(0).retry();
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->hasError());
        QTRY_COMPARE(fx->playersCreated, 1);
        QCOMPARE(sentCodes(fx->simulator), (QStringList{"BADCODE", "SC-GOOD"}));
    }

    void closingWhileTheRequestRunsLeavesNothingBehind()
    {
        fx->simulator.setRouteHandler("POST", ManagementSimulator::kPairPath, [](const RecordedRequest&) {
            SimulatedResponse late = SimulatedResponse::json(422, {{"message", "late"}});
            late.delayBeforeHeadersMs = 150;
            return late;
        });
        open();
        type(QStringLiteral("SC-DEMO"), QStringLiteral("2468"));
        screen->pair();
        QVERIFY(screen->isBusy());
        screen->close();
        // The late answer came (or the request was ended) and went through the event loop.
        QTRY_COMPARE(fx->api.requestsInFlight(), 0);
        processEventsUntilIdle();
        QVERIFY(screen->isBusy());
        QVERIFY(!screen->hasError());
        QVERIFY(fx->errorDialogs.isEmpty());
        QCOMPARE(fx->playersCreated, 0);
    }

    void pairingTwiceWhileBusySendsOnce()
    {
        fx->simulator.setRoute("POST", ManagementSimulator::kPairPath, SimulatedResponse::silence());
        open();
        type(QStringLiteral("SC-DEMO"), QStringLiteral("2468"));
        screen->pair();
        screen->pair();
        QTRY_COMPARE(fx->simulator.requestCount(ManagementSimulator::kPairPath), 1);
        processEventsUntilIdle();
        QCOMPARE(fx->api.requestsInFlight(), 1);
        QCOMPARE(fx->simulator.requestCount(ManagementSimulator::kPairPath), 1);
    }

    void enterInTheCodeFieldOnlyMovesTheFocus()
    {
        open();
        QSignalSpy focus(screen, &PairingScreen::pinFocusRequested);
        type(QStringLiteral("SC-DEMO"), QStringLiteral("2468"));
        screen->submitCode();
        QCOMPARE(focus.count(), 1);
        QVERIFY(!screen->isBusy());
        processEventsUntilIdle();
        QCOMPARE(fx->api.requestsInFlight(), 0);
        QCOMPARE(fx->simulator.requestCount(ManagementSimulator::kPairPath), 0);
    }

    void versionLine_data()
    {
        QTest::addColumn<QString>("versionText");
        QTest::addColumn<bool>("factsArrived");
        QTest::addColumn<QString>("line");
        QTest::newRow("before the facts: the part before the plus")
            << "2.4.1+57" << false << "إصدار النسخة 2.4.1";
        QTest::newRow("before the facts, no version known") << "" << false << "إصدار النسخة —";
        QTest::newRow("after the facts: their version name") << "" << true << "إصدار النسخة 2.4.1";
    }
    void versionLine()
    {
        QFETCH(QString, versionText);
        QFETCH(bool, factsArrived);
        QFETCH(QString, line);
        fx->identity.setAppVersionText(versionText);
        open(factsArrived);
        QCOMPARE(screen->versionLine(), line);
    }

    void serverSettingsPushesThePageOverPairing()
    {
        open();
        type(QStringLiteral("SC-DEMO"), QStringLiteral("2468"));
        screen->openServerSettings();
        QCOMPARE(fx->serverPagesCreated, 1);
        QCOMPARE(fx->currentRole(), QStringLiteral("server"));
        QCOMPARE(fx->pages.depth(), 2);
        fx->pages.pop(DialogResult::Accepted);
        QCOMPARE(fx->pages.currentPage(), screen);
        QCOMPARE(screen->codeText(), QStringLiteral("SC-DEMO"));
        QCOMPARE(screen->pinText(), QStringLiteral("2468"));
    }

    void fieldsFilterTheirEdits()
    {
        open();
        QCOMPARE(screen->editCode(QStringLiteral("sc-bdxv"), 7).text, QStringLiteral("SC-BDXV"));
        QCOMPARE(screen->editCode(QStringLiteral("SC-BDXV_"), 8).text, QStringLiteral("SC-BDXV"));
        QCOMPARE(screen->editPin(QStringLiteral("12a"), 3).text, QStringLiteral("12"));
        QCOMPARE(screen->codeText(), QStringLiteral("SC-BDXV"));
        QCOMPARE(screen->pinText(), QStringLiteral("12"));
    }

    void layoutFollowsTheWindow_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("card");
        QTest::addColumn<double>("logo");
        QTest::addColumn<double>("brand");
        QTest::addColumn<double>("label");
        QTest::addColumn<double>("codeSize");

        QTest::newRow("full hd landscape") << 1920.0 << 1080.0 << 580.0 << 170.0 << 48.0 << 19.0 << 36.0;
        QTest::newRow("full hd portrait") << 1080.0 << 1920.0 << 580.0 << 170.0 << 48.0 << 19.0 << 36.0;
        QTest::newRow("small landscape") << 800.0 << 480.0 << 440.0 << 96.0 << 30.0 << 13.0 << 22.0;
        QTest::newRow("phone portrait") << 360.0 << 640.0 << 324.0 << 100.8 << 30.0 << 13.0 << 23.4;
        QTest::newRow("tiny window clamps at the minimums")
            << 300.0 << 200.0 << 320.0 << 95.0 << 30.0 << 13.0 << 22.0;
    }
    void layoutFollowsTheWindow()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, card);
        QFETCH(double, logo);
        QFETCH(double, brand);
        QFETCH(double, label);
        QFETCH(double, codeSize);
        PairingLayout layout;
        layout.setAvailableSize(width, height);
        QCOMPARE(layout.cardWidth(), card);
        QCOMPARE(layout.logoSize(), logo);
        QCOMPARE(layout.brandSize(), brand);
        QCOMPARE(layout.labelSize(), label);
        QCOMPARE(layout.codeSize(), codeSize);
    }
};

QTEST_GUILESS_MAIN(TestPairingScreen)
#include "tst_pairing_screen.moc"
