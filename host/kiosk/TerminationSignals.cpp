/*
 * Carries SIGTERM and SIGINT from the handler into the event loop through a process-wide pipe. The
 * constructor opens the pipe before it installs the handler, which writes one byte per signal; the
 * socket notifier then calls readPipe, which emits received for each byte. The destructor restores
 * the default actions before it closes the pipe, so no handler is left to write to a closed
 * descriptor.
 */
#include "kiosk/TerminationSignals.h"

#include "foundation/Log.h"

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

int s_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT};

void onSignal(int signalNumber)
{
    // write may change errno while the interrupted code is about to read its own value.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe means a stop is already on its way.
    (void)!::write(s_pipe[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // A second instance keeps a null m_notifier, so its destructor leaves the pipe and the
    // handlers alone.
    if (s_pipe[0] >= 0)
        return;
    if (::pipe2(s_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        Log::warning(u"Main", QStringLiteral("no orderly stop on SIGTERM: ") +
                                  QString::fromLocal8Bit(std::strerror(errno)));
        s_pipe[0] = s_pipe[1] = -1;
        return;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
    m_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kSignals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(s_pipe[0]);
    ::close(s_pipe[1]);
    s_pipe[0] = s_pipe[1] = -1;
}

QString TerminationSignals::nameOf(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QStringLiteral("signal %1").arg(signalNumber);
    }
}

void TerminationSignals::readPipe()
{
    unsigned char byte = 0;
    // The pipe is non-blocking: once empty, read returns -1 and the loop ends instead of stalling
    // the thread.
    while (::read(s_pipe[0], &byte, 1) == 1)
        emit received(int(byte));
}
