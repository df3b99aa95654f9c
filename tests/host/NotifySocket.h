#pragma once

#include <QByteArray>
#include <QByteArrayList>

// The service manager's side of NOTIFY_SOCKET: a datagram socket that collects what a player sends.
class NotifySocket {
public:
    // `address`: a path, or "@name" for the abstract namespace.
    explicit NotifySocket(QByteArray address);
    ~NotifySocket();
    NotifySocket(const NotifySocket&) = delete;
    NotifySocket& operator=(const NotifySocket&) = delete;

    [[nodiscard]] bool isOpen() const { return m_fd >= 0; }
    [[nodiscard]] const QByteArray& address() const { return m_address; }
    // Every datagram waiting now, without blocking.
    [[nodiscard]] QByteArrayList take();
    // Waits up to `timeoutMs` for one datagram; empty when none came.
    [[nodiscard]] QByteArray waitForOne(int timeoutMs);

private:
    QByteArray m_address;
    int m_fd = -1;
};
