#include "player/SettingsEntry.h"

#include "foundation/Log.h"
#include "platform/ClockTimer.h"
#include "state/VideoFitSetting.h"
#include "ui/Dialog.h"
#include "ui/PageStack.h"

#include <QPointer>

SettingsEntry::SettingsEntry(PageStack& pages, VideoFitSetting& videoFit, Clock& clock, Dialogs dialogs,
                             std::function<void()> leaveToPairing, std::function<bool()> isShown,
                             std::function<bool()> acceptsKeys, QObject* parent)
    : QObject(parent)
    , m_pages(pages)
    , m_videoFit(videoFit)
    , m_dialogs(std::move(dialogs))
    , m_leaveToPairing(std::move(leaveToPairing))
    , m_isShown(std::move(isShown))
    , m_acceptsKeys(std::move(acceptsKeys))
    , m_buttonTimer(new ClockTimer(clock, this))
    , m_bannerTimer(new ClockTimer(clock, this))
{
    m_buttonTimer->setSingleShot(true);
    m_buttonTimer->setInterval(kButtonMs);
    connect(m_buttonTimer, &ClockTimer::timeout, this, [this] {
        if (m_isShown())
            setButtonVisible(false);
    });

    m_bannerTimer->setSingleShot(true);
    m_bannerTimer->setInterval(kBannerMs);
    connect(m_bannerTimer, &ClockTimer::timeout, this, [this] {
        if (!m_isShown())
            return;
        m_bannerText.reset();
        emit bannerChanged();
    });
}

void SettingsEntry::stop()
{
    m_bannerTimer->stop();
    m_buttonTimer->stop();
}

void SettingsEntry::revealButton()
{
    m_buttonTimer->stop();
    setButtonVisible(true);
    m_buttonTimer->start();
}

void SettingsEntry::cycleVideoFit()
{
    const VideoFitMode::Value mode = m_videoFit.cycleMode();
    m_bannerText = VideoFitMode::description(mode);
    m_bannerIcon = VideoFitMode::iconName(mode);
    emit bannerChanged();
    m_bannerTimer->stop();
    m_bannerTimer->start();
}

void SettingsEntry::openSettings()
{
    if (!m_isShown() || !m_dialogs.createPinLockDialog)
        return;
    Dialog* pinLock = m_dialogs.createPinLockDialog();
    if (!pinLock)
        return;
    QPointer<SettingsEntry> self(this);
    m_pages.openDialog(pinLock, [self](DialogResult::Value result) {
        if (self && DialogResult::isTrue(result) && self->m_isShown())
            self->onUnlocked();
    });
}

void SettingsEntry::onUnlocked()
{
    Log::write(u"Settings", QStringLiteral("Settings unlocked"));
    if (!m_dialogs.createSettingsPanel)
        return;
    QPointer<SettingsEntry> self(this);
    Dialog* panel = m_dialogs.createSettingsPanel([self] {
        if (self && self->m_leaveToPairing)
            self->m_leaveToPairing();
    });
    if (panel)
        m_pages.openDialog(panel);
}

bool SettingsEntry::handleKeyPress(int key, bool autoRepeat)
{
    if (autoRepeat || !m_acceptsKeys())
        return false;
    // The context-menu key; X11 reports it as the keysym XK_Menu (0xFF67).
    if (key != Qt::Key_Menu)
        return false;
    openSettings();
    return true;
}

void SettingsEntry::setButtonVisible(bool visible)
{
    if (visible == m_buttonVisible)
        return;
    m_buttonVisible = visible;
    emit buttonVisibleChanged();
}
