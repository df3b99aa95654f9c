#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

// One request as the simulator received it, for tests to assert on what the player sent.
struct RecordedRequest {
    QByteArray method;
    QString path; // decoded, without the query
    QUrlQuery query;
    QByteArray target; // the request target as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connectionId = 0; // the same number for requests that came over one connection

    // Header names compare without regard to case, as HTTP wants.
    [[nodiscard]] bool hasHeader(QByteArrayView name) const;
    [[nodiscard]] QByteArray header(QByteArrayView name) const;
    // The body parsed as JSON; a discarded value when it is not JSON.
    [[nodiscard]] nlohmann::ordered_json jsonBody() const;
};
