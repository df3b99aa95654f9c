#include "kiosk/SystemdNotifier.h"

#include "foundation/Log.h"
#include "platform/ClockTimer.h"

#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr auto kTag = u"Watchdog";
}

SystemdNotifier::Settings SystemdNotifier::takeFromEnvironment()
{
    Settings settings;
    settings.socket = qgetenv("NOTIFY_SOCKET");
    bool ok = false;
    const qint64 usec = qEnvironmentVariable("WATCHDOG_USEC").toLongLong(&ok);
    // The watchdog is meant for the process systemd started, not for one it started in turn.
    const QString pid = qEnvironmentVariable("WATCHDOG_PID");
    if (ok && usec > 0 && (pid.isEmpty() || pid.toLongLong() == qint64(::getpid())))
        settings.watchdogUsec = usec;
    for (const char* name : {"NOTIFY_SOCKET", "WATCHDOG_USEC", "WATCHDOG_PID"})
        qunsetenv(name);
    return settings;
}

SystemdNotifier::SystemdNotifier(Settings settings, Clock& clock, QObject* parent)
    : QObject(parent)
{
    sockaddr_un address{};
    if (settings.socket.isEmpty() || settings.socket.size() >= qsizetype(sizeof(address.sun_path)))
        return;
    if (settings.socket.front() != '/' && settings.socket.front() != '@')
        return;
    m_address = settings.socket;
    m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        Log::warning(kTag, QStringLiteral("no notification socket: ") +
                               QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (settings.watchdogUsec > 0) {
        m_pingIntervalMs = int(std::max<qint64>(settings.watchdogUsec / 2000, 1));
        m_pings = new ClockTimer(clock, this);
        m_pings->setInterval(m_pingIntervalMs);
        connect(m_pings, &ClockTimer::timeout, this, [this] { send(QByteArrayLiteral("WATCHDOG=1")); });
        m_pings->start();
        Log::write(kTag, QStringLiteral("systemd watchdog of %1 ms, pinged every %2 ms from the UI thread")
                             .arg(settings.watchdogUsec / 1000)
                             .arg(m_pingIntervalMs));
    }
}

SystemdNotifier::~SystemdNotifier()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SystemdNotifier::notifyReady()
{
    if (send(QByteArrayLiteral("READY=1")))
        Log::write(kTag, QStringLiteral("told systemd the player is ready"));
}

void SystemdNotifier::notifyStopping()
{
    if (std::exchange(m_stopping, true))
        return;
    if (m_pings)
        m_pings->stop();
    send(QByteArrayLiteral("STOPPING=1"));
}

bool SystemdNotifier::send(const QByteArray& state)
{
    if (m_fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, m_address.constData(), size_t(m_address.size()));
    if (address.sun_path[0] == '@')
        address.sun_path[0] = '\0';
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(m_address.size()));
    const ssize_t sent = ::sendto(m_fd, state.constData(), size_t(state.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    if (sent == ssize_t(state.size()))
        return true;
    // Once: a manager that went away would otherwise fill the log every few seconds.
    if (!m_failureLogged) {
        m_failureLogged = true;
        Log::warning(kTag, QStringLiteral("could not notify systemd: ") +
                               QString::fromLocal8Bit(std::strerror(errno)));
    }
    return false;
}
