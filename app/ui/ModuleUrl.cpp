/*
 * Builds resource URLs by appending the path to a fixed prefix.
 */
#include "ui/ModuleUrl.h"

QUrl moduleUrl(const QString& relativePath)
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Velquor/") + relativePath);
}
