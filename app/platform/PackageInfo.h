#pragma once

#include <QString>

#include <optional>

// Facts about the installed application package.
class PackageInfo {
public:
    struct Facts {
        QString versionName;
        QString buildNumber;
        QString packageName;
    };

    virtual ~PackageInfo() = default;

    [[nodiscard]] virtual std::optional<Facts> read() const = 0;
};
