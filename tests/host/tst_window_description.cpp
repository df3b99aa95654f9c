// The window's interface description: what a file says, what is left at the defaults, where it is found.
#include "kiosk/WindowDescription.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Style = WindowDescription::Style;

class TestWindowDescription : public QObject {
    Q_OBJECT

private slots:
    void reading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("pointerHideMs");
        QTest::addColumn<bool>("problem");
        const QRect defaults = WindowDescription::kDefaultFrame;
        QTest::newRow("everything given")
            << QByteArray(R"({"frame":{"x":100,"y":50,"width":800,"height":600},"style":"framed",)"
                          R"("hide_pointer_after_ms":5000})")
            << QRect(100, 50, 800, 600) << int(Style::Framed) << 5000 << false;
        QTest::newRow("empty object is the kiosk default")
            << QByteArray("{}") << defaults << int(Style::FullScreen) << 3000 << false;
        QTest::newRow("frameless panel without a place starts at 0,0")
            << QByteArray(R"({"frame":{"width":1920,"height":540},"style":"frameless"})")
            << QRect(0, 0, 1920, 540) << int(Style::Frameless) << 3000 << false;
        QTest::newRow("pointer never hidden") << QByteArray(R"({"hide_pointer_after_ms":0})") << defaults
                                              << int(Style::FullScreen) << 0 << false;
        QTest::newRow("unknown style keeps full screen, the rest is read")
            << QByteArray(R"({"style":"maximised","frame":{"width":640,"height":480}})")
            << QRect(0, 0, 640, 480) << int(Style::FullScreen) << 3000 << true;
        QTest::newRow("zero-sized frame is ignored") << QByteArray(R"({"frame":{"width":0,"height":480}})")
                                                     << defaults << int(Style::FullScreen) << 3000 << true;
        QTest::newRow("negative pointer time is ignored")
            << QByteArray(R"({"hide_pointer_after_ms":-1})") << defaults << int(Style::FullScreen) << 3000
            << true;
        QTest::newRow("not JSON") << QByteArray("frame = 800x600") << defaults << int(Style::FullScreen)
                                  << 3000 << true;
        QTest::newRow("a list instead of an object")
            << QByteArray("[1,2]") << defaults << int(Style::FullScreen) << 3000 << true;
    }
    void reading()
    {
        QFETCH(QByteArray, json);
        QFETCH(QRect, frame);
        QFETCH(int, style);
        QFETCH(int, pointerHideMs);
        QFETCH(bool, problem);
        const WindowDescription description = WindowDescription::fromJson(json);
        QCOMPARE(description.frame(), frame);
        QCOMPARE(int(description.style()), style);
        QCOMPARE(description.pointerHideMs(), pointerHideMs);
        QCOMPARE(!description.problem().isEmpty(), problem);
    }

    void foundBesideTheExecutableFirst_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("expectedSource");
        QTest::newRow("build tree: beside the executable") << true << false << QStringLiteral("bin");
        QTest::newRow("installed: in the data folder") << false << true << QStringLiteral("share");
        QTest::newRow("both: the one beside wins") << true << true << QStringLiteral("bin");
        QTest::newRow("none: the defaults") << false << false << QString();
    }
    void foundBesideTheExecutableFirst()
    {
        QFETCH(bool, beside);
        QFETCH(bool, installed);
        QFETCH(QString, expectedSource);
        QTemporaryDir prefix;
        QDir root(prefix.path());
        QVERIFY(root.mkpath(QStringLiteral("bin")) && root.mkpath(QStringLiteral("share/velquor")));
        const auto write = [&](const QString& folder, int width) {
            QFile file(root.filePath(folder + QLatin1Char('/') + WindowDescription::kFileName));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral(R"({"style":"framed","frame":{"width":%1,"height":400}})")
                           .arg(width)
                           .toUtf8());
        };
        if (beside)
            write(QStringLiteral("bin"), 500);
        if (installed)
            write(QStringLiteral("share/velquor"), 700);

        const WindowDescription description = WindowDescription::find(root.filePath(QStringLiteral("bin")));
        if (expectedSource.isEmpty()) {
            QVERIFY(description.source().isEmpty());
            QCOMPARE(description.style(), Style::FullScreen);
            QVERIFY(!description.problem().isEmpty());
            return;
        }
        QCOMPARE(description.source(),
                 root.filePath(expectedSource == u"bin" ? QStringLiteral("bin/")
                                                        : QStringLiteral("share/velquor/")) +
                     WindowDescription::kFileName);
        QCOMPARE(description.frame().width(), expectedSource == u"bin" ? 500 : 700);
        QVERIFY(description.problem().isEmpty());
    }

    void shippedDescriptionIsTheKioskDefault()
    {
        const WindowDescription description =
            WindowDescription::fromFile(QStringLiteral(VELQUOR_SHIPPED_WINDOW));
        QVERIFY2(description.problem().isEmpty(), qPrintable(description.problem()));
        QCOMPARE(description.style(), Style::FullScreen);
        QCOMPARE(description.pointerHideMs(), 3000);
    }
};

QTEST_APPLESS_MAIN(TestWindowDescription)
#include "tst_window_description.moc"
