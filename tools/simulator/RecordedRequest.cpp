#include "RecordedRequest.h"

bool RecordedRequest::hasHeader(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray RecordedRequest::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

nlohmann::ordered_json RecordedRequest::jsonBody() const {
    return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}
