#pragma once

#include <QObject>

class ApiService;
class DeviceTokenStore;

// Unpairing: tells the server (any failure is ignored, the display unpairs locally all the same), then
// clears the device token. Ends once with `finished`, then deletes itself (deleteLater).
class UnpairJob : public QObject {
    Q_OBJECT
public:
    UnpairJob(ApiService& api, DeviceTokenStore& tokens, QObject* parent = nullptr);

    void start();
    // Whether the server acknowledged the unpairing (for the log; the outcome is the same).
    [[nodiscard]] bool serverAcknowledged() const { return m_acknowledged; }

signals:
    void finished();

private:
    void clearToken();

    ApiService& m_api;
    DeviceTokenStore& m_tokens;
    bool m_started = false;
    bool m_acknowledged = false;
};
