#pragma once

#include "state/Provisioning.h"

class ApiService;
class PairingScreen;
class Screen;

// What a provisioned display does at start. Not paired: it takes the provisioned server address as the
// server address page would store it, and its pairing screen, once shown, gets the code and the PIN as
// if typed. Paired: the provisioning has done its work and is left alone.
class ProvisionedStart {
public:
    explicit ProvisionedStart(Provisioning provisioning);

    // Once it is known whether the display is paired, before the first screen is made.
    void beforeFirstScreen(ApiService& api, bool paired);
    // The first screen is on show.
    void firstScreenShown(Screen* first);

private:
    Provisioning m_provisioning;
    bool m_paired = false;
};
