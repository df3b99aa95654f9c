#pragma once

#include <QString>
#include <functional>
#include <optional>

// The system's package tools as the install helper uses them. The real one runs dpkg and apt-get with
// fixed argument vectors (no shell, nothing from a request); tests use a fake.
class PackageSystem {
public:
    struct Fields {
        QString package;
        QString version;
        QString architecture;
    };
    using Done = std::function<void(bool ok, const QString& log)>;

    virtual ~PackageSystem() = default;

    [[nodiscard]] virtual std::optional<Fields> fields(const QString& path) = 0;
    [[nodiscard]] virtual QString architecture() = 0;
    [[nodiscard]] virtual std::optional<int> compareVersions(const QString& a, const QString& b) = 0;
    // The version of the package when it is fully installed; nothing otherwise (absent, half-installed).
    [[nodiscard]] virtual std::optional<QString> installedVersion(const QString& package) = 0;
    // Writes a package file of the installed package (its files as dpkg recorded them, checked against
    // their recorded digests); false when it cannot be made faithfully.
    [[nodiscard]] virtual bool keepInstalled(const QString& package, const QString& outPath) = 0;
    // Installs a package file, resolving its dependencies; `done` comes later, on the event loop.
    virtual void install(const QString& path, bool allowDowngrade, Done done) = 0;
    // Finishes whatever an interrupted dpkg run left unconfigured.
    virtual void repair(Done done) = 0;
};
