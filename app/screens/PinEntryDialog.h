#pragma once

#include "ui/Dialog.h"

#include <QString>

class PinAttemptLimit;

// A dialog that takes the settings PIN, so answers to the wrong-PIN wait: while a wait runs it says how
// long it has left (refreshed each second) and `waiting` holds; when the wait is over the message goes.
// Also the error line both PIN dialogs show, and whether the dialog was closed while a check ran.
class PinEntryDialog : public Dialog {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorMessageChanged)
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
public:
    void close() override { m_closed = true; }

    [[nodiscard]] QString errorMessage() const { return m_errorMessage; }
    [[nodiscard]] bool hasError() const { return !m_errorMessage.isEmpty(); }
    [[nodiscard]] bool isWaiting() const { return m_waiting; }

signals:
    void errorMessageChanged();
    void waitingChanged();

protected:
    PinEntryDialog(PinAttemptLimit& attempts, QObject* parent);

    [[nodiscard]] PinAttemptLimit& attempts() const { return m_attempts; }
    [[nodiscard]] bool isClosed() const { return m_closed; }
    void setErrorMessage(const QString& message);
    // The wait has just ended.
    virtual void waitEnded() {}

private:
    void followWait();

    PinAttemptLimit& m_attempts;
    QString m_errorMessage;
    bool m_waiting = false;
    bool m_closed = false;
};
