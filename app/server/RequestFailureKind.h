#pragma once

#include <QString>

// Why a request to the management server failed.
enum class RequestFailureKind {
    connectTimeout, // no connection within the connect time-out
    sendTimeout,    // the request could not be sent in time (no send time-out is set today)
    receiveTimeout, // no response data within the receive time-out
    certificateRejected,
    errorStatus, // the server answered with a status outside 200 to 299; the response is attached
    cancelled,
    connectionFailed, // host unreachable, connection refused, reset or dropped
    other,            // anything else: an invalid URL, an answer that is not JSON, a body too large
};

// The kind's name as written in code, e.g. "connectTimeout".
[[nodiscard]] QString requestFailureKindName(RequestFailureKind kind);
