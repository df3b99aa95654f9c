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
        // The system package that installed the player ("velquor"); empty when none did.
        QString systemPackageName;

        // The version as the player reports it everywhere: name, '+', build number.
        [[nodiscard]] QString versionText() const { return versionName + u'+' + buildNumber; }
        // The version as the system package spells it: name, '-', build number ("1.0.0-5").
        [[nodiscard]] QString systemVersion() const { return versionName + u'-' + buildNumber; }
    };

    virtual ~PackageInfo() = default;

    [[nodiscard]] virtual std::optional<Facts> read() const = 0;
};
