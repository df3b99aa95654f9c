#pragma once

#include <QString>
#include <QtGlobal>

// A port on 127.0.0.1 that is bound and never listened on, for as long as the object lives: connections
// to it are refused, and no other socket (another test running in parallel) can take it meanwhile.
class ClosedPort {
public:
    ClosedPort();
    ~ClosedPort();
    ClosedPort(const ClosedPort&) = delete;
    ClosedPort& operator=(const ClosedPort&) = delete;

    // 0 when no port could be bound.
    [[nodiscard]] quint16 port() const { return m_port; }
    // "http://127.0.0.1:PORT"
    [[nodiscard]] QString baseUrlText() const;

private:
    int m_socket = -1;
    quint16 m_port = 0;
};

// The port of one ClosedPort held until the process ends.
[[nodiscard]] quint16 closedLoopbackPort();
