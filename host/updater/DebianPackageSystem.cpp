/*
 * Answers questions about Debian packages and installs them by running the dpkg tools and apt-get
 * as child processes. Queries go through run, which blocks until the tool ends or its time is up.
 * install and repair go through runAsync, which returns at once, needs a running event loop and
 * reports through the Done callback. keepInstalled builds a package file again from what is
 * installed, in a staging tree under the work folder, and install can put such a file back when a
 * downgrade is allowed.
 */
#include "DebianPackageSystem.h"

#include "DebianControlFields.h"
#include "DebianVersionOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kDpkg = QStringLiteral("/usr/bin/dpkg");
const QString kDpkgDeb = QStringLiteral("/usr/bin/dpkg-deb");
const QString kDpkgQuery = QStringLiteral("/usr/bin/dpkg-query");
const QString kAptGet = QStringLiteral("/usr/bin/apt-get");
// A package tool may take as long as a slow mirror needs for the dependencies.
constexpr int kInstallTimeoutMs = 30 * 60 * 1000;

QProcessEnvironment fixedEnvironment()
{
    // Starts empty, so nothing of the helper's own environment reaches the tools. LC_ALL=C keeps
    // their output untranslated for the parsing below, and the noninteractive frontend keeps
    // debconf from waiting for an answer.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/sbin:/usr/bin:/sbin:/bin"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/root"));
    environment.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return environment;
}

// The first character must be a letter or digit, so a name cannot read as an option, and the
// pattern needs at least two characters: "libc6" passes, "-x" and "a" do not.
bool isPackageName(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[a-z0-9][a-z0-9.+-]+$)"));
    return pattern.match(text).hasMatch();
}

// Looks at the text alone, not at the file system: "/spool/a.deb" passes, "spool/a.deb" and
// "/spool/../etc/a.deb" do not.
bool isOwnPath(const QString& path)
{
    return path.startsWith(u'/') && !path.contains(QStringLiteral("/../"));
}

// Copies one file, directory or link of an installed package into the staging tree.
bool stage(const QString& source, const QString& stagingRoot)
{
    const QFileInfo info(source);
    const QString target = stagingRoot + source;
    // Links come first because isDir and isFile follow them: a link to a folder would otherwise be
    // staged as a folder.
    if (info.isSymLink()) {
        QDir().mkpath(QFileInfo(target).path());
        // The link as written (relative or not), not where it leads.
        char destination[4096];
        // readlink writes no terminating zero, so one byte of the buffer is held back for it.
        const ssize_t n =
            ::readlink(QFile::encodeName(source).constData(), destination, sizeof destination - 1);
        if (n <= 0)
            return false;
        destination[n] = '\0';
        // symlink fails when the name already exists, as QFile::copy does further down.
        QFile::remove(target);
        return ::symlink(destination, QFile::encodeName(target).constData()) == 0;
    }
    if (info.isDir()) {
        // The folder's own mode, not the helper's umask (which makes everything owner-only).
        struct stat status {};
        return QDir().mkpath(target) && ::stat(QFile::encodeName(source).constData(), &status) == 0 &&
               ::chmod(QFile::encodeName(target).constData(), status.st_mode & 07777) == 0;
    }
    // A device, a socket or a path that is gone ends here, and with it the whole keepInstalled
    // call.
    if (!info.isFile())
        return false;
    QDir().mkpath(QFileInfo(target).path());
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return false;
    return QFile::setPermissions(target, info.permissions());
}

} // namespace

DebianPackageSystem::DebianPackageSystem(QString workFolder, LineLog lineLog)
    : m_workFolder(std::move(workFolder))
    , m_lineLog(std::move(lineLog))
{
}

// An exit code of -1 stands for a program that did not start, ran out of time or crashed. Callers
// that test for 0 therefore need no separate check for these cases.
DebianPackageSystem::Result DebianPackageSystem::run(const QString& program, const QStringList& arguments,
                                                     int timeoutMs)
{
    QProcess process;
    process.setProcessEnvironment(fixedEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(QStringLiteral("/"));
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(10000))
        return {};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Waits for the killed process to be reaped, so that the output up to then can still be
        // returned.
        process.waitForFinished(5000);
        return {-1, process.readAll()};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAll()};
}

