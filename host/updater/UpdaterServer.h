#pragma once

#include "PeerPolicy.h"

#include <QObject>
#include <functional>

class UpdateCoordinator;
class QSocketNotifier;
class UpdaterConnection;

// The install helper's local socket: one JSON line per request and per answer. A connection from an
// account outside the player's group is answered "refused" and closed before its request is read. An
// install request brings its package as a file descriptor (SCM_RIGHTS) beside the line.
class UpdaterServer : public QObject {
    Q_OBJECT
public:
    using Log = std::function<void(const QString&)>;

    UpdaterServer(int listenFd, PeerPolicy policy, UpdateCoordinator& coordinator, Log log,
                  QObject* parent = nullptr);
    ~UpdaterServer() override;

    [[nodiscard]] int openConnections() const { return m_open; }

private:
    friend class UpdaterConnection;
    void accept();

    int m_listenFd;
    PeerPolicy m_policy;
    UpdateCoordinator& m_coordinator;
    Log m_log;
    QSocketNotifier* m_notifier;
    int m_open = 0;
};
