#pragma once

#include "ClosedPort.h"
#include "FakePlatform.h"
#include "ManagementSimulator.h"
#include "screens/ErrorDetailsOpener.h"
#include "server/ApiService.h"
#include "server/PairingService.h"
#include "state/DeviceFactsCollector.h"
#include "state/DeviceIdentity.h"
#include "state/DeviceTokenStore.h"
#include "state/PreferenceKeys.h"
#include "state/SettingsPinStore.h"
#include "ui/PageStack.h"
#include "ui/Screen.h"

#include <QList>

// A page that stands for the screens an operator screen opens (player, server page, pairing).
class StandInScreen : public Screen {
public:
    explicit StandInScreen(QString role)
        : m_role(std::move(role))
    {
    }
    [[nodiscard]] QUrl viewUrl() const override { return {}; }
    [[nodiscard]] QString role() const { return m_role; }

private:
    QString m_role;
};

// One call of the error details dialog.
struct ErrorDetailsCall {
    QString title;
    QString message;
    std::optional<RequestFailure> failure;
    QString detailsText;
    std::function<void()> retry;
};

// The server link of a display (fake platform, real ApiService and PairingService) pointed at a
// simulator on loopback, a page stack, and recorders for the dialogs and screens the operator screens
// open.
struct OperatorFixture {
    // The declaration order matters, because later initializers use earlier members: tokens needs
    // platform, api needs tokens and identity, and pairing needs api.
    FakePlatform platform;
    DeviceTokenStore tokens{platform.secureStore, platform.preferences};
    SettingsPinStore pins{platform.secureStore, platform.preferences, QStringLiteral("4639")};
    DeviceIdentity identity;
    ApiService api{platform.preferences, tokens, identity, platform.packageInfo, platform.clock};
    PairingService pairing{api, tokens, platform.clock};
    ManagementSimulator simulator;
    PageStack pages;
    QList<ErrorDetailsCall> errorDialogs;
    int playersCreated = 0;
    int serverPagesCreated = 0;
    int pairingScreensCreated = 0;

    OperatorFixture()
    {
        // qFatal ends the whole test program, since the next step needs the address of a running
        // simulator.
        if (!simulator.start())
            qFatal("simulator did not start");
        pointAt(simulator.baseUrlText());
    }

    void pointAt(const QString& address)
    {
        // The address travels through the preferences, so it must be stored before the service is
        // told to load it.
        platform.preferences.setValue(PreferenceKeys::serverBaseUrl, address);
        api.loadServerBaseUrl();
    }
    // Pass this to pointAt() to test a connection that nobody accepts.
    [[nodiscard]] static QString refusingAddress()
    {
        return QStringLiteral("http://127.0.0.1:") + QString::number(closedLoopbackPort());
    }

    // Nothing is shown: each call is kept in order, with its retry, which a test can run by hand.
    // The screen argument is not recorded.
    [[nodiscard]] ErrorDetailsOpener errorOpener()
    {
        return [this](Screen&, const QString& title, const QString& message,
                      const std::optional<RequestFailure>& failure, const QString& details,
                      std::function<void()> retry) {
            errorDialogs.append({title, message, failure, details, std::move(retry)});
        };
    }
    [[nodiscard]] std::function<Screen*()> playerFactory()
    {
        return [this] {
            ++playersCreated;
            // The fixture keeps only the count, so the caller has to take over the new screen.
            return new StandInScreen(QStringLiteral("player"));
        };
    }
    [[nodiscard]] std::function<Screen*()> serverPageFactory()
    {
        return [this] {
            ++serverPagesCreated;
            return new StandInScreen(QStringLiteral("server"));
        };
    }
    [[nodiscard]] std::function<Screen*()> pairingFactory()
    {
        return [this] {
            ++pairingScreensCreated;
            return new StandInScreen(QStringLiteral("pairing"));
        };
    }
    [[nodiscard]] std::function<DeviceInfo()> factsCollector()
    {
        return [this] { return DeviceFactsCollector(platform.services(), identity).collectDeviceInfo(); };
    }

    // An empty result means that there is no current page or that it is not a StandInScreen; the
    // cast gives null in both cases.
    [[nodiscard]] QString currentRole() const
    {
        const auto* page = dynamic_cast<const StandInScreen*>(pages.currentPage());
        return page ? page->role() : QString();
    }
    // Reads the secure store directly and not through the token store, so a test sees what was
    // really written.
    [[nodiscard]] std::optional<QString> storedToken() const
    {
        return platform.secureStore.stored(PreferenceKeys::deviceToken);
    }
    [[nodiscard]] std::optional<QString> storedPin() const
    {
        return platform.secureStore.stored(PreferenceKeys::settingsPin);
    }
};
