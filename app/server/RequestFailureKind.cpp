/*
 * Gives each failure kind a fixed text equal to its enumerator, which `RequestFailure::text()`
 * puts into its log line.
 */
#include "server/RequestFailureKind.h"

QString requestFailureKindName(RequestFailureKind kind)
{
    // Without a default label, a compiler that checks switches over enums can warn when a new kind
    // has no case; the return after the switch covers values outside the enumerators.
    switch (kind) {
    case RequestFailureKind::connectTimeout:
        return QStringLiteral("connectTimeout");
    case RequestFailureKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case RequestFailureKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case RequestFailureKind::certificateRejected:
        return QStringLiteral("certificateRejected");
    case RequestFailureKind::errorStatus:
        return QStringLiteral("errorStatus");
    case RequestFailureKind::cancelled:
        return QStringLiteral("cancelled");
    case RequestFailureKind::connectionFailed:
        return QStringLiteral("connectionFailed");
    case RequestFailureKind::other:
        return QStringLiteral("other");
    }
    return QStringLiteral("other");
}
