#pragma once

#include "foundation/RetrySpread.h"
#include "model/ScreenConfig.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class ApiRequest;
class ApiService;
class Clock;
class ClockTimer;

// The player's face until a first configuration is on screen: a 60-second countdown towards the
// server-silence dialog, the first configuration request at revision 0 and its retry every 10 seconds,
// and the "check now" and "start over" buttons. It ends, for good, when either path delivered a
// configuration.
//
// Every timer callback and every answer first checks that the player is still shown.
//
// The retry waits 10 s ±25 % (RetrySpread): a server that went away failed every display's request at
// the same moment, and exact retries would bring them all back together. When a stored configuration
// already plays, nobody is waiting for the first request either, and it goes out at a random moment of
// its first 10 s instead of at once: a fleet that powers on together does not ask all at once. When the
// sync loop brings the server's configuration before that moment, the first request is not sent.
class PlayerWaiting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen")
    Q_PROPERTY(bool loading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(int countdownSeconds READ countdownSeconds NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)
public:
    static constexpr int kCountdownSeconds = 60;
    static constexpr int kRetryMs = 10000;

    PlayerWaiting(ApiService& api, Clock& clock, RetrySpread spread, std::function<bool()> isShown,
                  QObject* parent = nullptr);

    // The countdown and the first request at once; when waiting has finished already (a stored
    // configuration plays), only the first request, within its first retry period.
    void start();
    // Cancels the countdown and the retry (the player closes or starts over).
    void stop();
    // A configuration is on screen: no more countdown, retries or loading. Called again once waiting
    // has started (the server's configuration replaced a stored one), it also drops a first request
    // still to come.
    void finish();
    [[nodiscard]] bool isFinished() const { return m_finished; }

    // Asks the server for the configuration at revision 0.
    void fetchNow();
    // Starts the countdown again at 60 (after the dialog was answered with "keep waiting").
    void restartCountdown();

    // "فحص المزامنة الآن" and "إعادة البدء الآن".
    Q_INVOKABLE void checkSyncNow();
    Q_INVOKABLE void restartNow();

    [[nodiscard]] bool isLoading() const { return m_loading; }
    [[nodiscard]] int countdownSeconds() const { return m_countdownSeconds; }
    [[nodiscard]] QString countdownText() const;
    [[nodiscard]] bool isCountdownRunning() const;
    [[nodiscard]] bool isRetryPending() const;
    // The first request still waits for its moment (a stored configuration plays meanwhile).
    [[nodiscard]] bool isFirstRequestPending() const;

signals:
    void loadingChanged();
    void countdownChanged();
    // The first request brought a configuration (`object` as the server sent it); `revision` is the one
    // the answer names, else the configuration's own.
    void configurationFetched(const ScreenConfig& config, const nlohmann::ordered_json& object,
                              qint64 revision);
    // The answer told the server's time, as DeviceSyncService::serverTimeHeard; before the
    // configuration it brought.
    void serverTimeHeard(qint64 sentMs, qint64 answeredMs, qint64 serverMs);
    // The countdown ran out without a configuration.
    void countdownEnded();
    // The server answered 401 or 404: it no longer knows the display.
    void deviceRemoved();
    // The operator asked to start over from the waiting view.
    void restartRequested();

private:
    void onFetchFinished(ApiRequest* request);
    void fail(bool deviceRemoved);
    void onCountdownTick();
    void setLoading(bool loading);
    void setCountdownSeconds(int seconds);

    ApiService& m_api;
    RetrySpread m_spread;
    std::function<bool()> m_isShown;
    ClockTimer* m_countdownTimer;
    ClockTimer* m_retryTimer;
    ClockTimer* m_firstRequestTimer;
    bool m_loading = true;
    int m_countdownSeconds = kCountdownSeconds;
    bool m_finished = false;
};
