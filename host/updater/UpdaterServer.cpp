/*
 * Accepts local clients and carries each through one request: check the account, gather bytes up
 * to a newline, parse them, act through the coordinator, answer in JSON lines and close. The work
 * is driven by Qt socket notifiers on the event loop. An install answers through two callbacks,
 * which may find the client already gone. A connection is a child of the server, counts itself in
 * m_open until it is closed, and frees its descriptors in its destructor.
 */
#include "UpdaterServer.h"

#include "UpdateCoordinator.h"
#include "UpdaterRequest.h"

#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

using Json = nlohmann::json;

namespace {
// Limit in bytes for text still waiting for its newline, so that a client cannot make the helper
// store an endless line.
constexpr qsizetype kMaxLine = 4096;
}

// One client: reads its request line (and at most one passed file), answers, then closes.
class UpdaterConnection : public QObject {
public:
    UpdaterConnection(int fd, UpdaterServer& server)
        : QObject(&server)
        , m_fd(fd)
        , m_server(server)
        , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    {
        // Counted before the account check, because close() counts down on the refusal path too.
        ++m_server.m_open;
        connect(m_notifier, &QSocketNotifier::activated, this, &UpdaterConnection::readable);
        const std::optional<PeerPolicy::Credentials> peer = PeerPolicy::peerOf(fd);
        if (!peer || !m_server.m_policy.allows(*peer)) {
            m_server.m_log(
                QStringLiteral("refused a connection from uid %1 (pid %2): not in the player's group")
                    .arg(peer ? qint64(peer->uid) : -1)
                    .arg(peer ? qint64(peer->pid) : -1));
            send({{"event", "refused"},
                  {"code", "PEER_NOT_ALLOWED"},
                  {"message", "this account may not ask for updates"}});
            close();
            return;
        }
        m_peer = *peer;
    }