// The process and its log live on the heap because they outlast this call. Whichever handler ends
// the run, finished or a failed start, frees both and calls `done` once. The output handler uses
// m_lineLog through `this`, so this object must outlive the tool.
void DebianPackageSystem::runAsync(const QString& program, const QStringList& arguments, Done done)
{
    auto* process = new QProcess();
    process->setProcessEnvironment(fixedEnvironment());
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setWorkingDirectory(QStringLiteral("/"));
    auto* log = new QByteArray();
    QObject::connect(process, &QProcess::readyRead, process, [this, process, log] {
        // Takes whole lines only. An unfinished last line stays in the process's buffer until the
        // finished handler adds it to the log, so m_lineLog does not hear it.
        while (process->canReadLine()) {
            const QByteArray line = process->readLine();
            log->append(line);
            if (m_lineLog)
                m_lineLog(QStringLiteral("  ") + QString::fromLocal8Bit(line).trimmed());
        }
    });
    QObject::connect(process, &QProcess::finished, process,
                     [process, log, done](int code, QProcess::ExitStatus status) {
                         log->append(process->readAll());
                         const bool ok = status == QProcess::NormalExit && code == 0;
                         const QString text = QString::fromLocal8Bit(*log);
                         delete log;
                         // The process is still emitting its signal here, so it may only be
                         // deleted later, from the event loop.
                         process->deleteLater();
                         done(ok, text);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, log, done](QProcess::ProcessError error) {
                         // After a crash Qt emits finished as well, which would free the log a
                         // second time. Only a failed start has no finished signal to follow.
                         if (error != QProcess::FailedToStart)
                             return;
                         delete log;
                         process->deleteLater();
                         done(false, QStringLiteral("could not start the package tool"));
                     });
    process->start(program, arguments, QIODevice::ReadOnly);
}

std::optional<PackageSystem::Fields> DebianPackageSystem::fields(const QString& path)
{
    if (!isOwnPath(path))
        return std::nullopt;
    const Result result = run(kDpkgDeb, DebianControlFields::dpkgDebArguments(path));
    if (result.exitCode != 0)
        return std::nullopt;
    const std::optional<DebianControlFields> read = DebianControlFields::fromDpkgDebOutput(result.output);
    if (!read)
        return std::nullopt;
    return Fields{read->package, read->version, read->architecture};
}

QString DebianPackageSystem::architecture()
{
    const Result result = run(kDpkg, {QStringLiteral("--print-architecture")});
    return result.exitCode == 0 ? QString::fromLatin1(result.output.trimmed()) : QString();
}

std::optional<int> DebianPackageSystem::compareVersions(const QString& a, const QString& b)
{
    // DebianVersionOrder puts its questions as dpkg arguments, and exit status 0 is taken as yes.
    return DebianVersionOrder::compare(
        a, b, [](const QStringList& arguments) { return run(kDpkg, arguments).exitCode == 0; });
}

std::optional<QString> DebianPackageSystem::installedVersion(const QString& package)
{
    if (!isPackageName(package))
        return std::nullopt;
    // The doubled backslash hands dpkg-query a literal \n, which it turns into a line break
    // itself: the status comes on the first line, the version on the second.
    const Result result =
        run(kDpkgQuery, {QStringLiteral("--show"), QStringLiteral("--showformat=${Status}\\n${Version}\\n"),
                         QStringLiteral("--"), package});
    const QList<QByteArray> lines = result.output.split('\n');
    // Exit status 0 is not enough: a removed package whose configuration files remain is still
    // known to dpkg, with the status "deinstall ok config-files".
    if (result.exitCode != 0 || lines.size() < 2 || lines[0].trimmed() != "install ok installed")
        return std::nullopt;
    return QString::fromUtf8(lines[1].trimmed());
}

