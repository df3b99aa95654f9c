/*
 * Answers package questions by running dpkg-deb or dpkg and waiting for it on the calling thread.
 * run() reduces each start to an exit code and the standard output, and the methods use that
 * output only when the code is 0.
 */
#include "adapters/DpkgPackageTool.h"

#include "DebianControlFields.h"
#include "DebianVersionOrder.h"

#include <QProcess>

namespace {

struct Result {
    // -1 stands for a program that did not start, ran out of time or crashed, so callers need only
    // compare with 0.
    int exitCode = -1;
    QByteArray output;
};

Result run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(5000))
        return {};
    if (!process.waitForFinished(15000)) {
        // The second wait lets the killed process end before the QProcess is destroyed. At worst a
        // call blocks for about 22 seconds (5 + 15 + 2).
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput()};
}

} // namespace

std::optional<PackageTool::Fields> DpkgPackageTool::readFields(const QString& path) const
{
    if (!path.startsWith(u'/'))
        return std::nullopt;
    const Result result = run(QStringLiteral("dpkg-deb"), DebianControlFields::dpkgDebArguments(path));
    if (result.exitCode != 0)
        return std::nullopt;
    const std::optional<DebianControlFields> read = DebianControlFields::fromDpkgDebOutput(result.output);
    if (!read)
        return std::nullopt;
    return Fields{read->package, read->version, read->architecture};
}

QString DpkgPackageTool::machineArchitecture() const
{
    // Kept after the first success; a failure leaves it empty, so the next call asks dpkg again.
    if (m_architecture.isEmpty()) {
        const Result result = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        if (result.exitCode == 0)
            m_architecture = QString::fromLatin1(result.output.trimmed());
    }
    return m_architecture;
}

std::optional<int> DpkgPackageTool::compareVersions(const QString& a, const QString& b) const
{
    return DebianVersionOrder::compare(a, b, [](const QStringList& arguments) {
        return run(QStringLiteral("dpkg"), arguments).exitCode == 0;
    });
}
