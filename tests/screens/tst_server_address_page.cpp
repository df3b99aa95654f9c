#include "DeploymentSettings.h"
#include "EventLoopIdle.h"
#include "OperatorFixture.h"
#include "screens/ServerAddressDialog.h"

#include <QPointer>
#include <QTest>
#include <memory>

namespace {

const QString kSucceeded = QStringLiteral("تم الاتصال بالخادم بنجاح! جاهز للاقتران.");
const QString kFailed = QStringLiteral("فشل الاتصال: يرجى التحقق من الرابط والشبكة.");

} // namespace

class TestServerAddressPage : public QObject {
    Q_OBJECT

    std::unique_ptr<OperatorFixture> fx;
    ServerAddressDialog* page = nullptr;
    QPointer<ServerAddressDialog> pageGuard;
    std::optional<DialogResult::Value> pushResult;

    // The page as the pairing screen or the settings panel push it (canGoBack), or as the player's
    // start-over puts it in the player's place.
    ServerAddressDialog* open(bool canGoBack)
    {
        ServerAddressDialog::Navigation navigation;
        navigation.createPairingScreen = fx->pairingFactory();
        navigation.showErrorDetails = fx->errorOpener();
        page = new ServerAddressDialog(fx->api, fx->pairing, fx->pages, canGoBack, std::move(navigation));
        pageGuard = page;
        fx->pages.push(new StandInScreen(QStringLiteral("below")));
        if (canGoBack)
            fx->pages.pushForResult(page, [this](DialogResult::Value result) { pushResult = result; });
        else
            fx->pages.replace(page);
        return page;
    }
    [[nodiscard]] QString storedAddress() const
    {
        return fx->platform.preferences.value(PreferenceKeys::serverBaseUrl).value_or(QVariant()).toString();
    }
    void testAndWait()
    {
        page->testConnection();
        QVERIFY(page->isTesting());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTesting(), 5000);
    }

