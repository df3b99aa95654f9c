#pragma once

#include "server/ApiResponse.h"
#include "server/RequestFailureKind.h"

#include <QString>
#include <QUrl>
#include <optional>

// The error value of a failed request to the management server.
struct RequestFailure {
    RequestFailureKind kind = RequestFailureKind::other;
    QString method;                      // "GET", "POST"
    QUrl url;                            // the full request URL
    std::optional<ApiResponse> response; // present when the server answered
    QString message;                     // a short description
    QString cause;                       // the network stack's own error, when there was one

    [[nodiscard]] std::optional<int> statusCode() const
    {
        return response ? std::optional<int>(response->statusCode) : std::nullopt;
    }
    [[nodiscard]] bool hasStatus(int status) const { return response && response->statusCode == status; }
    // One line for logs: kind, method, URL, status and message.
    [[nodiscard]] QString text() const;
};
