#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A listener on 127.0.0.1 that accepts connections, reads what comes and never answers.
class BlackHoleServer : public QObject {
    Q_OBJECT
public:
    explicit BlackHoleServer(QObject* parent = nullptr);

    [[nodiscard]] bool start();
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QUrl baseUrl() const;
    [[nodiscard]] int acceptedCount() const { return m_accepted; }
    [[nodiscard]] qint64 bytesReceived() const { return m_bytes; }

private:
    QTcpServer* m_server;
    QList<QTcpSocket*> m_sockets;
    int m_accepted = 0;
    qint64 m_bytes = 0;
};
