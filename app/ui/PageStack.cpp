/*
 * Keeps pages and dialogs in two separate stacks and announces changes by signals. A screen put on
 * a stack becomes a child of this object. A popped page or finished dialog leaves in a fixed
 * order: its entry is taken off, the signals go out, the screen is retired, and the caller's
 * callback runs last, so a callback that opens or closes screens finds the stacks up to date.
 */
#include "ui/PageStack.h"

#include "ui/Dialog.h"
#include "ui/Screen.h"

#include <algorithm>

PageStack::PageStack(QObject* parent)
    : QObject(parent)
{
}

PageStack::~PageStack()
{
    // The screens are children, which the QObject base deletes only after this body, so they can
    // still be closed here.
    for (auto& entry : m_dialogs)
        entry.screen->close();
    for (auto& entry : m_pages)
        entry.screen->close();
}

void PageStack::closeAll()
{
    // Closes from the top down; the entries stay on their stacks, and no callback runs.
    for (auto it = m_dialogs.rbegin(); it != m_dialogs.rend(); ++it)
        it->screen->close();
    for (auto it = m_pages.rbegin(); it != m_pages.rend(); ++it)
        it->screen->close();
}

void PageStack::push(Screen* page)
{
    pushForResult(page, {});
}

void PageStack::pushForResult(Screen* page, DialogCallback done)
{
    Q_ASSERT(page);
    page->setParent(this);
    m_pages.push_back({page, std::move(done), 0});
    emit pagePushed(page);
    emit currentPageChanged();
    updateCoveredDialogs();
}

void PageStack::replace(Screen* page, Transition transition)
{
    Q_ASSERT(page);
    page->setParent(this);
    Entry old;
    if (!m_pages.empty()) {
        old = std::move(m_pages.back());
        m_pages.pop_back();
    }
    // The replaced page's caller never hears back: replacing means there is no way back to it.
    m_pages.push_back({page, {}, 0});
    emit pageReplaced(page, transition == Transition::Fade);
    emit currentPageChanged();
    if (old.screen)
        retire(old.screen);
}

void PageStack::pop(DialogResult::Value result)
{
    if (m_pages.size() <= 1)
        return;
    Entry top = std::move(m_pages.back());
    m_pages.pop_back();
    emit pagePopped();
    emit currentPageChanged();
    updateCoveredDialogs();
    retire(top.screen);
    if (top.done)
        top.done(result);
}

void PageStack::openDialog(Dialog* dialog, DialogCallback done)
{
    Q_ASSERT(dialog);
    dialog->setParent(this);
    m_dialogs.push_back({dialog, std::move(done), m_pages.size()});
    connect(dialog, &Dialog::finished, this,
            [this, dialog](DialogResult::Value result) { onDialogFinished(dialog, result); });
    emit dialogOpened(dialog);
}

void PageStack::onDialogFinished(Dialog* dialog, DialogResult::Value result)
{
    const auto it = std::find_if(m_dialogs.begin(), m_dialogs.end(),
                                 [dialog](const Entry& entry) { return entry.screen == dialog; });
    if (it == m_dialogs.end())
        return;
    // Taken out first, because erase() destroys the entry that holds it.
    DialogCallback done = std::move(it->done);
    m_dialogs.erase(it);
    emit dialogClosed(dialog);
    retire(dialog);
    if (done)
        done(result);
}

Screen* PageStack::currentPage() const
{
    return m_pages.empty() ? nullptr : m_pages.back().screen;
}

Screen* PageStack::currentScreen() const
{
    if (!m_dialogs.empty())
        return m_dialogs.back().screen;
    return currentPage();
}

bool PageStack::contains(const QObject* screen) const
{
    const auto matches = [screen](const Entry& entry) { return entry.screen == screen; };
    return screen && (std::any_of(m_pages.begin(), m_pages.end(), matches) ||
                      std::any_of(m_dialogs.begin(), m_dialogs.end(), matches));
}

void PageStack::releaseScreen(QObject* screen)
{
    // Only a screen that has left both stacks and still belongs to this object is deleted.
    if (screen && screen->parent() == this && !contains(screen))
        screen->deleteLater();
}

void PageStack::updateCoveredDialogs()
{
    // A dialog opened over 2 pages has pageDepth 2: a push makes 3 > 2 and covers it, and the pop
    // back to 2 uncovers it.
    for (const Entry& entry : m_dialogs)
        static_cast<Dialog*>(entry.screen)->setCovered(m_pages.size() > entry.pageDepth);
}

void PageStack::retire(Screen* screen)
{
    screen->close();
    // Deferred, since a dialog is retired while its own finished() signal is still being emitted.
    // With a view attached the deletion is left to releaseScreen().
    if (!m_viewAttached)
        screen->deleteLater();
}
