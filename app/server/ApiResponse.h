#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// What the management server answered: the status and the body, decoded as JSON when it is JSON.
struct ApiResponse {
    int statusCode = 0;
    std::optional<nlohmann::ordered_json> body; // absent when the body is empty or not JSON
    QByteArray rawBody;                         // the bytes as received (empty when they were dropped)
    QString contentType;

    [[nodiscard]] bool isSuccessStatus() const { return statusCode >= 200 && statusCode <= 299; }
    [[nodiscard]] bool hasBody() const { return body.has_value() || !rawBody.isEmpty(); }
    // The decoded body as JSON text, else the raw bytes as text.
    [[nodiscard]] QString bodyText() const;

    // Parses a JSON document without ever throwing: empty, malformed or absurdly nested input gives
    // nothing. Nesting is bounded because writing such a value back out would recurse that deep.
    [[nodiscard]] static std::optional<nlohmann::ordered_json> decodeJson(QByteArrayView bytes);
    static constexpr int kMaxJsonDepth = 512;
};
