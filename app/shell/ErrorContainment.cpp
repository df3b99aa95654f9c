#include "shell/ErrorContainment.h"

#include "foundation/Log.h"
#include "foundation/PoolPoisoning.h"
#include "foundation/QtMessageLevels.h"
#include "shell/TransientErrors.h"

#include <QQmlEngine>

namespace {

ErrorContainment* s_instance = nullptr;
QtMessageHandler s_previousHandler = nullptr;

const QString kToolkitTag = QStringLiteral("UiError");

void routeQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg && s_previousHandler) {
        s_previousHandler(type, context, Log::redact(message));
        return;
    }
    const QString category = QString::fromLatin1(context.category ? context.category : "default");
    const QString tag = category == u"default" ? QStringLiteral("Qt") : QStringLiteral("Qt ") + category;
    // Qt let the message through by its own category's rules; one moved to another level is asked again.
    const Log::Level level = QtMessageLevels::levelOf(type, context.category, message);
    Log::fromCategory(level, level == QtMessageLevels::levelOfType(type) ? nullptr : context.category, tag,
                      message);
}

} // namespace

ErrorContainment::ErrorContainment(Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_hooks(std::move(hooks))
{
    s_instance = this;
}

ErrorContainment::~ErrorContainment()
{
    if (s_instance == this)
        s_instance = nullptr;
}

ErrorContainment* ErrorContainment::instance()
{
    return s_instance;
}

void ErrorContainment::installMessageHandler()
{
    QtMessageHandler previous = qInstallMessageHandler(routeQtMessage);
    if (previous != routeQtMessage)
        s_previousHandler = previous;
}

void ErrorContainment::watchEngine(QQmlEngine& engine)
{
    engine.setOutputWarningsToStandardError(false);
    connect(&engine, &QQmlEngine::warnings, this, &ErrorContainment::handleQmlWarnings);
}

void ErrorContainment::handleQmlWarnings(const QList<QQmlError>& warnings)
{
    for (const QQmlError& warning : warnings) {
        CaughtError error;
        error.typeName = QStringLiteral("QmlError");
        error.text = warning.description();
        error.stackTrace = warning.toString();
        handleToolkitError(error);
    }
}

void ErrorContainment::handleToolkitError(const CaughtError& error)
{
    if (isTransientError(error)) {
        if (isPoolPoisoningText(error.text) && m_hooks.resetConnectionPool)
            m_hooks.resetConnectionPool();
        Log::warning(kToolkitTag, QStringLiteral("Suppressed transient network/media error: ") + error.text);
        return;
    }
    // The toolkit's own report first, then the operator's dialog.
    Log::error(kToolkitTag, error.stackTrace.isEmpty() ? error.text : error.stackTrace);
    report(error, QStringLiteral("خطأ برمجي في الواجهة"));
}

bool ErrorContainment::handleUncaughtError(const CaughtError& error)
{
    if (isTransientError(error)) {
        if (isPoolPoisoningText(error.text) && m_hooks.resetConnectionPool)
            m_hooks.resetConnectionPool();
        Log::warning(u"SystemError", QStringLiteral("Suppressed transient network error: ") + error.text);
        return true;
    }
    Log::error(u"SystemError", error.text);
    report(error, QStringLiteral("خطأ غير متوقع في النظام"));
    return true;
}

void ErrorContainment::report(const CaughtError& error, const QString& title)
{
    if (m_hooks.isErrorDialogOpen && m_hooks.isErrorDialogOpen())
        return;
    if (!m_hooks.hasCurrentScreen || !m_hooks.hasCurrentScreen())
        return;
    if (m_hooks.showErrorDetails)
        m_hooks.showErrorDetails(title, error.text, error.stackTrace);
}
