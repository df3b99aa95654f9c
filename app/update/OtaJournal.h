#pragma once

#include <QList>
#include <QString>
#include <optional>

// What the player remembers of its updates across restarts, in its spool folder: the operation under
// way (so that a repeated command, or the same release after a restart, goes on with the file it has
// instead of starting again) and the operations that have ended (never started again).
class OtaJournal {
public:
    struct Operation {
        qint64 operationId = 0;
        qint64 releaseId = 0;
        qint64 targetCode = 0;
        QString sha256;
        // "downloading" or "installing"
        QString phase;
    };
    struct Ended {
        qint64 operationId = 0;
        qint64 targetCode = 0;
        QString result;
    };
    // The ended operations remembered; a server repeats only its newest ones.
    static constexpr int kEndedKept = 32;

    explicit OtaJournal(QString folder);

    [[nodiscard]] const QString& folder() const { return m_folder; }
    // The package file of the operation under way.
    [[nodiscard]] QString packagePath() const;

    [[nodiscard]] std::optional<Operation> current() const;
    void setCurrent(const Operation& operation) const;
    void clearCurrent() const;
    void markEnded(qint64 operationId, qint64 targetCode, const QString& result) const;
    // Ended with this operation id (when above 0) or this target build.
    [[nodiscard]] bool hasEnded(qint64 operationId, qint64 targetCode) const;

private:
    struct Contents {
        std::optional<Operation> current;
        QList<Ended> ended;
    };
    [[nodiscard]] Contents load() const;
    void save(const Contents& contents) const;
    [[nodiscard]] QString filePath() const;

    QString m_folder;
};
