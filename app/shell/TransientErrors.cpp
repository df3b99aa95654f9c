#include "shell/TransientErrors.h"

#include "shell/CaughtError.h"

#include <QStringList>

namespace {

const QStringList& transientTypeNames()
{
    static const QStringList names = {
        QStringLiteral("TimeoutError"),
        QStringLiteral("SocketError"),
        QStringLiteral("TlsError"),
        QStringLiteral("TlsHandshakeError"),
        QStringLiteral("HttpProtocolError"),
        QStringLiteral("ImageCodecError"),
        QStringLiteral("NetworkImageLoadError"),
        QStringLiteral("RequestFailureError"),
    };
    return names;
}

// Texts by which Qt's network and image stacks (and QML's Image) report the same kinds of failure.
const QStringList& transientTexts()
{
    static const QStringList texts = {
        QStringLiteral("Failed to load network image"),
        QStringLiteral("unsolicited response without request"),
        QStringLiteral("Connection closed before"),
        QStringLiteral("Connection reset by peer"),
        QStringLiteral("Software caused connection abort"),
        // QML Image and QNetworkReply wordings
        QStringLiteral("Error transferring"),
        QStringLiteral("Error decoding"),
        QStringLiteral("Unsupported image format"),
        QStringLiteral("Socket operation timed out"),
        QStringLiteral("Operation timed out"),
        QStringLiteral("Connection refused"),
        QStringLiteral("Remote host closed connection"),
        QStringLiteral("Network unreachable"),
        QStringLiteral("SSL handshake failed"),
        QStringLiteral("Error creating SSL context"),
    };
    return texts;
}

} // namespace

bool isTransientError(const CaughtError& error)
{
    if (transientTypeNames().contains(error.typeName))
        return true;
    for (const QString& name : transientTypeNames()) {
        if (error.text.contains(name))
            return true;
    }
    for (const QString& text : transientTexts()) {
        if (error.text.contains(text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
