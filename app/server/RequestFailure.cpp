/*
 * Puts a failure into one log line; `toDisplayString` drops any password from the URL, and `cause`
 * is not part of the line.
 */
#include "server/RequestFailure.h"

QString RequestFailure::text() const
{
    QString line = QStringLiteral("RequestFailure(") + requestFailureKindName(kind) + QStringLiteral(") ") +
                   method + u' ' + url.toDisplayString();
    if (response)
        line += QStringLiteral(" status ") + QString::number(response->statusCode);
    if (!message.isEmpty())
        line += QStringLiteral(": ") + message;
    return line;
}
