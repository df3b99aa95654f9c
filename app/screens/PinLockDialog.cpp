#include "screens/PinLockDialog.h"

#include "screens/InputFilter.h"
#include "state/PinAttemptLimit.h"
#include "state/SettingsPinStore.h"

#include <algorithm>

PinLockDialog::PinLockDialog(SettingsPinStore& pins, PinAttemptLimit& attempts, QObject* parent)
    : Dialog(parent)
    , m_pins(pins)
    , m_attempts(attempts)
{
    connect(&m_attempts, &PinAttemptLimit::remainingChanged, this, &PinLockDialog::followWait);
    followWait();
}

void PinLockDialog::close()
{
    m_closed = true;
}

double PinLockDialog::cardWidth(double screenWidth)
{
    return std::clamp(screenWidth * 0.85, 300.0, 420.0);
}

FilteredEdit PinLockDialog::editPin(const QString& text, int cursor)
{
    if (m_waiting)
        return {m_pinText, static_cast<int>(m_pinText.size())};
    const FilteredEdit edit = InputFilter::pin().apply(m_pinText, text, cursor);
    setPinText(edit.text);
    return edit;
}

void PinLockDialog::unlock()
{
    if (m_checking || m_closed || m_waiting)
        return;
    const QString entered = m_pinText.trimmed();
    if (entered.size() != 4) {
        setErrorMessage(QStringLiteral("يرجى إدخال 4 أرقام كاملة"));
        return;
    }
    setChecking(true);
    setErrorMessage({});
    m_pins.verifyPin(entered, this, [this](bool correct) {
        // A wrong PIN counts even when the dialog was closed while it was checked.
        if (!correct)
            m_attempts.recordFailure();
        if (m_closed)
            return;
        if (correct) {
            m_attempts.recordSuccess();
            accept();
            return;
        }
        setChecking(false);
        setPinText({});
        if (m_waiting)
            return; // the wait's message is already shown
        setErrorMessage(QStringLiteral("رمز PIN غير صحيح، حاول مرة أخرى"));
        emit fieldFocusRequested();
    });
}

void PinLockDialog::followWait()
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
        emit fieldFocusRequested();
}

void PinLockDialog::setPinText(const QString& text)
{
    if (text == m_pinText)
        return;
    m_pinText = text;
    emit pinTextChanged();
}

void PinLockDialog::setChecking(bool checking)
{
    if (checking == m_checking)
        return;
    m_checking = checking;
    emit checkingChanged();
}

void PinLockDialog::setErrorMessage(const QString& message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}
