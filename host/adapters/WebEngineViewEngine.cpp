#include "adapters/WebEngineViewEngine.h"

#include "foundation/Log.h"

#include <QCoreApplication>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <unistd.h>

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
        Log::write(kTag, QStringLiteral("set-up called after the application object; web content is off"));
        return;
    }
    // Chromium refuses to run as root inside its sandbox (containers, test machines). A normal user
    // keeps the sandbox.
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Signage plays videos nobody clicked on.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", chromiumFlagsWithAutoplay(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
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
    Log::write(kTag, message);
    if (error)
        *error = message;
    return false;
}

QByteArray WebEngineViewEngine::chromiumFlagsWithAutoplay(const QByteArray& existing)
{
    const QByteArray flag = "--autoplay-policy=no-user-gesture-required";
    const QByteArray trimmed = existing.trimmed();
    // An autoplay policy the operator chose on purpose wins over ours.
    if (trimmed.contains("--autoplay-policy"))
        return trimmed;
    return trimmed.isEmpty() ? flag : trimmed + ' ' + flag;
}
