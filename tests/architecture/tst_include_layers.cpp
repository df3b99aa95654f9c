// The library's folders form layers that only point down; this reads every include of app/ and fails on
// one that points up, naming the file and the line.
#include "IncludeLayers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
void writeFile(const QDir& root, const QString& path, const QByteArray& text)
{
    QVERIFY(root.mkpath(QFileInfo(root.filePath(path)).path()));
    QFile file(root.filePath(path));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}
} // namespace

class TestIncludeLayers : public QObject {
    Q_OBJECT

private slots:
    void applicationPointsOnlyDown()
    {
        IncludeLayers layers = IncludeLayers::application();
        layers.scan(QStringLiteral(VELQUOR_APP_DIR));
        const QString report = layers.report();
        qInfo().noquote() << "\n" << report;
        QVERIFY(!layers.counts().isEmpty());
        QVERIFY2(layers.violations().isEmpty() && layers.unplacedFiles().isEmpty(), qPrintable(report));
    }

    void checkerFlags_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("include");
        QTest::addColumn<bool>("flagged");

        QTest::newRow("service includes the player")
            << "cache/Store.cpp" << QByteArray("player/Screen.h") << true;
        QTest::newRow("model includes a service") << "model/Record.h" << QByteArray("cache/Store.h") << true;
        QTest::newRow("player includes a sibling screen")
            << "player/Screen.cpp" << QByteArray("screens/Dialog.h") << true;
        QTest::newRow("video includes pictures beside it")
            << "media/video/Clip.cpp" << QByteArray("media/image/Picture.h") << true;
        QTest::newRow("include of an unplaced folder")
            << "player/Screen.cpp" << QByteArray("extra/Thing.h") << true;
        QTest::newRow("player includes a service")
            << "player/Screen.cpp" << QByteArray("cache/Store.h") << false;
        QTest::newRow("server includes the state step before it")
            << "server/Client.cpp" << QByteArray("state/Token.h") << false;
        QTest::newRow("announcement includes the item framework")
            << "items/announcement/Card.cpp" << QByteArray("items/View.h") << false;
        QTest::newRow("own folder") << "cache/Store.cpp" << QByteArray("cache/Store.h") << false;
    }

    void checkerFlags()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, include);
        QFETCH(bool, flagged);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir root(dir.path());
        for (const char* header : {"player/Screen.h", "screens/Dialog.h", "cache/Store.h", "state/Token.h",
                                   "media/image/Picture.h", "items/View.h", "extra/Thing.h"})
            writeFile(root, QString::fromLatin1(header), "#pragma once\n");
        writeFile(root, file, "// a source\n#include <QString>\n\n#include \"" + include + "\"\n");

        IncludeLayers layers = IncludeLayers::application();
        layers.scan(dir.path());
        const bool found =
            std::any_of(layers.violations().cbegin(), layers.violations().cend(), [&](const auto& violation) {
                return violation.file == file && violation.line == 4 &&
                       violation.target == QString::fromLatin1(include);
            });
        QCOMPARE(found, flagged);
        if (flagged)
            QVERIFY(layers.report().contains(file + QStringLiteral(":4 includes ") +
                                             QString::fromLatin1(include)));
    }

    void fileOutsideEveryLayerIsReported()
    {
        QTemporaryDir dir;
        const QDir root(dir.path());
        writeFile(root, QStringLiteral("gadgets/Thing.cpp"), "int x;\n");
        IncludeLayers layers = IncludeLayers::application();
        layers.scan(dir.path());
        QCOMPARE(layers.unplacedFiles(), QStringList{QStringLiteral("gadgets/Thing.cpp")});
    }
};

QTEST_GUILESS_MAIN(TestIncludeLayers)
#include "tst_include_layers.moc"
