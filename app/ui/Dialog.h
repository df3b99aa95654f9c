#pragma once

#include "ui/DialogResult.h"
#include "ui/Screen.h"

// A modal screen that opens over the current page and answers true, false or nothing.
class Dialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Dialogs are created by the application")
    Q_PROPERTY(bool dismissible READ isDismissible CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool covered READ isCovered NOTIFY coveredChanged)
public:
    using Screen::Screen;

    [[nodiscard]] bool isDialog() const override { return true; }
    [[nodiscard]] virtual bool isDismissible() const { return true; }
    // The heading the dialog shows; screen readers name the dialog by it.
    [[nodiscard]] virtual QString title() const { return {}; }

    // A page was pushed over the page this dialog opened on (the settings panel's server address
    // page): the dialog steps aside until that page is gone, and keeps its place meanwhile.
    [[nodiscard]] bool isCovered() const { return m_covered; }
    void setCovered(bool covered)
    {
        if (covered == m_covered)
            return;
        m_covered = covered;
        emit coveredChanged();
    }

    Q_INVOKABLE void accept() { finish(DialogResult::Accepted); }
    Q_INVOKABLE void reject() { finish(DialogResult::Rejected); }
    // A tap outside the dialog.
    Q_INVOKABLE void dismiss()
    {
        if (isDismissible())
            finish(DialogResult::Dismissed);
    }

signals:
    void finished(DialogResult::Value result);
    void coveredChanged();

protected:
    void finish(DialogResult::Value result)
    {
        if (m_finished)
            return;
        m_finished = true;
        emit finished(result);
    }

private:
    bool m_finished = false;
    bool m_covered = false;
};
