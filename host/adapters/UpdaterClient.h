#pragma once

#include "platform/UpdateInstaller.h"

#include <QObject>
#include <QString>

// The player's side of the install helper's local socket: one JSON line each way, the package passed as
// an open file descriptor beside the install request. The helper tells from the kernel who is asking.
class UpdaterClient : public QObject, public UpdateInstaller {
    Q_OBJECT
public:
    static inline const QString kDefaultSocket = QStringLiteral("/run/velquor-updater.sock");

    explicit UpdaterClient(QString socketPath = kDefaultSocket, QObject* parent = nullptr);

    [[nodiscard]] bool isAvailable() const override;
    void install(const Request& request, std::function<void(const Answer&)> accepted,
                 std::function<void(const Answer&)> installed) override;
    void lastOutcome(std::function<void(std::optional<Outcome>)> answer) override;

    // Tells the helper that this build has started ("started") or is ready ("ready"), for the
    // probation of a newly installed build. Nothing waits for the answer.
    void announce(const QString& what, qint64 build);

private:
    QString m_path;
};