    // The descriptors are closed here and not in close(), so the socket stays open until the event
    // loop deletes the object. A file that came with a status, started or ready request is still
    // held in m_passedFd and goes here too.
    ~UpdaterConnection() override
    {
        if (m_passedFd >= 0)
            ::close(m_passedFd);
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    void readable()
    {
        char buffer[1024];
        char control[CMSG_SPACE(sizeof(int) * 4)];
        iovec io{buffer, sizeof buffer};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        // MSG_CMSG_CLOEXEC keeps a passed file from being inherited by programs started from this
        // process.
        const ssize_t n = ::recvmsg(m_fd, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // Received descriptors are already open in this process, so they are taken over or closed
        // before the text is looked at; the returns further down would otherwise leak them.
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                continue;
            // cmsg_len counts the header as well: with a 16-byte header and a length of 24, (24 -
            // 16) / 4 gives two descriptors.
            const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            const int* fds = reinterpret_cast<const int*>(CMSG_DATA(header));
            for (size_t i = 0; i < count; ++i) {
                // One file per request; any further one is closed unread.
                if (m_passedFd < 0)
                    m_passedFd = fds[i];
                else
                    ::close(fds[i]);
            }
        }
        // Zero means that the client has closed its side. During an install this drops the
        // connection only; nothing here cancels the install.
        if (n <= 0) {
            close();
            return;
        }
        // One request per connection: bytes that follow it are read and thrown away. Reading goes
        // on so that a hang-up is still noticed while an install runs.
        if (m_answered)
            return;
        m_line.append(buffer, n);
        const qsizetype end = m_line.indexOf('\n');
        // A stream socket may deliver the line in pieces, so the text is kept until a later call
        // finds the newline.
        if (end < 0) {
            if (m_line.size() > kMaxLine) {
                send({{"event", "refused"}, {"code", "BAD_REQUEST"}, {"message", "request too long"}});
                close();
            }
            return;
        }
        m_answered = true;
        handle(m_line.left(end));
    }

    void handle(const QByteArray& line)
    {
        QString error;
        const std::optional<UpdaterRequest> request = UpdaterRequest::parse(line, error);
        if (!request) {
            m_server.m_log(QStringLiteral("refused a request from uid %1: %2").arg(m_peer.uid).arg(error));
            send({{"event", "refused"}, {"code", "BAD_REQUEST"}, {"message", error.toStdString()}});
            close();
            return;
        }
        UpdateCoordinator& coordinator = m_server.m_coordinator;
        switch (request->kind) {
        case UpdaterRequest::Kind::Status: {
            const UpdaterJournal& journal = coordinator.journal();
            send({{"event", "status"},
                  {"phase", UpdaterJournal::phaseName(journal.phase).toStdString()},
                  {"operation_id", journal.outcome.operationId},
                  {"release_id", journal.outcome.releaseId},
                  {"target_build", journal.outcome.targetBuild},
                  {"result", journal.outcome.result.toStdString()},
                  {"code", journal.outcome.code.toStdString()},
                  {"message", journal.outcome.message.toStdString()}});
            close();
            return;
        }
        case UpdaterRequest::Kind::Started:
        case UpdaterRequest::Kind::Ready:
            if (request->kind == UpdaterRequest::Kind::Started)
                coordinator.noteStarted(request->build);
            else
                coordinator.noteReady(request->build);
            send({{"event", "noted"}});
            close();
            return;
        case UpdaterRequest::Kind::Install:
            break;
        }
        m_server.m_log(QStringLiteral("install request from uid %1 (pid %2) for build %3")
                           .arg(m_peer.uid)
                           .arg(m_peer.pid)
                           .arg(request->targetBuild));
        // The connection may be deleted before an answer comes. The guarded pointer is then null,
        // and both callbacks do nothing.
        QPointer<UpdaterConnection> self(this);
        // Ownership moves from the member to this function, which closes the descriptor once
        // install() returns, so the destructor cannot close it a second time. It is -1 when the
        // client passed no file.
        const int fd = std::exchange(m_passedFd, -1);
        coordinator.install(
            *request, fd,
            [self](const UpdateCoordinator::Answer& answer) {
                if (!self)
                    return;
                // Acceptance leaves the connection open for the final result from the second
                // callback; a refusal ends it at once.
                if (answer.ok) {
                    self->send({{"event", "accepted"}});
                    return;
                }
                self->send({{"event", "refused"},
                            {"code", answer.code.toStdString()},
                            {"message", answer.message.toStdString()}});
                self->close();
            },
            [self](const UpdateCoordinator::Answer& answer) {
                if (!self)
                    return;
                if (answer.ok)
                    self->send({{"event", "installed"}});
                else
                    self->send({{"event", "failed"},
                                {"code", answer.code.toStdString()},
                                {"message", answer.message.toStdString()}});
                self->close();
            });
        if (fd >= 0)
            ::close(fd);
    }

    void send(const Json& answer)
    {
        if (m_fd < 0)
            return;
        // dump() escapes newlines inside strings, so the one added here is the only one and marks
        // the end of the answer.
        const std::string line = answer.dump() + '\n';
        size_t done = 0;
        while (done < line.size()) {
            // MSG_NOSIGNAL turns a write to a closed client into an error; without it, SIGPIPE
            // would by default end the whole helper. After a partial write the loop goes on from
            // `done`.
            const ssize_t n = ::send(m_fd, line.data() + done, line.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return; // the player went away; the update goes on without it
            done += size_t(n);
        }
    }

    void close()
    {
        // A hang-up and an install callback can both get here before the object is deleted.
        // Without the flag m_open would be counted down twice, and the idle exit relies on that
        // count.
        if (m_closed)
            return;
        m_closed = true;
        if (m_notifier)
            m_notifier->setEnabled(false);
        --m_server.m_open;
        // Deletion is left to the event loop, because close() is called from this object's own
        // slot, constructor and callbacks, which are still running.
        deleteLater();
    }

    int m_fd;
    UpdaterServer& m_server;
    QSocketNotifier* m_notifier;
    PeerPolicy::Credentials m_peer;
    QByteArray m_line;
    int m_passedFd = -1;
    bool m_answered = false;
    bool m_closed = false;
};

// The listening descriptor is borrowed: the server accepts from it but does not close it.
UpdaterServer::UpdaterServer(int listenFd, PeerPolicy policy, UpdateCoordinator& coordinator, Log log,
                             QObject* parent)
    : QObject(parent)
    , m_listenFd(listenFd)
    , m_policy(policy)
    , m_coordinator(coordinator)
    , m_log(std::move(log))
    , m_notifier(new QSocketNotifier(listenFd, QSocketNotifier::Read, this))
{
    // Accepting goes on until nothing waits; a blocking socket would hang the helper there.
    ::fcntl(listenFd, F_SETFL, ::fcntl(listenFd, F_GETFL) | O_NONBLOCK);
    connect(m_notifier, &QSocketNotifier::activated, this, &UpdaterServer::accept);
}

UpdaterServer::~UpdaterServer() = default;

void UpdaterServer::accept()
{
    // Takes all waiting clients in one go; accept4() fails once the queue is empty, and that ends
    // the loop.
    while (true) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // The pointer need not be kept: the server is the parent, and the connection deletes
        // itself through close().
        new UpdaterConnection(fd, *this);
    }
}
