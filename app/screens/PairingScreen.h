#pragma once

#include "shell/Screen.h"

// The pairing screen, where a technician binds the display to the management server.
class PairingScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
public:
    using Screen::Screen;

    [[nodiscard]] QUrl viewUrl() const override { return moduleUrl(QStringLiteral("screens/PairingScreenView.qml")); }
};
