#include "FakePackageSystem.h"
#include "FakeReleaseSignature.h"
#include "UpdateCoordinator.h"
#include "UpdaterServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using Json = nlohmann::json;

namespace {

// A group this test's account is not in.
gid_t foreignGroup()
{
    std::vector<gid_t> mine(size_t(::getgroups(0, nullptr)));
    ::getgroups(int(mine.size()), mine.data());
    for (gid_t candidate = 60000; candidate > 1000; --candidate) {
        if (candidate != ::getgid() && std::find(mine.begin(), mine.end(), candidate) == mine.end())
            return candidate;
    }
    return 65534;
}

// The helper's socket in a temporary folder, served by a real UpdaterServer over a fake package tool.
struct Served {
    QTemporaryDir folder;
    FakePackageSystem packages;
    FakeReleaseSignature signature;
    UpdateCoordinator::Settings settings;
    std::unique_ptr<UpdateCoordinator> coordinator;
    std::unique_ptr<UpdaterServer> server;
    QString socketPath;
    QStringList log;

    explicit Served(gid_t allowed)
    {
        settings.stateFolder = folder.filePath(QStringLiteral("state"));
        settings.packageName = QStringLiteral("velquor");
        coordinator = std::make_unique<UpdateCoordinator>(
            packages, signature, [] { return qint64(0); }, settings,
            [this](const QString& line) { log << line; });
        packages.packages.insert(
            coordinator->candidatePath(),
            {QStringLiteral("velquor"), QStringLiteral("1.0.0-6"), QStringLiteral("amd64")});
        signature.verdicts.insert(coordinator->candidatePath(), ReleaseSignature::Verdict::Trusted);
        socketPath = folder.filePath(QStringLiteral("updater.sock"));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 4) != 0)
            qFatal("cannot listen");
        server = std::make_unique<UpdaterServer>(fd, PeerPolicy(allowed), *coordinator,
                                                 [this](const QString& line) { log << line; });
    }

    // Sends one line (with a file when given) and collects the answers until the helper closes.
    QList<Json> ask(const QByteArray& line, int passedFd = -1)
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(socketPath);
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return {};
        QByteArray data = line + '\n';
        iovec io{data.data(), size_t(data.size())};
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
        ::sendmsg(fd, &message, MSG_NOSIGNAL);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        QByteArray received;
        bool closed = false;
        (void)QTest::qWaitFor(
            [&] {
                char buffer[1024];
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n > 0)
                    received.append(buffer, n);
                closed = n == 0;
                return closed;
            },
            5000);
        ::close(fd);
        QList<Json> answers;
        for (const QByteArray& part : received.split('\n')) {
            if (!part.isEmpty())
                answers << Json::parse(part.toStdString(), nullptr, false);
        }
        return answers;
    }
};

QByteArray installLine(const QByteArray& bytes, const char* extraKey = nullptr,
                       const char* extraValue = nullptr)
{
    Json line = {
        {"request", "install"},
        {"operation_id", 7},
        {"target_build", 6},
        {"size", bytes.size()},
        {"sha256", QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString()}};
    if (extraKey)
        line[extraKey] = extraValue;
    return QByteArray::fromStdString(line.dump());
}

int openedFile(const QTemporaryDir& folder, const QByteArray& bytes)
{
    const QString path = folder.filePath(QStringLiteral("handed.deb"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    return ::open(QFile::encodeName(path).constData(), O_RDONLY);
}

} // namespace

class TestUpdaterServer : public QObject {
    Q_OBJECT

private slots:
    void installsForTheGroupsAccount()
    {
        Served served(::getgid());
        const QByteArray bytes(3000, 'd');
        const int fd = openedFile(served.folder, bytes);
        const QList<Json> answers = served.ask(installLine(bytes), fd);
        ::close(fd);
        QCOMPARE(answers.size(), 2);
        QCOMPARE(answers[0].value("event", ""), "accepted");
        QCOMPARE(answers[1].value("event", ""), "installed");
        QCOMPARE(served.packages.installs.size(), 1);
        const QList<Json> status = served.ask(QByteArray::fromStdString(Json{{"request", "status"}}.dump()));
        QCOMPARE(status.value(0).value("result", ""), "probation");
        QCOMPARE(status.value(0).value("target_build", 0), 6);
    }

    // Refused before anything is read or installed.
    void refuses_data()
    {
        QTest::addColumn<bool>("foreignAccount");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("passFile");
        QTest::addColumn<QByteArray>("signature");
        QTest::addColumn<QString>("code");
        QTest::newRow("an account outside the player's group")
            << true << QByteArray() << true << QByteArray() << QStringLiteral("PEER_NOT_ALLOWED");
        QTest::newRow("a request naming a file outside the spool")
            << false << QByteArray("/home/display/evil.deb") << true << QByteArray()
            << QStringLiteral("BAD_REQUEST");
        QTest::newRow("a request naming a file in the spool")
            << false << QByteArray("/var/lib/velquor-updater/spool/candidate.deb") << false << QByteArray()
            << QStringLiteral("BAD_REQUEST");
        QTest::newRow("an install without its file")
            << false << QByteArray() << false << QByteArray() << QStringLiteral("BAD_REQUEST");
        QTest::newRow("an unsigned package")
            << false << QByteArray() << true << QByteArray("unsigned") << QStringLiteral("SIGNATURE_MISSING");
        QTest::newRow("a helper built without a release key")
            << false << QByteArray() << true << QByteArray("nokey") << QStringLiteral("NO_TRUSTED_KEY");
    }
    void refuses()
    {
        QFETCH(bool, foreignAccount);
        QFETCH(QByteArray, path);
        QFETCH(bool, passFile);
        QFETCH(QByteArray, signature);
        QFETCH(QString, code);
        Served served(foreignAccount ? foreignGroup() : ::getgid());
        if (signature == "unsigned")
            served.signature.verdicts.clear();
        else if (signature == "nokey")
            served.signature.keyTrusted = false;
        const QByteArray bytes(3000, 'd');
        const int fd = passFile ? openedFile(served.folder, bytes) : -1;
        const QList<Json> answers = served.ask(
            path.isEmpty() ? installLine(bytes) : installLine(bytes, "path", path.constData()), fd);
        if (fd >= 0)
            ::close(fd);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers[0].value("event", ""), "refused");
        QCOMPARE(QString::fromStdString(answers[0].value("code", "")), code);
        QVERIFY(!answers[0].value("message", std::string()).empty());
        QVERIFY(served.packages.installs.isEmpty());
        QVERIFY(!QFile::exists(served.coordinator->candidatePath()));
    }
};

QTEST_GUILESS_MAIN(TestUpdaterServer)
#include "tst_updater_server.moc"
