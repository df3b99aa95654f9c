#pragma once

#include "RecordedRequest.h"
#include "SimulatedResponse.h"

#include <QByteArray>
#include <QObject>
#include <functional>

class QTcpSocket;

// One client connection of the simulator: reads HTTP/1.1 requests one after the other (keep-alive) and
// writes each scripted answer with its delays, stalls and cuts.
class SimulatorConnection : public QObject {
    Q_OBJECT
public:
    using Responder = std::function<SimulatedResponse(const RecordedRequest&)>;

    SimulatorConnection(QTcpSocket* socket, int id, Responder responder, QObject* parent = nullptr);
    ~SimulatorConnection() override;

    [[nodiscard]] int id() const { return m_id; }
    void closeNow();
    // Sends the next piece of a held answer; false when this connection holds none.
    bool releasePiece();
    // The answer has stopped (never sent, stalled for ever or holding its next piece) and everything
    // written so far has been handed to the network.
    [[nodiscard]] bool isWaiting() const;

signals:
    void closed();
    // The whole answer to `request` was handed to the socket; both times on the steady clock, in
    // nanoseconds (the system's monotonic clock, so another process on the machine can compare them).
    void answered(const RecordedRequest& request, int status, qint64 receivedNs, qint64 answeredNs);

private:
    void processBuffer();
    // Takes one complete request off the buffer; false when more bytes are needed.
    bool takeRequest(RecordedRequest& request, bool& malformed);
    void respond(const RecordedRequest& request, SimulatedResponse response);
    void sendHeaders();
    void sendBody();
    // Frames a piece of the body as a chunk when the answer is chunked.
    void writeBody(const QByteArray& piece);
    void endBody();
    void sendFiller();
    void finishResponse();
    void resetAfterFlush();
    void resetSocket();
    void after(int ms, std::function<void()> step);

    QTcpSocket* m_socket;
    int m_id;
    Responder m_responder;
    QByteArray m_buffer;
    bool m_busy = false;
    bool m_gone = false;
    SimulatedResponse m_current;
    RecordedRequest m_currentRequest;
    qint64 m_receivedNs = 0;
    bool m_headOnly = false;
    bool m_closeWhenDone = false;
    bool m_chunked = false;
    bool m_headersSent = false;
    bool m_holding = false;
    bool m_stopped = false;
    qint64 m_offset = 0;
};
