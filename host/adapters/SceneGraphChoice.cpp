#include "adapters/SceneGraphChoice.h"

#include "foundation/Log.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>

namespace {
constexpr char kOverrideVariable[] = "VELQUOR_SCENE_GRAPH";

bool isSoftwareRasterizer(const QString& renderer)
{
    // Mesa names its CPU rasterizers in the renderer string ("llvmpipe (LLVM 15.0.6, 256 bits)").
    static const QStringList kSoftware = {QStringLiteral("llvmpipe"), QStringLiteral("softpipe"),
                                          QStringLiteral("swrast"), QStringLiteral("software rasterizer")};
    for (const QString& name : kSoftware) {
        if (renderer.contains(name, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
} // namespace

SceneGraphChoice::Decision SceneGraphChoice::decide(const QString& renderer, const QString& override)
{
    const QString wanted = override.trimmed().toLower();
    if (wanted == QLatin1String("opengl"))
        return {QSGRendererInterface::OpenGL,
                QStringLiteral("asked for by %1").arg(QLatin1String(kOverrideVariable))};
    if (wanted == QLatin1String("software"))
        return {QSGRendererInterface::Software,
                QStringLiteral("asked for by %1").arg(QLatin1String(kOverrideVariable))};
    const QString ignored = wanted.isEmpty() ? QString()
                                             : QStringLiteral(" (%1=%2 is not opengl or software)")
                                                   .arg(QLatin1String(kOverrideVariable), wanted);
    if (renderer.trimmed().isEmpty())
        return {QSGRendererInterface::Software, QStringLiteral("no OpenGL context could be made") + ignored};
    if (isSoftwareRasterizer(renderer))
        return {QSGRendererInterface::Software,
                QStringLiteral("OpenGL renders on the CPU (%1)").arg(renderer) + ignored};
    return {QSGRendererInterface::OpenGL, QStringLiteral("OpenGL renderer %1").arg(renderer) + ignored};
}

QString SceneGraphChoice::probeRenderer()
{
    QOpenGLContext context;
    if (!context.create())
        return {};
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    if (!surface.isValid() || !context.makeCurrent(&surface))
        return {};
    const auto* text = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
    const QString renderer = text ? QString::fromLatin1(text) : QString();
    context.doneCurrent();
    return renderer;
}

SceneGraphChoice::Decision SceneGraphChoice::apply()
{
    // Qt's own variable, set by hand for a comparison, wins over both.
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        const QString backend = qEnvironmentVariable("QT_QUICK_BACKEND");
        Log::write(u"Render", QStringLiteral("Scene graph: left to QT_QUICK_BACKEND=%1").arg(backend));
        return {backend == QLatin1String("software") ? QSGRendererInterface::Software
                                                     : QSGRendererInterface::OpenGL,
                QStringLiteral("QT_QUICK_BACKEND")};
    }
    const QString override = qEnvironmentVariable(kOverrideVariable);
    const QString wanted = override.trimmed().toLower();
    // An explicit choice needs no probe (which costs a context on the GPU).
    const bool overridden = wanted == QLatin1String("opengl") || wanted == QLatin1String("software");
    const Decision decision = decide(overridden ? QString() : probeRenderer(), override);
    QQuickWindow::setGraphicsApi(decision.api);
    const QString name = decision.api == QSGRendererInterface::Software ? QStringLiteral("software")
                                                                        : QStringLiteral("OpenGL");
    Log::write(u"Render", QStringLiteral("Scene graph: %1, %2").arg(name, decision.reason));
    return decision;
}
