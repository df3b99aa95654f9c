#pragma once

#include "screens/FilteredEdit.h"
#include "screens/PinEntryDialog.h"

class SettingsPinStore;

// Replaces the settings PIN after checking the current one. Answers true after a change, false when
// cancelled, nothing when dismissed. A wrong current PIN counts as a wrong PIN at the lock: a panel left
// open must not let anyone find the PIN by trying.
class ChangePinDialog : public PinEntryDialog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString currentPin READ currentPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPin READ newPin NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation NOTIFY fieldsChanged)
    Q_PROPERTY(bool saving READ isSaving NOTIFY savingChanged)
public:
    enum Field { CurrentPin, NewPin, Confirmation };
    Q_ENUM(Field)

    ChangePinDialog(SettingsPinStore& pins, PinAttemptLimit& attempts, QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/ChangePinDialogView.qml"));
    }
    [[nodiscard]] QString title() const override { return QStringLiteral("تغيير رمز PIN للحماية"); }

    [[nodiscard]] QString currentPin() const { return m_texts[CurrentPin]; }
    [[nodiscard]] QString newPin() const { return m_texts[NewPin]; }
    [[nodiscard]] QString confirmation() const { return m_texts[Confirmation]; }
    [[nodiscard]] bool isSaving() const { return m_saving; }

    [[nodiscard]] Q_INVOKABLE static double cardWidth(double screenWidth);

    Q_INVOKABLE FilteredEdit editField(ChangePinDialog::Field field, const QString& text, int cursor);
    // "حفظ الرمز الجديد".
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel() { reject(); }

signals:
    void fieldsChanged();
    void savingChanged();

private:
    void setSaving(bool saving);

    SettingsPinStore& m_pins;
    QString m_texts[3];
    bool m_saving = false;
};
