/*
 * Applies the provisioning in two steps around the making of the first screen. beforeFirstScreen()
 * records whether the display is paired and stores the server address; firstScreenShown() relies
 * on that record and fills in the pairing screen.
 */
#include "shell/ProvisionedStart.h"

#include "foundation/Log.h"
#include "screens/PairingScreen.h"
#include "server/ApiService.h"

namespace {
constexpr auto kTag = u"Provisioning";
}

ProvisionedStart::ProvisionedStart(Provisioning provisioning)
    : m_provisioning(std::move(provisioning))
{
}

void ProvisionedStart::beforeFirstScreen(ApiService& api, bool paired)
{
    // Recorded before the early returns, because firstScreenShown() reads it in every case.
    m_paired = paired;
    if (m_provisioning.isEmpty())
        return;
    if (paired) {
        Log::write(kTag, QStringLiteral("The display is paired already; the provisioning is not used"));
        return;
    }
    if (!m_provisioning.serverBaseUrl.isEmpty()) {
        Log::write(kTag, QStringLiteral("Using the provisioned server address"));
        api.saveServerBaseUrl(m_provisioning.serverBaseUrl);
    }
}

void ProvisionedStart::firstScreenShown(Screen* first)
{
    if (m_paired || (m_provisioning.pairingCode.isEmpty() && m_provisioning.settingsPin.isEmpty()))
        return;
    auto* pairing = qobject_cast<PairingScreen*>(first);
    // A first screen of another kind has no fields to fill.
    if (!pairing)
        return;
    if (m_provisioning.pairingCode.isEmpty()) {
        Log::write(kTag, QStringLiteral("A settings PIN but no pairing code: the code is to be typed"));
    } else if (m_provisioning.settingsPin.isEmpty()) {
        Log::warning(kTag, QStringLiteral("A pairing code but no settings PIN: pairing waits for the PIN "
                                          "to be typed on the pairing screen"));
    } else {
        Log::write(kTag, QStringLiteral("Pairing with the provisioned code"));
    }
    // One of the two may still be empty: a PIN without a code calls fillIn() with an empty code
    // and the PIN.
    pairing->fillIn(m_provisioning.pairingCode, m_provisioning.settingsPin);
}
