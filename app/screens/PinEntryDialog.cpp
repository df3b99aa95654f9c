#include "screens/PinEntryDialog.h"

#include "state/PinAttemptLimit.h"

PinEntryDialog::PinEntryDialog(PinAttemptLimit& attempts, QObject* parent)
    : Dialog(parent)
    , m_attempts(attempts)
{
    connect(&m_attempts, &PinAttemptLimit::remainingChanged, this, &PinEntryDialog::followWait);
    followWait();
}

void PinEntryDialog::setErrorMessage(const QString& message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void PinEntryDialog::followWait()
{
    if (m_closed)
        return;
    const bool waiting = m_attempts.isWaiting();
    if (waiting)
        setErrorMessage(m_attempts.waitMessage());
    else if (m_waiting)
        setErrorMessage({});
    if (waiting == m_waiting)
        return;
    m_waiting = waiting;
    emit waitingChanged();
    if (!waiting)
        waitEnded();
}
