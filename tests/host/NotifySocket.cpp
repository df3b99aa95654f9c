#include "NotifySocket.h"

#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

NotifySocket::NotifySocket(QByteArray address)
    : m_address(std::move(address))
{
    sockaddr_un addr{};
    if (m_address.isEmpty() || m_address.size() >= qsizetype(sizeof(addr.sun_path)))
        return;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, m_address.constData(), size_t(m_address.size()));
    if (addr.sun_path[0] == '@')
        addr.sun_path[0] = '\0';
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(m_address.size()));
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), length) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

NotifySocket::~NotifySocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_address.startsWith('/'))
        ::unlink(m_address.constData());
}

QByteArrayList NotifySocket::take()
{
    QByteArrayList messages;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (got < 0)
            break;
        messages << QByteArray(buffer, qsizetype(got));
    }
    return messages;
}

QByteArray NotifySocket::waitForOne(int timeoutMs)
{
    pollfd waiting{m_fd, POLLIN, 0};
    if (::poll(&waiting, 1, timeoutMs) <= 0)
        return {};
    char buffer[4096];
    const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
    return got < 0 ? QByteArray() : QByteArray(buffer, qsizetype(got));
}