bool DebianPackageSystem::keepInstalled(const QString& package, const QString& outPath)
{
    if (!isPackageName(package) || !isOwnPath(outPath))
        return false;
    // A kept build must be the build as it was shipped: a changed file would be kept changed.
    const Result verify = run(kDpkg, {QStringLiteral("--verify"), QStringLiteral("--"), package});
    // dpkg --verify prints a line for each file that differs, so any output at all refuses the
    // package, whatever the exit status.
    if (verify.exitCode != 0 || !verify.output.trimmed().isEmpty())
        return false;
    const Result status = run(kDpkgQuery, {QStringLiteral("--status"), QStringLiteral("--"), package});
    const Result files = run(kDpkgQuery, {QStringLiteral("--listfiles"), QStringLiteral("--"), package});
    if (status.exitCode != 0 || files.exitCode != 0)
        return false;

    const QString staging = m_workFolder + QStringLiteral("/keep-root");
    // Files left from an interrupted earlier run would otherwise be packed into the new package.
    QDir(staging).removeRecursively();
    // The modes are set by hand because dpkg-deb refuses a DEBIAN folder that is closed to others,
    // as the helper's umask would leave it.
    if (!QDir().mkpath(staging + QStringLiteral("/DEBIAN")) ||
        ::chmod(QFile::encodeName(staging).constData(), 0755) != 0 ||
        ::chmod(QFile::encodeName(staging + QStringLiteral("/DEBIAN")).constData(), 0755) != 0)
        return false;
    for (const QByteArray& line : files.output.split('\n')) {
        const QString path = QString::fromUtf8(line.trimmed());
        if (!path.startsWith(u'/') || path == u"/." || path == u"/")
            continue; // "diverted by" and the like
        if (!stage(path, staging))
            return false;
    }
    // The status record less what only the database knows (its state, the conffiles' digests).
    QByteArray control;
    bool skipping = false;
    for (const QByteArray& line : status.output.split('\n')) {
        // A field's continuation lines start with a space and share its fate. "Conffiles:" sets
        // skipping, the indented file lines below it are dropped, and the next field name, such as
        // "Description:", clears it again.
        if (line.startsWith(' ') && skipping)
            continue;
        skipping =
            line.startsWith("Status:") || line.startsWith("Config-Version:") || line.startsWith("Conffiles:");
        if (!skipping)
            control += line + '\n';
    }
    QFile controlFile(staging + QStringLiteral("/DEBIAN/control"));
    // Trimmed because splitting the output leaves empty lines at the end, while the control file
    // has to end in a line break.
    if (!controlFile.open(QIODevice::WriteOnly) || controlFile.write(control.trimmed() + '\n') < 0)
        return false;
    controlFile.close();
    ::chmod(QFile::encodeName(controlFile.fileName()).constData(), 0644);
    const Result infoFolder =
        run(kDpkgQuery, {QStringLiteral("--control-path"), QStringLiteral("--"), package});
    for (const QByteArray& line : infoFolder.output.split('\n')) {
        const QString path = QString::fromUtf8(line.trimmed());
        if (path.isEmpty())
            continue;
        // dpkg keeps these files under the package's name, so the part after the last dot is the
        // name inside DEBIAN: "velquor.postinst" becomes "postinst".
        const QString name = path.section(u'.', -1);
        // The file list is dpkg's own record and no control file of a package.
        if (name == u"list")
            continue;
        const QString target = staging + QStringLiteral("/DEBIAN/") + name;
        if (!QFile::copy(path, target))
            return false;
        // dpkg-deb refuses maintainer scripts that are not executable.
        const bool script =
            name == u"postinst" || name == u"prerm" || name == u"postrm" || name == u"preinst";
        ::chmod(QFile::encodeName(target).constData(), script ? 0755 : 0644);
    }
    // With the old file gone, the isFile test at the end can only be met by a package built in
    // this run.
    QFile::remove(outPath);
    // Staged files belong to whoever runs the helper; --root-owner-group records root as owner and
    // group in the package instead.
    const Result built = run(kDpkgDeb,
                             {QStringLiteral("--root-owner-group"), QStringLiteral("--build"),
                              QStringLiteral("--"), staging, outPath},
                             10 * 60 * 1000);
    QDir(staging).removeRecursively();
    return built.exitCode == 0 && QFileInfo(outPath).isFile();
}

void DebianPackageSystem::install(const QString& path, bool allowDowngrade, Done done)
{
    if (!isOwnPath(path)) {
        done(false, QStringLiteral("not a spool path"));
        return;
    }
    // For a changed configuration file, confdef takes dpkg's default action and confold keeps the
    // installed file where there is no default, so dpkg does not stop to ask.
    QStringList arguments{QStringLiteral("install"),
                          QStringLiteral("--yes"),
                          QStringLiteral("--no-install-recommends"),
                          QStringLiteral("-o"),
                          QStringLiteral("Dpkg::Options::=--force-confdef"),
                          QStringLiteral("-o"),
                          QStringLiteral("Dpkg::Options::=--force-confold")};
    if (allowDowngrade) {
        // Going back: the kept build may carry the version dpkg already records for a half-unpacked
        // package, which apt-get would otherwise call installed and leave broken.
        arguments << QStringLiteral("--allow-downgrades") << QStringLiteral("--reinstall");
    }
    // The leading slash, which isOwnPath has checked, makes apt-get take the argument as a local
    // file and not as a package name.
    arguments << QStringLiteral("--") << path;
    if (!allowDowngrade) {
        runAsync(kAptGet, arguments, std::move(done));
        return;
    }
    // The kept build ran here before, so its dependencies are there: dpkg alone can put it back when
    // apt-get cannot (an index it cannot read, a broken dependency elsewhere).
    runAsync(kAptGet, arguments, [this, path, done = std::move(done)](bool ok, const QString& log) {
        if (ok) {
            done(ok, log);
            return;
        }
        // From here dpkg's result alone decides, but the caller gets both logs, so the reason
        // apt-get failed is not lost.
        runAsync(kDpkg, {QStringLiteral("--install"), QStringLiteral("--"), path},
                 [log, done](bool dpkgOk, const QString& dpkgLog) { done(dpkgOk, log + dpkgLog); });
    });
}

// Finishes packages that were unpacked but not yet configured, as an interrupted install leaves
// them. It covers all such packages on the machine, not one by name.
void DebianPackageSystem::repair(Done done)
{
    runAsync(kDpkg, {QStringLiteral("--configure"), QStringLiteral("--pending")}, std::move(done));
}
