#include "shell/Screen.h"

QUrl Screen::moduleUrl(const QString& relativePath)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Velquor/") + relativePath);
}
