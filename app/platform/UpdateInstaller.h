#pragma once

#include <QString>
#include <functional>
#include <optional>

// The privileged install helper, seen from the player. The player runs as an ordinary user: it hands
// a checked package to the helper, which checks it again, keeps the build that runs now, installs the
// new one with the system's package tools and rolls it back when it does not come up.
class UpdateInstaller {
public:
    struct Request {
        // The package file; the helper receives it opened, never by its name.
        QString filePath;
        QString sha256;
        qint64 sizeBytes = 0;
        qint64 operationId = 0;
        qint64 releaseId = 0;
        qint64 targetBuild = 0;
    };
    // An answer of the helper: `ok`, or an error code with a message.
    struct Answer {
        bool ok = false;
        QString code;
        QString message;
    };
    // What became of the last install the helper ran.
    struct Outcome {
        qint64 operationId = 0;
        qint64 releaseId = 0;
        qint64 targetBuild = 0;
        // "installing", "probation", "confirmed", "rolling_back", "rolled_back" or "failed"; empty when
        // the helper knows of none; "refused" when it does not answer this account.
        QString result;
        QString code;
        QString message;
    };

    virtual ~UpdateInstaller() = default;

    // Whether a helper is installed on this machine (not when the player runs from its build tree).
    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Hands the package over. `accepted` comes once the helper has taken and checked its own copy (or
    // with the reason it refused), `installed` once the package tools are done; each at most once, on
    // the UI thread. A refusal ends the request without `installed`.
    virtual void install(const Request& request, std::function<void(const Answer&)> accepted,
                         std::function<void(const Answer&)> installed) = 0;
    // Asks what became of the last install (answers nothing when the helper cannot be reached).
    virtual void lastOutcome(std::function<void(std::optional<Outcome>)> answer) = 0;
};
