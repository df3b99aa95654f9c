#pragma once

#include <QString>
#include <QUrl>

// Where a file of the application's QML module lies in the resources, e.g. "player/PlayerScreenView.qml".
[[nodiscard]] QUrl moduleUrl(const QString& relativePath);
