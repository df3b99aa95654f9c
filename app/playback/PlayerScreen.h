#pragma once

#include "shell/Screen.h"

// The player screen of a paired display.
class PlayerScreen : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
public:
    using Screen::Screen;

    [[nodiscard]] QUrl viewUrl() const override { return moduleUrl(QStringLiteral("playback/PlayerScreenView.qml")); }
};
