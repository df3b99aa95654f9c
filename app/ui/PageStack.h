#pragma once

#include "ui/DialogResult.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

class Dialog;
class Screen;

// The root page stack through which every screen and dialog opens. It owns the screens on it; the QML
// root mirrors its signals with a StackView and popups, and releases each view's screen when the view
// is gone, so no binding ever sees a deleted screen.
class PageStack : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the root application")
    Q_PROPERTY(Screen* currentPage READ currentPage NOTIFY currentPageChanged)
    Q_PROPERTY(int depth READ depth NOTIFY currentPageChanged)
public:
    enum class Transition { Standard, Fade };
    Q_ENUM(Transition)

    using DialogCallback = std::function<void(DialogResult::Value)>;

    explicit PageStack(QObject* parent = nullptr);
    ~PageStack() override;

    void push(Screen* page);
    // The new page takes the place of the current one; there is no way back.
    void replace(Screen* page, Transition transition = Transition::Standard);
    // Closes the top page, handing `result` to whoever pushed it with pushForResult.
    void pop(DialogResult::Value result = DialogResult::Dismissed);
    void pushForResult(Screen* page, DialogCallback done);

    // Opens over the current page. A page pushed later covers the dialog until it is popped again.
    void openDialog(Dialog* dialog, DialogCallback done = {});

    // The player stops: every dialog and page closes (timers, work), the top first. They stay on the
    // stack, so their views never see a deleted screen while the window goes.
    void closeAll();

    [[nodiscard]] Screen* currentPage() const;
    // The top dialog when one is open, otherwise the current page.
    [[nodiscard]] Screen* currentScreen() const;
    [[nodiscard]] int depth() const { return static_cast<int>(m_pages.size()); }
    [[nodiscard]] int dialogCount() const { return static_cast<int>(m_dialogs.size()); }
    [[nodiscard]] bool contains(const QObject* screen) const;

    // Set by the QML root: from then on screens are deleted when their views report that they are gone.
    Q_INVOKABLE void attachView() { m_viewAttached = true; }
    Q_INVOKABLE void releaseScreen(QObject* screen);

signals:
    void pagePushed(Screen* page);
    // `fade`: the splash's hand-over, which cross-fades instead of the standard transition.
    void pageReplaced(Screen* page, bool fade);
    void pagePopped();
    void dialogOpened(Dialog* dialog);
    void dialogClosed(Dialog* dialog);
    void currentPageChanged();

private:
    struct Entry {
        Screen* screen = nullptr;
        DialogCallback done;
        std::size_t pageDepth = 0; // dialogs: how many pages there were when it opened
    };
    void retire(Screen* screen);
    void updateCoveredDialogs();
    void onDialogFinished(Dialog* dialog, DialogResult::Value result);

    std::vector<Entry> m_pages;
    std::vector<Entry> m_dialogs;
    bool m_viewAttached = false;
};
