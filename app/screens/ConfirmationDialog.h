#pragma once

#include "ui/Dialog.h"

#include <QString>

// Asks the operator to confirm a step that cannot be undone: true for the confirm button, false for
// cancel, nothing for a tap outside.
class ConfirmationDialog : public Dialog {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the application")
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
public:
    struct Texts {
        QString title;
        QString text;
        QString cancelLabel;
        QString confirmLabel;
    };

    explicit ConfirmationDialog(Texts texts, QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("screens/ConfirmationDialogView.qml"));
    }

    [[nodiscard]] QString title() const override { return m_texts.title; }
    [[nodiscard]] QString text() const { return m_texts.text; }
    [[nodiscard]] QString cancelLabel() const { return m_texts.cancelLabel; }
    [[nodiscard]] QString confirmLabel() const { return m_texts.confirmLabel; }

    [[nodiscard]] Q_INVOKABLE static double cardWidth(double screenWidth);

    Q_INVOKABLE void confirm() { accept(); }
    Q_INVOKABLE void cancel() { reject(); }

private:
    Texts m_texts;
};
