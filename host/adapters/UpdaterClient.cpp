#include "adapters/UpdaterClient.h"

#include "foundation/Log.h"
#include "update/UpdateFailure.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Json = nlohmann::json;

namespace {

constexpr auto kTag = u"Updater";

// One request and its answers over a fresh connection; deletes itself when the helper closes it.
class Exchange : public QObject {
public:
    using Line = std::function<void(const Json&)>;
    using Closed = std::function<void()>;

    Exchange(const QString& path, const Json& request, int passedFd, Line onLine, Closed onClosed)
        : m_onLine(std::move(onLine))
        , m_onClosed(std::move(onClosed))
    {
        m_fd = connectTo(path);
        if (m_fd < 0 || !sendLine(request, passedFd)) {
            QMetaObject::invokeMethod(
                this, [this] { end(); }, Qt::QueuedConnection);
            return;
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] { readable(); });
    }
    ~Exchange() override
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

private:
    static int connectTo(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path)
            return -1;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return fd;
    }

    bool sendLine(const Json& request, int passedFd)
    {
        const std::string line = request.dump() + '\n';
        iovec io{const_cast<char*>(line.data()), line.size()};
        msghdr message{};
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        if (passedFd >= 0) {
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &passedFd, sizeof(int));
        }
        // A short request into an empty local socket goes whole.
        return ::sendmsg(m_fd, &message, MSG_NOSIGNAL) == ssize_t(line.size());
    }

    void readable()
    {
        char buffer[4096];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (n <= 0) {
            end();
            return;
        }
        m_buffer.append(buffer, n);
        qsizetype end = 0;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QByteArray line = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            const Json answer = Json::parse(line.toStdString(), nullptr, false);
            if (answer.is_object() && m_onLine)
                m_onLine(answer);
        }
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (m_notifier)
            m_notifier->setEnabled(false);
        if (m_onClosed)
            m_onClosed();
        deleteLater();
    }

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_buffer;
    Line m_onLine;
    Closed m_onClosed;
    bool m_ended = false;
};

QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

qint64 integerOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

} // namespace

UpdaterClient::UpdaterClient(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_path(std::move(socketPath))
{
}

bool UpdaterClient::isAvailable() const
{
    struct stat status {};
    return ::stat(QFile::encodeName(m_path).constData(), &status) == 0 && S_ISSOCK(status.st_mode);
}

void UpdaterClient::install(const Request& request, std::function<void(const Answer&)> accepted,
                            std::function<void(const Answer&)> installed)
{
    const int fd = ::open(QFile::encodeName(request.filePath).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        accepted(
            {false, UpdateFailure::kDownloadFailed, QStringLiteral("the package file cannot be opened")});
        return;
    }
    Json line = {{"request", "install"},
                 {"target_build", request.targetBuild},
                 {"sha256", request.sha256.toStdString()},
                 {"size", request.sizeBytes}};
    if (request.operationId > 0)
        line["operation_id"] = request.operationId;
    if (request.releaseId > 0)
        line["release_id"] = request.releaseId;
    struct State {
        bool accepted = false;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    new Exchange(
        m_path, line, fd,
        [state, accepted, installed](const Json& answer) {
            const QString event = textOf(answer, "event");
            const Answer parsed{event == u"accepted" || event == u"installed", textOf(answer, "code"),
                                textOf(answer, "message")};
            if (event == u"accepted" && !state->accepted) {
                state->accepted = true;
                accepted(parsed);
            } else if (event == u"refused" && !state->accepted) {
                state->accepted = true;
                state->done = true;
                accepted(parsed);
            } else if ((event == u"installed" || event == u"failed") && state->accepted && !state->done) {
                state->done = true;
                installed(parsed);
            }
        },
        [state, accepted, installed] {
            if (!state->accepted) {
                state->accepted = state->done = true;
                accepted({false, QStringLiteral("INSTALLER_UNREACHABLE"),
                          QStringLiteral("the install helper did not answer")});
            } else if (!state->done) {
                state->done = true;
                installed(
                    {false, UpdateFailure::kInterrupted, QStringLiteral("the install helper went away")});
            }
        });
    // The helper holds its own reference now.
    ::close(fd);
}

void UpdaterClient::lastOutcome(std::function<void(std::optional<Outcome>)> answer)
{
    auto answered = std::make_shared<bool>(false);
    new Exchange(
        m_path, Json{{"request", "status"}}, -1,
        [answer, answered](const Json& line) {
            const QString event = textOf(line, "event");
            if (*answered || (event != u"status" && event != u"refused"))
                return;
            *answered = true;
            Outcome outcome;
            if (event == u"refused") {
                // Asking is refused (this account is not in the helper's group): that is the outcome.
                outcome.result = event;
                outcome.code = textOf(line, "code");
                outcome.message = textOf(line, "message");
                answer(outcome);
                return;
            }
            outcome.operationId = integerOf(line, "operation_id");
            outcome.releaseId = integerOf(line, "release_id");
            outcome.targetBuild = integerOf(line, "target_build");
            outcome.result = textOf(line, "result");
            outcome.code = textOf(line, "code");
            outcome.message = textOf(line, "message");
            answer(outcome);
        },
        [answer, answered] {
            if (!*answered) {
                *answered = true;
                answer(std::nullopt);
            }
        });
}

void UpdaterClient::announce(const QString& what, qint64 build)
{
    if (!isAvailable())
        return;
    new Exchange(
        m_path, Json{{"request", what.toStdString()}, {"build", build}}, -1,
        [what, build](const Json& line) {
            if (textOf(line, "event") == u"noted")
                Log::write(
                    kTag, QStringLiteral("told the install helper that build %1 is %2").arg(build).arg(what));
        },
        {});
}
