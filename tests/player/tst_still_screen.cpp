// A screen on which nothing moves draws nothing: once the picture has faded in, the whole player (real
// root, overlays, watermark) asks the scene graph for no frame while its clock runs on; the clock
// overlay, which does change, draws once a second. Frames are counted as the window presents them.
#include "PlayerView.h"

#include <QQuickWindow>
#include <QTest>

using Json = nlohmann::ordered_json;

namespace {
Json pictureScreen(bool clock)
{
    return {
        {"screen", {{"revision", 1}}},
        {"clock", {{"enabled", clock}, {"position", "top_left"}, {"format", "24h"}, {"show_date", true}}},
        {"ticker", {{"enabled", false}}},
        {"playlist",
         {{"id", 1},
          {"items", {{{"id", 1}, {"type", "image"}, {"duration", 3600}, {"url", "/media/sample-1.png"}}}}}}};
}
} // namespace

class TestStillScreen : public QObject {
    Q_OBJECT

private slots:
    void framesAfterTheFade_data()
    {
        QTest::addColumn<bool>("clock");
        QTest::addColumn<bool>("drawsFrames");
        QTest::newRow("picture alone draws nothing") << false << false;
        QTest::newRow("picture with the clock draws its seconds") << true << true;
    }
    void framesAfterTheFade()
    {
        QFETCH(bool, clock);
        QFETCH(bool, drawsFrames);
        PlayerView view(pictureScreen(clock));
        QVERIFY(view.ui.load(1280, 720));
        QVERIFY(view.settle());
        QTRY_VERIFY(view.pictureShown());

        int frames = 0;
        QObject::connect(view.ui.window(), &QQuickWindow::frameSwapped, view.ui.window(),
                         [&frames] { ++frames; });
        // The last frames of the fade and of the watermark's entrance are let through first.
        QVERIFY(QTest::qWaitFor(
            [&frames] {
                const int before = frames;
                QTest::qWait(200);
                return frames == before;
            },
            5000));
        frames = 0;

        // Five seconds on the player's clock (heartbeats, the clock's turns), then time for a frame.
        QVERIFY(view.advance(5000));
        QTest::qWait(300);
        if (drawsFrames)
            QVERIFY2(frames >= 1, qPrintable(QString::number(frames)));
        else
            QCOMPARE(frames, 0);
    }
};

QTEST_MAIN(TestStillScreen)
#include "tst_still_screen.moc"
