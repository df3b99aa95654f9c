// bench_scene SCENE.qml: shows the scene full screen size (1920x1080) with the bundled fonts; the
// scene reads its variant from the environment (MODE, FPS). For bench/overlays/choices.sh.
#include "shell/FontSetup.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQuickView>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    if (argc < 2)
        return 2;
    FontSetup::installBundledFonts();
    QQuickView view;
    view.setInitialProperties({{QStringLiteral("mode"), qEnvironmentVariable("MODE")},
                               {QStringLiteral("fps"), qEnvironmentVariableIntValue("FPS")},
                               {QStringLiteral("picture"), qEnvironmentVariable("PICTURE")}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[1])));
    if (!view.errors().isEmpty())
        return 1;
    view.resize(1920, 1080);
    view.show();
    return QGuiApplication::exec();
}
