#include "screens/PinLockDialog.h"

#include "screens/InputFilter.h"
#include "state/PinAttemptLimit.h"
#include "state/SettingsPinStore.h"

#include <algorithm>

PinLockDialog::PinLockDialog(SettingsPinStore& pins, PinAttemptLimit& attempts, QObject* parent)
    : PinEntryDialog(attempts, parent)
    , m_pins(pins)
{
}

double PinLockDialog::cardWidth(double screenWidth)
{
    // A width of 400 gives 340; 320 would give 272 and is raised to 300.
    return std::clamp(screenWidth * 0.85, 300.0, 420.0);
}

FilteredEdit PinLockDialog::editPin(const QString& text, int cursor)
{
    if (isWaiting())
        return {m_pinText, static_cast<int>(m_pinText.size())};
    const FilteredEdit edit = InputFilter::pin().apply(m_pinText, text, cursor);
    setPinText(edit.text);
    return edit;
}

void PinLockDialog::unlock()
{
    if (m_checking || isClosed() || isWaiting())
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
            attempts().recordFailure();
        if (isClosed())
            return;
        if (correct) {
            attempts().recordSuccess();
            accept();
            return;
        }
        setChecking(false);
        setPinText({});
        if (isWaiting())
            return; // the wait's message is already shown
        setErrorMessage(QStringLiteral("رمز PIN غير صحيح، حاول مرة أخرى"));
        emit fieldFocusRequested();
    });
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
