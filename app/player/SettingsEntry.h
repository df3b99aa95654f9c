#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Clock;
class ClockTimer;
class Dialog;
class PageStack;
class VideoFitSetting;

// The technician's way in over the content view: the settings button that slides in for 8 seconds after
// the start and after each tap, the Menu key, the PIN lock in front of the settings panel, and the double
// tap that cycles the video fit with its 2.4-second banner.
class SettingsEntry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen")
    Q_PROPERTY(bool buttonVisible READ isButtonVisible NOTIFY buttonVisibleChanged)
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerIcon READ bannerIcon NOTIFY bannerChanged)
    Q_PROPERTY(bool bannerShown READ isBannerShown NOTIFY bannerChanged)
public:
    static constexpr int kButtonMs = 8000;
    static constexpr int kBannerMs = 2400;

    // The dialogs on the way in; built by the screen factory. The panel is given the leave-to-pairing
    // action and may be missing where the panel is not available.
    struct Dialogs {
        std::function<Dialog*()> createPinLockDialog;
        std::function<Dialog*(std::function<void()> leaveToPairing)> createSettingsPanel;
    };

    // `isShown`: the player is still a page; `acceptsKeys`: its content view is the one on screen.
    SettingsEntry(PageStack& pages, VideoFitSetting& videoFit, Clock& clock, Dialogs dialogs,
                  std::function<void()> leaveToPairing, std::function<bool()> isShown,
                  std::function<bool()> acceptsKeys, QObject* parent = nullptr);

    void stop();

    // A single tap, a double tap, the settings button, a key press. handleKeyPress answers whether the
    // key was consumed.
    Q_INVOKABLE void revealButton();
    Q_INVOKABLE void cycleVideoFit();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE bool handleKeyPress(int key, bool autoRepeat);

    [[nodiscard]] bool isButtonVisible() const { return m_buttonVisible; }
    [[nodiscard]] QString bannerText() const { return m_bannerText.value_or(QString()); }
    [[nodiscard]] QString bannerIcon() const { return m_bannerIcon; }
    [[nodiscard]] bool isBannerShown() const { return m_bannerText.has_value(); }

signals:
    void buttonVisibleChanged();
    void bannerChanged();

private:
    void onUnlocked();
    void setButtonVisible(bool visible);

    PageStack& m_pages;
    VideoFitSetting& m_videoFit;
    Dialogs m_dialogs;
    std::function<void()> m_leaveToPairing;
    std::function<bool()> m_isShown;
    std::function<bool()> m_acceptsKeys;
    ClockTimer* m_buttonTimer;
    ClockTimer* m_bannerTimer;
    bool m_buttonVisible = true;
    std::optional<QString> m_bannerText;
    QString m_bannerIcon;
};
