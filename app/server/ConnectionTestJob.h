#pragma once

#include "server/RequestFailure.h"

#include <QObject>
#include <QString>
#include <optional>

class Clock;
class QNetworkAccessManager;

// Whether a typed server address answers at all: posts an empty JSON object to its pairing path over a
// client of its own (5 s to connect, 5 s to answer, none of the device's headers). Any HTTP answer
// counts as reachable, whatever its status. Ends once with `finished`, then deletes itself.
class ConnectionTestJob : public QObject {
    Q_OBJECT
public:
    static constexpr int kConnectTimeoutMs = 5000;
    static constexpr int kReceiveTimeoutMs = 5000;

    ConnectionTestJob(Clock& clock, QString address, QObject* parent = nullptr);
    ~ConnectionTestJob() override;

    void start();

    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] bool reachable() const { return m_reachable; }
    // The URL that was tried: the trimmed address without trailing "/", then "/api/v1/device/pair".
    [[nodiscard]] QUrl testedUrl() const { return m_url; }
    // Why it was not reachable (or the server's error answer when it was).
    [[nodiscard]] const std::optional<RequestFailure>& failure() const { return m_failure; }

signals:
    void finished();

private:
    void finish(bool reachable);

    Clock& m_clock;
    QUrl m_url;
    QNetworkAccessManager* m_network;
    bool m_started = false;
    bool m_finished = false;
    bool m_reachable = false;
    std::optional<RequestFailure> m_failure;
};
