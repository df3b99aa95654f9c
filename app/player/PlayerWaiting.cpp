#include "player/PlayerWaiting.h"

#include "foundation/Log.h"
#include "platform/ClockTimer.h"
#include "server/ApiRequest.h"
#include "server/ApiService.h"
#include "server/SyncAnswer.h"

#include <exception>

PlayerWaiting::PlayerWaiting(ApiService& api, Clock& clock, RetrySpread spread, std::function<bool()> isShown,
                             QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_spread(std::move(spread))
    , m_isShown(std::move(isShown))
    , m_countdownTimer(new ClockTimer(clock, this))
    , m_retryTimer(new ClockTimer(clock, this))
    , m_firstRequestTimer(new ClockTimer(clock, this))
{
    m_countdownTimer->setInterval(1000);
    connect(m_countdownTimer, &ClockTimer::timeout, this, &PlayerWaiting::onCountdownTick);

    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &ClockTimer::timeout, this, [this] {
        if (m_isShown() && !m_finished)
            fetchNow();
    });
    m_firstRequestTimer->setSingleShot(true);
    connect(m_firstRequestTimer, &ClockTimer::timeout, this, [this] {
        if (m_isShown())
            fetchNow();
    });
}

void PlayerWaiting::start()
{
    if (m_finished) {
        const int delayMs = m_spread.within(kRetryMs);
        if (delayMs > 0) {
            m_firstRequestTimer->start(delayMs);
            return;
        }
    } else {
        restartCountdown();
    }
    fetchNow();
}

void PlayerWaiting::stop()
{
    m_retryTimer->stop();
    m_countdownTimer->stop();
    m_firstRequestTimer->stop();
}

void PlayerWaiting::finish()
{
    m_finished = true;
    // A first request still to come has nothing left to bring once a configuration from the server is
    // on screen (the sync loop was quicker).
    stop();
    setLoading(false);
}

void PlayerWaiting::restartCountdown()
{
    m_countdownTimer->stop();
    setCountdownSeconds(kCountdownSeconds);
    m_countdownTimer->start();
}

void PlayerWaiting::onCountdownTick()
{
    if (!m_isShown())
        return;
    if (m_finished) {
        m_countdownTimer->stop();
        return;
    }
    if (m_countdownSeconds <= 1) {
        m_countdownTimer->stop();
        setCountdownSeconds(0);
        emit countdownEnded();
        return;
    }
    setCountdownSeconds(m_countdownSeconds - 1);
}

void PlayerWaiting::checkSyncNow()
{
    setLoading(true);
    fetchNow();
}

void PlayerWaiting::restartNow()
{
    emit restartRequested();
}

void PlayerWaiting::fetchNow()
{
    ApiRequest* request = m_api.fetchConfiguration(0);
    connect(request, &ApiRequest::finished, this, [this, request] { onFetchFinished(request); });
}

void PlayerWaiting::onFetchFinished(ApiRequest* request)
{
    const ApiResponse* response = request->response();
    if (!response) {
        const RequestFailure* failure = request->failure();
        fail(failure && (failure->hasStatus(401) || failure->hasStatus(404)));
        return;
    }
    // The same reading as the sync loop's: an answer that is not a 200 with "success" true, or whose
    // members have the wrong type, is a failure and is retried, never shown.
    const SyncAnswer answer = SyncAnswer::read(*response);
    if (answer.outcome != SyncAnswer::Outcome::Accepted) {
        fail(false);
        return;
    }
    if (answer.serverTimestampMs) {
        if (const std::optional<ApiRequest::RoundTrip> trip = request->roundTrip())
            emit serverTimeHeard(trip->sentMs, trip->answeredMs, *answer.serverTimestampMs);
    }
    if (!answer.configuration)
        return; // nothing yet; the countdown runs on and the sync loop may still deliver one

    std::optional<ScreenConfig> parsed;
    try {
        parsed = parseScreenConfig(*answer.configuration, m_api.currentServerBaseUrl());
    } catch (const std::exception& error) {
        Log::warning(u"Telemetry",
                     QStringLiteral("Configuration rejected: ") + QString::fromUtf8(error.what()));
        fail(false);
        return;
    }
    const qint64 revision = answer.revision.value_or(parsed->revision());
    emit configurationFetched(*parsed, *answer.configuration, revision);
}

void PlayerWaiting::fail(bool deviceRemoved)
{
    if (!m_isShown())
        return;
    setLoading(false);
    if (deviceRemoved) {
        emit this->deviceRemoved();
        return;
    }
    if (m_finished)
        return;
    m_retryTimer->stop();
    m_retryTimer->start(m_spread.around(kRetryMs, RetrySpread::kRetry));
}

bool PlayerWaiting::isCountdownRunning() const
{
    return m_countdownTimer->isActive();
}

bool PlayerWaiting::isRetryPending() const
{
    return m_retryTimer->isActive();
}

bool PlayerWaiting::isFirstRequestPending() const
{
    return m_firstRequestTimer->isActive();
}

QString PlayerWaiting::countdownText() const
{
    return QStringLiteral("في حال عدم الاستجابة أو فصل الجهاز، ستظهر خيارات البدء من جديد خلال (") +
           QString::number(m_countdownSeconds) + QStringLiteral(" ثانية)");
}

void PlayerWaiting::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void PlayerWaiting::setCountdownSeconds(int seconds)
{
    if (seconds == m_countdownSeconds)
        return;
    m_countdownSeconds = seconds;
    emit countdownChanged();
}
