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

        // The version as the player reports it everywhere: name, '+', build number.
        [[nodiscard]] QString versionText() const { return versionName + u'+' + buildNumber; }
    };

    virtual ~PackageInfo() = default;

    [[nodiscard]] virtual std::optional<Facts> read() const = 0;
};