private slots:
    void init()
    {
        fx = std::make_unique<OperatorFixture>();
        pushResult.reset();
    }
    void cleanup() { fx.reset(); }

    void fieldShowsTheStoredAddress_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stored address")
            << QVariant(QStringLiteral("http://10.0.0.5:8000")) << QStringLiteral("http://10.0.0.5:8000");
        QTest::newRow("trailing slashes and blanks are not shown")
            << QVariant(QStringLiteral(" http://10.0.0.5:8000// ")) << QStringLiteral("http://10.0.0.5:8000");
        QTest::newRow("nothing stored shows the default")
            << QVariant() << DeploymentSettings::defaultServerBaseUrl();
    }
    void fieldShowsTheStoredAddress()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        if (stored.isValid())
            fx->platform.preferences.setValue(PreferenceKeys::serverBaseUrl, stored);
        else
            fx->platform.preferences.remove(PreferenceKeys::serverBaseUrl);
        open(true);
        QCOMPARE(page->addressText(), shown);
        QVERIFY(!page->isTesting());
        QVERIFY(!page->hasStatus());
    }

    void saveStoresTheAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("host and port get https") << "  10.0.0.5:8000 "
                                                 << "https://10.0.0.5:8000";
        QTest::newRow("a trailing slash is dropped") << "http://10.0.0.5:8000/"
                                                     << "http://10.0.0.5:8000";
        QTest::newRow("https kept as typed") << "https://signage.example.org"
                                             << "https://signage.example.org";
    }
    void saveStoresTheAddress()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        open(true);
        page->setAddressText(typed);
        page->save();
        QCOMPARE(storedAddress(), stored);
        QCOMPARE(fx->api.currentServerBaseUrl(), stored);
    }

    void saveLeadsOnByHowThePageWasOpened_data()
    {
        QTest::addColumn<bool>("canGoBack");
        QTest::newRow("pushed: back to the page below with true") << true;
        QTest::newRow("in the player's place: on to a new pairing screen") << false;
    }
    void saveLeadsOnByHowThePageWasOpened()
    {
        QFETCH(bool, canGoBack);
        open(canGoBack);
        QCOMPARE(page->canGoBack(), canGoBack);
        page->save();
        if (canGoBack) {
            QCOMPARE(pushResult, std::optional(DialogResult::Accepted));
            QCOMPARE(fx->currentRole(), QStringLiteral("below"));
            QCOMPARE(fx->pairingScreensCreated, 0);
        } else {
            QCOMPARE(fx->currentRole(), QStringLiteral("pairing"));
            QCOMPARE(fx->pages.depth(), 1);
            QCOMPARE(fx->pairingScreensCreated, 1);
        }
        QTRY_VERIFY(!pageGuard);
    }

    void emptyFieldDoesNothing()
    {
        fx->pointAt(QStringLiteral("http://10.0.0.5:8000"));
        open(true);
        page->setAddressText(QStringLiteral("   "));
        page->save();
        page->testConnection();
        QVERIFY(!page->isTesting());
        QVERIFY(!page->hasStatus());
        QCOMPARE(fx->pages.currentPage(), page);
        QCOMPARE(storedAddress(), QStringLiteral("http://10.0.0.5:8000"));
        processEventsUntilIdle();
        QCOMPARE(fx->api.requestsInFlight(), 0);
        QVERIFY(fx->errorDialogs.isEmpty());
    }

    void restoreFillsTheDefaultWithoutSaving()
    {
        fx->pointAt(QStringLiteral("http://10.0.0.5:8000"));
        open(true);
        page->restoreDefault();
        QCOMPARE(page->addressText(), DeploymentSettings::defaultServerBaseUrl());
        QCOMPARE(storedAddress(), QStringLiteral("http://10.0.0.5:8000"));
        QVERIFY(page->restoreLabel().contains(DeploymentSettings::defaultServerBaseUrl()));

        page->cancel();
        QCOMPARE(pushResult, std::optional(DialogResult::Dismissed));
        QCOMPARE(fx->currentRole(), QStringLiteral("below"));
        QCOMPARE(storedAddress(), QStringLiteral("http://10.0.0.5:8000"));
    }

    void cancelIsOnlyForAPushedPage()
    {
        open(false);
        page->cancel();
        QCOMPARE(fx->pages.currentPage(), page);
    }

    void connectionTestReports_data()
    {
        QTest::addColumn<int>("target"); // 0: the simulator, 1: refused port, 2: simulator without scheme
        QTest::addColumn<bool>("reachable");
        QTest::newRow("a running server answers") << 0 << true;
        QTest::newRow("a refused port fails") << 1 << false;
        QTest::newRow("an address without scheme is tested as typed and fails") << 2 << false;
    }
    void connectionTestReports()
    {
        QFETCH(int, target);
        QFETCH(bool, reachable);
        const QString before = storedAddress();
        open(true);
        QString address;
        switch (target) {
        case 0:
            address = fx->simulator.baseUrlText();
            break;
        case 1:
            address = OperatorFixture::refusingAddress();
            break;
        default:
            address = QStringLiteral("127.0.0.1:") + QString::number(fx->simulator.port());
            break;
        }
        page->setAddressText(address);
        testAndWait();

        QCOMPARE(page->lastTestSucceeded(), reachable);
        QCOMPARE(page->statusMessage(), reachable ? kSucceeded : kFailed);
        QCOMPARE(storedAddress(), before); // a test stores nothing
        if (reachable) {
            QVERIFY(fx->errorDialogs.isEmpty());
            return;
        }
        QCOMPARE(fx->errorDialogs.size(), 1);
        const ErrorDetailsCall& dialog = fx->errorDialogs.at(0);
        QCOMPARE(dialog.title, QStringLiteral("تعذر الاتصال بالخادم"));
        QCOMPARE(
            dialog.message,
            QStringLiteral("لم يتمكن التطبيق من الوصول إلى العنوان:\n") + address +
                QStringLiteral("\nيرجى التأكد من تشغيل السيرفر ومن وجود الجهاز على نفس الشبكة المحلية أو "
                               "التحقق من المنفذ."));
        QCOMPARE(dialog.detailsText,
                 QStringLiteral("Target URL: ") + address +
                     QStringLiteral("\nConnection test returned false (Unreachable host or timeout)"));
        QVERIFY(dialog.retry);

        // Saved, the same text gets its scheme.
        if (target == 2) {
            page->save();
            QCOMPARE(storedAddress(), QStringLiteral("https://") + address);
        }
    }

    void retryTestsTheFieldAsItIsThen()
    {
        open(true);
        page->setAddressText(OperatorFixture::refusingAddress());
        testAndWait();
        QCOMPARE(fx->errorDialogs.size(), 1);
        page->setAddressText(fx->simulator.baseUrlText());
        fx->errorDialogs.at(0).retry();
        QVERIFY(page->isTesting());
        QVERIFY(!page->hasStatus());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isTesting(), 5000);
        QVERIFY(page->lastTestSucceeded());
        QCOMPARE(page->statusMessage(), kSucceeded);
    }

    void testRunsOnceAtATimeAndSaveStaysAvailable()
    {
        fx->simulator.setRoute("POST", ManagementSimulator::kPairPath, SimulatedResponse::silence());
        open(true);
        page->setAddressText(fx->simulator.baseUrlText());
        page->testConnection();
        page->testConnection();
        QTRY_COMPARE(fx->simulator.requestCount(ManagementSimulator::kPairPath), 1);
        QVERIFY(page->isTesting());

        // Saving while the test runs leaves the page; the late result is dropped.
        page->save();
        QCOMPARE(pushResult, std::optional(DialogResult::Accepted));
        fx->platform.clock.advanceBy(10000);
        processEventsUntilIdle();
        QVERIFY(fx->errorDialogs.isEmpty());
        QCOMPARE(fx->simulator.requestCount(ManagementSimulator::kPairPath), 1);
    }

    void silentServerFailsAfterItsTimeLimit()
    {
        fx->simulator.setRoute("POST", ManagementSimulator::kPairPath, SimulatedResponse::silence());
        open(true);
        page->setAddressText(fx->simulator.baseUrlText());
        page->testConnection();
        QTRY_COMPARE(fx->simulator.requestCount(ManagementSimulator::kPairPath), 1);
        fx->platform.clock.advanceBy(4900);
        processEventsUntilIdle();
        QVERIFY(page->isTesting());
        fx->platform.clock.advanceBy(200);
        QTRY_VERIFY(!page->isTesting());
        QCOMPARE(page->statusMessage(), kFailed);
        QCOMPARE(fx->errorDialogs.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestServerAddressPage)
#include "tst_server_address_page.moc"
