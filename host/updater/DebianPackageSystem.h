#pragma once

#include "PackageSystem.h"

#include <QStringList>

// dpkg, dpkg-deb, dpkg-query and apt-get, each started directly (execve, no shell) with a fixed
// argument vector and a small fixed environment. File paths passed to them are the helper's own,
// absolute, and always after "--".
class DebianPackageSystem : public PackageSystem {
public:
    using LineLog = std::function<void(const QString&)>;

    // `workFolder`: where a kept package is put together. `lineLog` hears the package tools' output
    // line by line while an install runs.
    DebianPackageSystem(QString workFolder, LineLog lineLog = {});

    std::optional<Fields> fields(const QString& path) override;
    QString architecture() override;
    std::optional<int> compareVersions(const QString& a, const QString& b) override;
    std::optional<QString> installedVersion(const QString& package) override;
    bool keepInstalled(const QString& package, const QString& outPath) override;
    void install(const QString& path, bool allowDowngrade, Done done) override;
    void repair(Done done) override;

    struct Result {
        int exitCode = -1;
        QByteArray output;
    };
    // Runs a program to its end (at most `timeoutMs`), standard output and error together.
    static Result run(const QString& program, const QStringList& arguments, int timeoutMs = 60000);

private:
    void runAsync(const QString& program, const QStringList& arguments, Done done);

    QString m_workFolder;
    LineLog m_lineLog;
};
