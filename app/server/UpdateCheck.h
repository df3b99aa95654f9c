#pragma once

#include "server/UpdateInfo.h"

#include <QObject>
#include <QString>
#include <optional>

// One update check as a small job: it ends once with `finished` (always from the event loop), then
// deletes itself. Whoever started it from a screen shows what it says there, if that screen is still
// shown: the update dialog for an offer, otherwise the message, if any.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Available,      // a newer build is offered: release() holds it
        UpToDate,       // nothing newer: release() holds the answer
        Failed,         // the request failed or the answer was unreadable
        NoResult,       // the server answered without a body (or not 200): nothing to say
        AlreadyRunning, // another check was under way: release() is the one on record
    };

    explicit UpdateCheck(QObject* parent = nullptr);

    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] Outcome outcome() const { return m_outcome; }
    [[nodiscard]] const std::optional<UpdateInfo>& release() const { return m_release; }
    // For a check the operator started: the floating message to show, and whether it reports a failure.
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] bool messageIsError() const { return m_messageIsError; }

    // Ends the job on the next turn of the event loop (nothing happens once it has ended).
    void finishLater(Outcome outcome, std::optional<UpdateInfo> release, QString message = {},
                     bool messageIsError = false);

signals:
    void finished();

private:
    Outcome m_outcome = Outcome::NoResult;
    std::optional<UpdateInfo> m_release;
    QString m_message;
    bool m_messageIsError = false;
    bool m_ending = false;
    bool m_finished = false;
};
