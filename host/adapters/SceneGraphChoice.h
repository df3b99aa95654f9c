#pragma once

#include <QSGRendererInterface>
#include <QString>

// Which Qt Quick scene graph the window draws with. On a machine without a GPU, OpenGL runs on Mesa's
// software rasterizer (llvmpipe, softpipe) and fills every pixel of every frame on the CPU; Qt Quick's
// own software renderer redraws only the regions that changed and costs a tenth of it (see
// docs/rendering.md). A real GPU keeps OpenGL. VELQUOR_SCENE_GRAPH=opengl|software overrides the probe.
// Log tag "[Render]".
class SceneGraphChoice {
public:
    struct Decision {
        QSGRendererInterface::GraphicsApi api = QSGRendererInterface::OpenGL;
        QString reason;
    };

    // The rule: `renderer` is the OpenGL renderer string (empty when no context could be made),
    // `override` the environment's value (empty for none; an unknown value is ignored and said so).
    [[nodiscard]] static Decision decide(const QString& renderer, const QString& override);

    // The OpenGL renderer string of a throw-away context; empty when none can be made. Needs the
    // application object.
    [[nodiscard]] static QString probeRenderer();

    // Probes (unless overridden), decides, logs and sets the graphics API for every window to come.
    // Call after the application object exists and before the first window.
    static Decision apply();
};
