#pragma once

#include "ui/DialogResult.h"
#include "ui/Screen.h"

// A modal screen that opens over the current page and answers true, false or nothing.
class Dialog : public Screen {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Dialogs are created by the application")
    Q_PROPERTY(bool dismissible READ isDismissible CONSTANT)
public:
    using Screen::Screen;

    [[nodiscard]] bool isDialog() const override { return true; }
    [[nodiscard]] virtual bool isDismissible() const { return true; }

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
};
