#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (what systemctl stop sends) and SIGINT (Ctrl-C) as a Qt signal on the UI thread, so the
// player can stop in order instead of being killed mid-write. The C handler only writes the signal's
// number into a pipe; everything else happens in the event loop. One instance per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // "SIGTERM", "SIGINT".
    [[nodiscard]] static QString nameOf(int signalNumber);

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
