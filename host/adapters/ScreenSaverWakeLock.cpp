#include "adapters/ScreenSaverWakeLock.h"

#include "foundation/Log.h"
#include "platform/ClockTimer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

namespace {

constexpr auto kTag = u"WakeLock";

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");

} // namespace

ScreenSaverWakeLock::ScreenSaverWakeLock(Clock& clock, QDBusConnection bus, QString applicationName)
    : m_bus(std::move(bus))
    , m_applicationName(std::move(applicationName))
    , m_retryTimer(new ClockTimer(clock, &m_replyContext))
{
    m_retryTimer->setSingleShot(true);
    QObject::connect(m_retryTimer, &ClockTimer::timeout, &m_replyContext, [this] {
        if (!m_cookie && !m_inhibitPending)
            sendInhibit();
    });
}

ScreenSaverWakeLock::~ScreenSaverWakeLock()
{
    // The screen saver also drops the inhibition when our bus connection closes; this is for a lock
    // that ends before the process does.
    if (m_cookie && m_bus.isConnected()) {
        QDBusMessage release =
            QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("UnInhibit"));
        release.setArguments({*m_cookie});
        m_bus.send(release);
    }
}

bool ScreenSaverWakeLock::acquire()
{
    if (m_requested)
        return true;
    m_wanted = true;
    const bool inhibited = inhibitOverDBus();
    const bool xDisabled = disableXScreenSaver();
    m_requested = inhibited || xDisabled;
    if (!m_requested)
        Log::warning(kTag, QStringLiteral("no screen saver to hold off: the display may blank"));
    return m_requested;
}

bool ScreenSaverWakeLock::inhibitOverDBus()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        return false;
    // A screen saver that starts later, or starts again, is asked then.
    m_watcher =
        new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, &m_replyContext);
    QObject::connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, &m_replyContext,
                     [this](const QString&, const QString&, const QString& newOwner) {
                         onScreenSaverOwnerChanged(newOwner);
                     });
    if (!m_bus.interface()->isServiceRegistered(kService).value()) {
        Log::write(kTag, QStringLiteral("%1 is not on the session bus").arg(kService));
        return false;
    }
    sendInhibit();
    return true;
}

void ScreenSaverWakeLock::sendInhibit()
{
    m_retryTimer->stop();
    m_inhibitPending = true;
    ++m_inhibitRequests;
    QDBusMessage inhibit =
        QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Inhibit"));
    inhibit.setArguments({m_applicationName, QStringLiteral("Digital signage is playing")});
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(inhibit), &m_replyContext);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, &m_replyContext, [this](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            m_inhibitPending = false;
            const QDBusPendingReply<uint> reply = *call;
            if (reply.isError()) {
                Log::write(kTag,
                           QStringLiteral("screen saver refused the inhibition: %1; asking again in %2 s")
                               .arg(reply.error().message())
                               .arg(kRetryMs / 1000));
                m_retryTimer->start(kRetryMs);
                return;
            }
            m_cookie = reply.value();
            Log::write(kTag, QStringLiteral("screen saver inhibited"));
        });
}

void ScreenSaverWakeLock::onScreenSaverOwnerChanged(const QString& newOwner)
{
    // The inhibition lived in the screen saver that went away.
    m_cookie.reset();
    m_retryTimer->stop();
    if (!m_wanted || newOwner.isEmpty())
        return;
    Log::write(kTag, QStringLiteral("%1 (re)started; renewing the inhibition").arg(kService));
    m_requested = true;
    sendInhibit();
}

bool ScreenSaverWakeLock::disableXScreenSaver()
{
    if (QGuiApplication::platformName() != u"xcb")
        return false;
    const QString xset = QStandardPaths::findExecutable(QStringLiteral("xset"));
    if (xset.isEmpty())
        return false;
    // Blanking and DPMS are server settings; they stay off for the X session, as a kiosk wants.
    if (!QProcess::startDetached(xset, {QStringLiteral("s"), QStringLiteral("off"), QStringLiteral("s"),
                                        QStringLiteral("noblank"), QStringLiteral("-dpms")}))
        return false;
    Log::write(kTag, QStringLiteral("X screen saver and display power saving switched off"));
    return true;
}
