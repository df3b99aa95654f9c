// The host's choice of scene graph: OpenGL on a real GPU, software where OpenGL would run on the CPU or
// not at all, and the environment's override above both.
#include "adapters/SceneGraphChoice.h"

#include <QTest>

using Api = QSGRendererInterface::GraphicsApi;
Q_DECLARE_METATYPE(QSGRendererInterface::GraphicsApi)

class TestSceneGraphChoice : public QObject {
    Q_OBJECT

private slots:
    void decide_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QString>("override");
        QTest::addColumn<Api>("api");
        QTest::addColumn<QString>("reasonPart");

        const QString llvmpipe = QStringLiteral("llvmpipe (LLVM 15.0.6, 256 bits)");
        const QString intel = QStringLiteral("Mesa Intel(R) UHD Graphics 620 (KBL GT2)");
        const QString nvidia = QStringLiteral("NVIDIA GeForce GTX 1050/PCIe/SSE2");
        QTest::newRow("llvmpipe draws in software")
            << llvmpipe << QString() << Api::Software << QStringLiteral("llvmpipe");
        QTest::newRow("softpipe draws in software")
            << QStringLiteral("softpipe") << QString() << Api::Software << QStringLiteral("on the CPU");
        QTest::newRow("swrast draws in software")
            << QStringLiteral("Software Rasterizer") << QString() << Api::Software << QStringLiteral("CPU");
        QTest::newRow("no context draws in software")
            << QString() << QString() << Api::Software << QStringLiteral("no OpenGL context");
        QTest::newRow("intel keeps OpenGL") << intel << QString() << Api::OpenGL << QStringLiteral("Intel");
        QTest::newRow("nvidia keeps OpenGL")
            << nvidia << QString() << Api::OpenGL << QStringLiteral("NVIDIA");
        QTest::newRow("override opengl on llvmpipe")
            << llvmpipe << QStringLiteral("opengl") << Api::OpenGL << QStringLiteral("VELQUOR_SCENE_GRAPH");
        QTest::newRow("override software on a GPU") << intel << QStringLiteral(" Software ") << Api::Software
                                                    << QStringLiteral("VELQUOR_SCENE_GRAPH");
        QTest::newRow("override opengl without a probe")
            << QString() << QStringLiteral("OPENGL") << Api::OpenGL << QStringLiteral("asked for");
        QTest::newRow("unknown override is ignored on a GPU")
            << nvidia << QStringLiteral("vulkan") << Api::OpenGL << QStringLiteral("vulkan is not");
        QTest::newRow("unknown override is ignored on llvmpipe")
            << llvmpipe << QStringLiteral("fast") << Api::Software << QStringLiteral("fast is not");
    }
    void decide()
    {
        QFETCH(QString, renderer);
        QFETCH(QString, override);
        QFETCH(Api, api);
        QFETCH(QString, reasonPart);
        const SceneGraphChoice::Decision decision = SceneGraphChoice::decide(renderer, override);
        QCOMPARE(decision.api, api);
        QVERIFY2(decision.reason.contains(reasonPart, Qt::CaseInsensitive), qPrintable(decision.reason));
    }
};

QTEST_GUILESS_MAIN(TestSceneGraphChoice)
#include "tst_scene_graph_choice.moc"
