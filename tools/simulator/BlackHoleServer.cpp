#include "BlackHoleServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

BlackHoleServer::BlackHoleServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server->nextPendingConnection()) {
            ++m_accepted;
            socket->setParent(this);
            m_sockets.append(socket);
            connect(socket, &QTcpSocket::readyRead, this,
                    [this, socket] { m_bytes += socket->readAll().size(); });
        }
    });
}

bool BlackHoleServer::start() {
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 BlackHoleServer::port() const {
    return m_server->serverPort();
}

QUrl BlackHoleServer::baseUrl() const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}
