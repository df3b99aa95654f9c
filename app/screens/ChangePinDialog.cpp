#include "screens/ChangePinDialog.h"

#include "screens/InputFilter.h"
#include "state/PinAttemptLimit.h"
#include "state/SettingsPinStore.h"

#include <algorithm>

ChangePinDialog::ChangePinDialog(SettingsPinStore& pins, PinAttemptLimit& attempts, QObject* parent)
    : PinEntryDialog(attempts, parent)
    , m_pins(pins)
{
}

double ChangePinDialog::cardWidth(double screenWidth)
{
    return std::clamp(screenWidth * 0.88, 320.0, 440.0);
}

FilteredEdit ChangePinDialog::editField(Field field, const QString& text, int cursor)
{
    QString& stored = m_texts[std::clamp(static_cast<int>(field), 0, 2)];
    const FilteredEdit edit = InputFilter::pin().apply(stored, text, cursor);
    if (edit.text != stored) {
        stored = edit.text;
        emit fieldsChanged();
    }
    return edit;
}

void ChangePinDialog::save()
{
    if (m_saving || isClosed() || isWaiting())
        return;
    const QString current = m_texts[CurrentPin].trimmed();
    const QString replacement = m_texts[NewPin].trimmed();
    const QString confirmed = m_texts[Confirmation].trimmed();
    if (current.size() != 4 || replacement.size() != 4 || confirmed.size() != 4) {
        setErrorMessage(QStringLiteral("يجب أن يتكون كل حقل من 4 أرقام بالضبط"));
        return;
    }
    if (replacement != confirmed) {
        setErrorMessage(QStringLiteral("الرمز الجديد وتأكيد الرمز غير متطابقين"));
        return;
    }
    setSaving(true);
    setErrorMessage({});
    // The new PIN is well formed by now: a change refused is a wrong current PIN.
    m_pins.changePin(current, replacement, this, [this](bool changed) {
        if (!changed)
            attempts().recordFailure();
        if (isClosed())
            return;
        if (changed) {
            attempts().recordSuccess();
            accept();
            return;
        }
        setSaving(false);
        if (!isWaiting())
            setErrorMessage(QStringLiteral("رمز PIN الحالي غير صحيح"));
    });
}

void ChangePinDialog::setSaving(bool saving)
{
    if (saving == m_saving)
        return;
    m_saving = saving;
    emit savingChanged();
}
