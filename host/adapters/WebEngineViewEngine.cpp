#include "adapters/WebEngineViewEngine.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr auto kTag = u"WebView";

bool& initialized()
{
    static bool value = false;
    return value;
}

} // namespace

void WebEngineViewEngine::initializeBeforeApplication()
{
    if (initialized())
        return;
    // Too late: the shared graphics contexts the engine needs are fixed when the application object is
    // made, so claiming success here would only move the failure to the first web page.
    if (QCoreApplication::instance()) {
        Log::error(kTag, QStringLiteral("set-up called after the application object; web content is off"));
        return;
    }
    // Chromium refuses to run as root inside its sandbox (containers, test machines). A normal user
    // keeps the sandbox.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chromiumFlagsForSignage(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    QtWebEngineQuick::initialize();
    initialized() = true;
}

bool WebEngineViewEngine::isRegistered() const
{
    return initialized();
}

bool WebEngineViewEngine::registerSystemWebView(QString* error)
{
    if (initialized())
        return true;
    const QString message =
        QStringLiteral("the web engine was not initialised before the application object");
    Log::error(kTag, message);
    if (error)
        *error = message;
    return false;
}

QByteArray WebEngineViewEngine::chromiumFlagsForSignage(const QByteArray& existing)
{
    // Each switch with the name it is recognised by: a switch the operator set on purpose wins over ours.
    static const std::pair<QByteArray, QByteArray> flags[] = {
        // Signage plays videos nobody clicked on.
        {"--autoplay-policy", "--autoplay-policy=no-user-gesture-required"},
        // A page behind the error view, or a window the window manager thinks hidden, keeps its timers
        // and its video running at full pace.
        {"--disable-background-timer-throttling", "--disable-background-timer-throttling"},
        {"--disable-renderer-backgrounding", "--disable-renderer-backgrounding"},
        {"--disable-backgrounding-occluded-windows", "--disable-backgrounding-occluded-windows"},
    };
    QByteArray result = existing.trimmed();
    for (const auto& [name, flag] : flags) {
        if (result.contains(name))
            continue;
        result = result.isEmpty() ? flag : result + ' ' + flag;
    }
    return result;
}
