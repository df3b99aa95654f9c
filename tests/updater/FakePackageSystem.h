/*
 * Stands in for the package tools in memory: no file is read and no process is started. A test
 * fills `packages`, and install() parks its callback until finishInstall() settles the outcome, at
 * once or when the test calls it. The public fields are both the controls a test sets beforehand
 * and the record it checks afterwards.
 */
#pragma once

#include "PackageSystem.h"

#include <QHash>
#include <QList>
#include <QStringList>

// dpkg and apt-get as the helper's tests see them: package files described by path, one installed
// version, and installs that succeed, fail, or hang until the test finishes them.
class FakePackageSystem : public PackageSystem {
public:
    struct Install {
        QString path;
        bool allowDowngrade = false;
    };

    std::optional<Fields> fields(const QString& path) override
    {
        return packages.contains(path) ? std::optional(packages.value(path)) : std::nullopt;
    }
    QString architecture() override { return arch; }
    // Compares only the number after the last hyphen, so 1.0.0-6 against 1.0.0-5 gives 1 and the
    // part before the hyphen has no say.
    std::optional<int> compareVersions(const QString& a, const QString& b) override
    {
        const auto build = [](const QString& v) { return v.section(u'-', -1).toLongLong(); };
        if (a.isEmpty() || b.isEmpty())
            return std::nullopt;
        return build(a) == build(b) ? 0 : (build(a) < build(b) ? -1 : 1);
    }
    std::optional<QString> installedVersion(const QString&) override { return installed; }
    bool keepInstalled(const QString&, const QString& outPath) override
    {
        // Counted before the refusal, so a test can tell whether keeping was tried at all.
        ++keepCount;
        if (!canKeep || !installed)
            return false;
        packages.insert(outPath, {QStringLiteral("velquor"), *installed, arch});
        keptFiles << outPath;
        return true;
    }
    void install(const QString& path, bool allowDowngrade, Done done) override
    {
        installs.append({path, allowDowngrade});
        m_done = std::move(done);
        m_path = path;
        if (!holdInstalls)
            finishInstall();
    }
    void repair(Done done) override
    {
        ++repairs;
        done(repairSucceeds, QString());
    }

    // Ends the install under way: as the tools would, or failing (leaving `leftVersion` installed).
    void finishInstall(bool ok = true, std::optional<QString> leftVersion = std::nullopt)
    {
        // Emptied before the callback runs: the callback may start another install, whose own
        // callback must not be overwritten, and a second call finds nothing to end.
        auto done = std::exchange(m_done, nullptr);
        if (!done)
            return;
        const bool succeeds = ok && !failNextInstalls;
        // An empty `leftVersion` means nothing is installed any more; nullopt leaves `installed`
        // as it was.
        if (succeeds)
            installed = packages.value(m_path).version;
        else if (leftVersion)
            installed = leftVersion->isEmpty() ? std::nullopt : leftVersion;
        if (failNextInstalls > 0)
            --failNextInstalls;
        done(succeeds, succeeds ? QString() : QStringLiteral("E: dpkg was interrupted"));
    }

    QHash<QString, Fields> packages;
    QString arch = QStringLiteral("amd64");
    std::optional<QString> installed = QStringLiteral("1.0.0-5");
    bool canKeep = true;
    bool holdInstalls = false;
    int failNextInstalls = 0;
    bool repairSucceeds = true;
    QList<Install> installs;
    QStringList keptFiles;
    int keepCount = 0;
    int repairs = 0;

private:
    Done m_done;
    QString m_path;
};
