#include "SimulatedResponse.h"

SimulatedResponse SimulatedResponse::json(int status, const nlohmann::ordered_json& body) {
    SimulatedResponse response;
    response.status = status;
    response.body = QByteArray::fromStdString(body.dump());
    return response;
}

SimulatedResponse SimulatedResponse::raw(int status, QByteArray contentType, QByteArray body) {
    SimulatedResponse response;
    response.status = status;
    response.contentType = std::move(contentType);
    response.body = std::move(body);
    return response;
}

SimulatedResponse SimulatedResponse::silence() {
    SimulatedResponse response;
    response.delayBeforeHeadersMs = -1;
    return response;
}

SimulatedResponse SimulatedResponse::reset() {
    SimulatedResponse response;
    response.close = Close::BeforeHeaders;
    return response;
}

SimulatedResponse SimulatedResponse::redirect(int status, QByteArray location) {
    SimulatedResponse response;
    response.status = status;
    response.contentType.clear();
    response.headers.append({QByteArray("Location"), std::move(location)});
    return response;
}

SimulatedResponse SimulatedResponse::endlessBody(QByteArray contentType) {
    SimulatedResponse response;
    response.contentType = std::move(contentType);
    response.endless = true;
    return response;
}
