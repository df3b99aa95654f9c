// velquor-updater: the privileged install helper of the player. Started by systemd for its socket
// (velquor-updater.socket) and at boot, as root; ends by itself when it has nothing to do.

#include "DebianPackageSystem.h"
#include "DebsigReleaseSignature.h"
#include "PeerPolicy.h"
#include "UpdateCoordinator.h"
#include "UpdaterServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Flushed line by line, because stdout is buffered in blocks when it is not a terminal, and
// messages would otherwise show up late.
void say(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("[Updater] ") + line + u'\n'), stdout);
    std::fflush(stdout);
}

// The socket systemd opened for us (socket activation), or -1.
int socketFromSystemd()
{
    bool ok = false;
    const qint64 pid = qEnvironmentVariable("LISTEN_PID").toLongLong(&ok);
    const int count = qEnvironmentVariable("LISTEN_FDS").toInt();
    // These variables can be inherited from a parent process and then describe descriptors that
    // are not ours, so LISTEN_PID must name this process. A missing one fails the number
    // conversion and gives -1.
    if (!ok || pid != qint64(::getpid()) || count < 1)
        return -1;
    // Passed descriptors start at 3, after standard input, output and error. The first one is
    // used, even if LISTEN_FDS is larger.
    return 3;
}

// Without systemd (a chroot, a system without it): our own socket, for the player's group only.
int bindSocket(const QString& path, gid_t group)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // The path needs room for its closing zero byte, which the zeroed struct supplies: with the
    // 108 bytes of sun_path on Linux, 107 are left for the name.
    if (size_t(name.size()) >= sizeof address.sun_path)
        return -1;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    ::unlink(name.constData());
    // Leaves mode 0600 (0777 without 0177) on the new socket file, so the group cannot connect
    // before the owner and mode are set below.
    const mode_t previous = ::umask(0177);
    // bind() fails on a name that already exists, which is why a leftover socket file is removed
    // first.
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    // The steps run in this order and stop at the first failure: the group is set, then the mode
    // opens the socket to it, and clients can connect only after listen().
    if (!bound || ::chown(name.constData(), 0, group) != 0 || ::chmod(name.constData(), 0660) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("velquor-updater"));
    ::umask(077);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Installs checked updates of the Velquor player"));
    parser.addHelpOption();
    const QCommandLineOption socketOption(QStringLiteral("socket"),
                                          QStringLiteral("Listen on this path instead of systemd's socket."),
                                          QStringLiteral("path"));
    const QCommandLineOption stateOption(QStringLiteral("state"), QStringLiteral("State folder."),
                                         QStringLiteral("dir"), QStringLiteral("/var/lib/velquor-updater"));
    const QCommandLineOption groupOption(QStringLiteral("group"),
                                         QStringLiteral("The group whose accounts may ask for updates."),
                                         QStringLiteral("name"), QStringLiteral("velquor-update"));
    const QCommandLineOption readyOption(QStringLiteral("ready-timeout"),
                                         QStringLiteral("Seconds a new build has to become ready."),
                                         QStringLiteral("s"), QStringLiteral("180"));
    const QCommandLineOption stableOption(QStringLiteral("stable"),
                                          QStringLiteral("Seconds a ready build must stay up to be kept."),
                                          QStringLiteral("s"), QStringLiteral("300"));
    const QCommandLineOption idleOption(QStringLiteral("idle-exit"),
                                        QStringLiteral("End after this many idle seconds (0: never)."),
                                        QStringLiteral("s"), QStringLiteral("60"));
    parser.addOptions({socketOption, stateOption, groupOption, readyOption, stableOption, idleOption});
    parser.process(app);

    // Comes after the options are read, so --help also works for an ordinary account.
    if (::geteuid() != 0) {
        say(QStringLiteral("must run as root"));
        return 1;
    }
    const QByteArray groupName = parser.value(groupOption).toLocal8Bit();
    const std::optional<gid_t> group = PeerPolicy::groupNamed(groupName.constData());
    if (!group) {
        say(QStringLiteral("no group %1: nobody may ask for updates").arg(QString::fromLocal8Bit(groupName)));
        return 1;
    }
    // A socket handed over by systemd is taken first; a path is bound only when there is none.
    int listenFd = socketFromSystemd();
    if (listenFd < 0) {
        const QString path = parser.isSet(socketOption) ? parser.value(socketOption)
                                                        : QStringLiteral("/run/velquor-updater.sock");
        listenFd = bindSocket(path, *group);
        if (listenFd < 0) {
            say(QStringLiteral("cannot listen on ") + path);
            return 1;
        }
    }
    const QString stateFolder = parser.value(stateOption);
    // The mode is set on each start and not just on creation, so that a folder which already
    // existed with wider rights is narrowed too.
    QDir().mkpath(stateFolder);
    ::chmod(QFile::encodeName(stateFolder).constData(), 0700);

    // Steady time counted from this start, so setting the system clock does not shift it. The
    // coordinator's lambda holds it by reference, and the server holds the coordinator by
    // reference: keep the order of these locals, since they are destroyed in reverse.
    QElapsedTimer clock;
    clock.start();
    UpdateCoordinator::Settings settings;
    settings.stateFolder = stateFolder;
    settings.packageName = QStringLiteral("velquor");
    // The options are in seconds and the settings in milliseconds: the default 180 becomes 180000.
    // Text that is not a number counts as 0.
    settings.readyTimeoutMs = parser.value(readyOption).toLongLong() * 1000;
    settings.stableMs = parser.value(stableOption).toLongLong() * 1000;
    DebianPackageSystem packages(stateFolder, say);
    DebsigReleaseSignature signature(QStringLiteral(VELQUOR_UPDATE_SIGNING_FINGERPRINT), stateFolder);
    // Without a trusted key the helper still runs on, so it can answer status requests and recover
    // an unfinished update.
    if (const ReleaseSignature::Result ready = signature.readiness();
        ready.verdict == ReleaseSignature::Verdict::Trusted)
        say(QStringLiteral("updates must be signed by the release key ") + ready.detail);
    else
        say(QStringLiteral("every update is refused (NO_TRUSTED_KEY): ") + ready.detail);
    UpdateCoordinator coordinator(
        packages, signature, [&clock] { return clock.elapsed(); }, settings, say);
    UpdaterServer server(listenFd, PeerPolicy(*group), coordinator, say);
    // Logged before recover(), so the line shows the phase as it stood before recovery began.
    say(QStringLiteral("listening; state in %1, phase %2")
            .arg(stateFolder, UpdaterJournal::phaseName(coordinator.journal().phase)));
    // Called before exec(): connections are accepted from the event loop, so clients that are
    // already there wait in the socket's queue meanwhile.
    coordinator.recover();

    const qint64 idleExitMs = parser.value(idleOption).toLongLong() * 1000;
    QElapsedTimer idleSince;
    idleSince.start();
    QTimer ticks;
    ticks.setInterval(1000);
    QObject::connect(&ticks, &QTimer::timeout, &app, [&] {
        coordinator.tick();
        // Work in progress or an open connection starts the idle time anew, so a client waiting
        // for its install result keeps the helper up. With the default of 60, the helper ends at
        // the first tick that finds at least 60000 ms since the last busy one.
        if (!coordinator.isIdle() || server.openConnections() > 0)
            idleSince.restart();
        else if (idleExitMs > 0 && idleSince.elapsed() >= idleExitMs) {
            say(QStringLiteral("nothing to do; ending"));
            QCoreApplication::quit();
        }
    });
    ticks.start();
    return QCoreApplication::exec();
}
