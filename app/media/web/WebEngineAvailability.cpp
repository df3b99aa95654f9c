#include "media/web/WebEngineAvailability.h"

#include "foundation/Log.h"
#include "platform/WebViewEngine.h"

namespace {
constexpr auto kTag = u"WebViewSignage";
}

WebEngineAvailability::WebEngineAvailability(WebViewEngine& engine)
    : m_engine(engine)
{
}

bool WebEngineAvailability::ensureAvailable()
{
    if (m_available)
        return *m_available;
    if (!m_engine.isRegistered()) {
        QString error;
        if (!m_engine.registerSystemWebView(&error)) {
            Log::warning(kTag, QStringLiteral("WebKit platform register note: ") + error);
            // One more try; its error says nothing new.
            (void)m_engine.registerSystemWebView(nullptr);
        }
    }
    m_available = m_engine.isRegistered();
    if (!*m_available)
        Log::error(kTag, QStringLiteral("No web view engine is available after registration"));
    return *m_available;
}

QString WebEngineAvailability::unavailableMessage()
{
    return QStringLiteral("محرك المتصفح يتطلب إعادة تشغيل التطبيق بالكامل (أوقف التطبيق ثم أعد تشغيله لتضمين "
                          "مكتبات الويب الجديدة).");
}
