#include "MediaCacheFixture.h"
#include "cache/CacheFileName.h"
#include "media/image/ImageServices.h"
#include "media/image/NetworkImageLoader.h"
#include "media/image/SignageNetworkImage.h"

#include <QBuffer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

constexpr QRgb kBackground = 0xffff00ff; // magenta: whatever is not drawn by the picture
const QList<QRgb> kStripes = {0xffff0000, 0xff0000ff, 0xffffff00, 0xff00ffff};

// Four vertical stripes, 50 x 100 each: which of them show tells the fit apart.
QByteArray stripesPng()
{
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 4; ++i)
        painter.fillRect(i * 50, 0, 50, 100, QColor::fromRgb(kStripes[i]));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray solidPng(QRgb colour)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray kRedSquareSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                                 R"(<rect width="100" height="100" fill="#ff0000"/></svg>)";

bool sameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

// Where a shot differs from what it should show, as "(x, y) is #rrggbb, not #rrggbb"; empty when it
// shows all of it.
QString wrongPixels(const QImage& shot, const QList<QPair<QPoint, QRgb>>& expected)
{
    QStringList wrong;
    for (const auto& [point, colour] : expected) {
        if (!sameColour(shot.pixel(point), colour))
            wrong << QStringLiteral("(%1, %2) is %3, not %4")
                         .arg(point.x())
                         .arg(point.y())
                         .arg(QColor(shot.pixel(point)).name(), QColor(colour).name());
    }
    return wrong.join(QStringLiteral("; "));
}

// Nothing drawn around the view's box at (50, 50), 100 x 100, nor at the window's corner, where a
// picture drawn without its item's position would land.
const QList<QPoint> kOutsideTheBox = {QPoint(45, 100),  QPoint(155, 100), QPoint(100, 45),
                                      QPoint(100, 155), QPoint(25, 50),   QPoint(75, 25)};

// What differs from the stripes with contain in the view's box (a band from y 75 to 125).
QString stripesMisdrawn(const QImage& shot)
{
    QList<QPair<QPoint, QRgb>> expected = {{QPoint(55, 100), kStripes[0]},
                                           {QPoint(80, 100), kStripes[1]},
                                           {QPoint(120, 100), kStripes[2]},
                                           {QPoint(145, 100), kStripes[3]}};
    for (const QPoint& outside : kOutsideTheBox)
        expected.append({outside, kBackground});
    return wrongPixels(shot, expected);
}

// What differs from the black box of a picture still loading, over the view's box only.
QString blackBoxMisdrawn(const QImage& shot)
{
    QList<QPair<QPoint, QRgb>> expected = {
        {QPoint(55, 55), 0xff000000}, {QPoint(100, 100), 0xff000000}, {QPoint(145, 145), 0xff000000}};
    for (const QPoint& outside : kOutsideTheBox)
        expected.append({outside, kBackground});
    return wrongPixels(shot, expected);
}

} // namespace

// A window with one picture view at (50, 50), 100 x 100, over a magenta background.
class ImageRig {
public:
    explicit ImageRig(RetrySpread spread = {})
        : services(*f.cache, f.clock, std::move(spread))
    {
        window.setColor(QColor::fromRgb(kBackground));
        window.resize(200, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    ~ImageRig() { delete image; }

    SignageNetworkImage* create(const QString& url, VideoFitMode::Value fit = VideoFitMode::Contain,
                                const QByteArray& errorView = {})
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Velquor\nSignageNetworkImage { x: 50; y: 50; width: 100; "
                          "height: 100; " +
                              (errorView.isEmpty() ? QByteArray() : "errorView: " + errorView) + " }",
                          QUrl(QStringLiteral("qrc:/test/Image.qml")));
        QObject* object = component.createWithInitialProperties(
            {{QStringLiteral("services"), QVariant::fromValue(&services)},
             {QStringLiteral("url"), url},
             {QStringLiteral("fit"), QVariant::fromValue(fit)}});
        image = qobject_cast<SignageNetworkImage*>(object);
        if (!image) {
            qWarning() << component.errors();
            return nullptr;
        }
        image->setParentItem(window.contentItem());
        return image;
    }

    // Waits for a condition while the cache's pauses pass on the clock.
    template <typename Predicate> [[nodiscard]] bool waitFor(Predicate done, int timeoutMs = 10000)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done()) {
            if (elapsed.elapsed() > timeoutMs)
                return false;
            if (f.cache->isPausing())
                f.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
            else
                QTest::qWait(2);
        }
        return true;
    }

    // Waits for the n-th failure's recovery to end, without moving the clock past that moment: the
    // retry timer, if any, started just now.
    [[nodiscard]] bool recoveryEnded(int failures)
    {
        return waitFor([&] {
            const SignageNetworkImage* current = image.data();
            return failureLines().size() == failures && current && !current->isRecovering();
        });
    }

    [[nodiscard]] QImage grab()
    {
        QTest::qWait(30);
        return window.grabWindow();
    }
    [[nodiscard]] QStringList failureLines() const
    {
        return f.log.linesContaining(QStringLiteral("[SignageNetworkImage] Error loading image ("));
    }
    [[nodiscard]] int requestsTo(const QString& path) const { return f.simulator.requestCount(path); }

    MediaCacheFixture f;
    ImageServices services;
    QQmlEngine engine;
    QQuickWindow window;
    QPointer<SignageNetworkImage> image;
};

Q_DECLARE_METATYPE(VideoFitMode::Value)

// The picture view against a server on loopback: where the picture comes from, when it switches, how it
// recovers, and how it is drawn.
class TestSignageNetworkImage : public QObject {
    Q_OBJECT

private slots:
    void aCachedPictureIsShownWithoutAnyRequest()
    {
        ImageRig rig;
        rig.f.simulator.addFile(QStringLiteral("/media/pic.png"), stripesPng(), "image/png");
        QVERIFY(rig.f.fetch(rig.f.url(QStringLiteral("/media/pic.png")), true));
        rig.f.simulator.clearRequests();

        SignageNetworkImage* image = rig.create(QStringLiteral("/media/pic.png"));
        QVERIFY(image);
        QTRY_COMPARE(image->status(), SignageNetworkImage::Status::Ready);
        QCOMPARE(image->pictureSource(), SignageNetworkImage::PictureSource::LocalFile);
        QCOMPARE(image->resolvedUrl(), rig.f.url(QStringLiteral("/media/pic.png")));
        QTest::qWait(100);
        QCOMPARE(rig.f.simulator.requests().size(), 0);
        QVERIFY(sameColour(rig.grab().pixel(62, 100), kStripes[0]));
    }

    void aNewPictureComesFromTheNetworkThenFromTheFileWithoutAReload()
    {
        ImageRig rig;
        rig.f.token = QStringLiteral("tok-image-view");
        rig.f.simulator.addFile(QStringLiteral("/media/pic.png"), stripesPng(), "image/png");
        // The cache is busy with a slow video, so the picture's own download waits behind it.
        SimulatedResponse slow = SimulatedResponse::raw(200, "video/mp4", QByteArray(40000, 'v'));
        slow.delayBeforeHeadersMs = 400;
        rig.f.simulator.setRoute("GET", QStringLiteral("/media/slow.mp4"), slow);
        rig.f.cache->fetchMedia(rig.f.url(QStringLiteral("/media/slow.mp4")));
        QTRY_COMPARE(rig.requestsTo(QStringLiteral("/media/slow.mp4")), 1);

        SignageNetworkImage* image = rig.create(QStringLiteral("/media/pic.png"));
        QVERIFY(image);
        QList<SignageNetworkImage::Status> statuses;
        QList<SignageNetworkImage::PictureSource> sources;
        connect(image, &SignageNetworkImage::statusChanged, this, [&] { statuses << image->status(); });
        connect(image, &SignageNetworkImage::pictureSourceChanged, this,
                [&] { sources << image->pictureSource(); });

        QTRY_COMPARE(image->pictureSource(), SignageNetworkImage::PictureSource::Network);
        QCOMPARE(image->status(), SignageNetworkImage::Status::Ready);
        QVERIFY(!rig.f.cache->isCached(image->resolvedUrl(), true));
        // Faded in where the view is (the file's download waits for the clock meanwhile).
        QTRY_VERIFY(!image->isFading());
        QCOMPARE(image->pictureSource(), SignageNetworkImage::PictureSource::Network);
        QCOMPARE(stripesMisdrawn(rig.grab()), QString());
        // The network picture asks with the media headers, the token included.
        const RecordedRequest request = rig.f.simulator.requestsTo(QStringLiteral("/media/pic.png")).value(0);
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-image-view"));
        QCOMPARE(request.header("user-agent"), QByteArray("Velquor/2.4.1+57"));

        QVERIFY(rig.waitFor(
            [&] { return image->pictureSource() == SignageNetworkImage::PictureSource::LocalFile; }));
        QCOMPARE(image->localFile(), rig.f.cache->findCachedFile(image->resolvedUrl(), true));
        QCOMPARE(stripesMisdrawn(rig.grab()), QString());
        // One Ready, never back to the black box in between.
        QCOMPARE(statuses, QList<SignageNetworkImage::Status>{SignageNetworkImage::Status::Ready});
        QCOMPARE(sources,
                 QList<SignageNetworkImage::PictureSource>({SignageNetworkImage::PictureSource::Network,
                                                            SignageNetworkImage::PictureSource::LocalFile}));
        QCOMPARE(rig.requestsTo(QStringLiteral("/media/pic.png")), 2);
    }

    void aMissingPictureIsRetriedTwiceThenLeftAlone_data()
    {
        QTest::addColumn<double>("draw"); // below 0: no random source
        QTest::addColumn<int>("firstWaitMs");
        QTest::addColumn<int>("secondWaitMs");
        QTest::newRow("exact: after 2 s and 4 s") << -1.0 << 2000 << 4000;
        QTest::newRow("lowest draw: a quarter early") << 0.0 << 1500 << 3000;
        QTest::newRow("highest draw: a quarter late") << 0.999999 << 2500 << 5000;
    }
    // Each wait 2 s, then 4 s, give or take a quarter: a picture that every display lost at once (its
    // server went away) is not asked for again by all of them in the same instant.
    void aMissingPictureIsRetriedTwiceThenLeftAlone()
    {
        QFETCH(double, draw);
        QFETCH(int, firstWaitMs);
        QFETCH(int, secondWaitMs);
        ImageRig rig(draw < 0 ? RetrySpread() : RetrySpread([draw] { return draw; }));
        rig.f.simulator.setRoute("GET", QStringLiteral("/media/missing.png"),
                                 SimulatedResponse::raw(404, "text/html", "not here"));
        SignageNetworkImage* image = rig.create(QStringLiteral("/media/missing.png"));
        QVERIFY(image);
        const QString path = QStringLiteral("/media/missing.png");
        const QString line = QStringLiteral("[SignageNetworkImage] Error loading image (") +
                             image->resolvedUrl() + QStringLiteral("): HTTP status 404");

        // The retry timer starts when the cache's priority fetch has come back empty.
        QVERIFY(rig.recoveryEnded(1));
        QCOMPARE(rig.failureLines(), QStringList{line});
        QCOMPARE(image->status(), SignageNetworkImage::Status::Error);
        QVERIFY(image->errorItem() && image->errorItem()->isVisible());

        rig.f.clock.advanceBy(firstWaitMs - 1);
        QCOMPARE(image->retryCount(), 0);
        rig.f.clock.advanceBy(1);
        QCOMPARE(image->retryCount(), 1);
        QVERIFY(rig.recoveryEnded(2));
        QCOMPARE(rig.failureLines().last(), line);

        rig.f.clock.advanceBy(secondWaitMs - 1);
        QCOMPARE(image->retryCount(), 1);
        rig.f.clock.advanceBy(1);
        QCOMPARE(image->retryCount(), 2);
        QVERIFY(rig.recoveryEnded(3));

        // And then no more: neither the view nor the cache asks again.
        QVERIFY(rig.waitFor([&] { return !rig.f.cache->isWorkerRunning(); }));
        const int requests = rig.requestsTo(path);
        rig.f.clock.advanceBy(60000);
        QTest::qWait(100);
        QCOMPARE(rig.failureLines().size(), 3);
        QCOMPARE(rig.requestsTo(path), requests);
        QCOMPARE(image->retryCount(), 2);
        QCOMPARE(image->status(), SignageNetworkImage::Status::Error);
    }

    // A picture that is still missing after its retries stays on its error view only until its file
    // comes (a download for anyone: the playlist's precaching, another view) or its item's next turn.
    void aPictureThatGaveUpComesBack_data()
    {
        QTest::addColumn<bool>("byItsTurn");
        QTest::newRow("its file is downloaded for someone else") << false;
        QTest::newRow("its item's turn comes again") << true;
    }
    void aPictureThatGaveUpComesBack()
    {
        QFETCH(bool, byItsTurn);
        ImageRig rig;
        const QString path = QStringLiteral("/media/late.png");
        rig.f.simulator.setRoute("GET", path, SimulatedResponse::raw(404, "text/html", "not yet"));
        SignageNetworkImage* image = rig.create(path);
        QVERIFY(image);
        QVERIFY(rig.recoveryEnded(1));
        rig.f.clock.advanceBy(2000);
        QVERIFY(rig.recoveryEnded(2));
        rig.f.clock.advanceBy(4000);
        QVERIFY(rig.recoveryEnded(3));
        QVERIFY(rig.waitFor([&] { return !rig.f.cache->isWorkerRunning(); }));
        QCOMPARE(image->status(), SignageNetworkImage::Status::Error);

        rig.f.simulator.clearRoutes();
        rig.f.simulator.addFile(path, stripesPng(), "image/png");
        if (byItsTurn) {
            // The order that draws the most: the black box, the network picture fading in, then the file.
            // The cache's own download of the picture waits behind a held one, and the view's request is
            // held until the box has been seen.
            const QString other = QStringLiteral("/media/held.mp4");
            SimulatedResponse heldVideo = SimulatedResponse::raw(200, "video/mp4", QByteArray(1000, 'v'));
            heldVideo.held = true;
            rig.f.simulator.setRoute("GET", other, heldVideo);
            (void)rig.f.cache->fetchMedia(rig.f.url(other));
            QTRY_COMPARE(rig.requestsTo(other), 1);
            SimulatedResponse heldPicture = SimulatedResponse::raw(200, "image/png", stripesPng());
            heldPicture.held = true;
            heldPicture.repeat = 1;
            rig.f.simulator.setRoute("GET", path, heldPicture);
            const int asked = rig.requestsTo(path);
            image->setProperty("turn", 1);
            QTRY_COMPARE(rig.requestsTo(path), asked + 1);
            QCOMPARE(image->status(), SignageNetworkImage::Status::Loading);
            QCOMPARE(blackBoxMisdrawn(rig.grab()), QString());

            QCOMPARE(rig.f.simulator.releasePiece(), 2);
            QTRY_COMPARE(image->pictureSource(), SignageNetworkImage::PictureSource::Network);
            QTRY_VERIFY(!image->isFading());
            QCOMPARE(image->pictureSource(), SignageNetworkImage::PictureSource::Network);
            QCOMPARE(stripesMisdrawn(rig.grab()), QString());
        } else {
            (void)rig.f.cache->fetchMedia(rig.f.url(path), false, true);
        }
        QVERIFY(rig.waitFor(
            [&] { return image->pictureSource() == SignageNetworkImage::PictureSource::LocalFile; }));
        QCOMPARE(image->status(), SignageNetworkImage::Status::Ready);
        QVERIFY(!image->errorItem() || !image->errorItem()->isVisible());
        QCOMPARE(stripesMisdrawn(rig.grab()), QString());

        // A picture that shows is left as it is by the next turn.
        QVERIFY(rig.waitFor([&] { return !rig.f.cache->isWorkerRunning(); }));
        const quint64 generation = image->generation();
        const int requests = rig.requestsTo(path);
        image->setProperty("turn", 2);
        QTest::qWait(50);
        QCOMPARE(image->generation(), generation);
        QCOMPARE(rig.requestsTo(path), requests);
        QCOMPARE(image->status(), SignageNetworkImage::Status::Ready);
    }

    void aNewUrlCancelsTheRetryAndStartsOver()
    {
        ImageRig rig;
        rig.f.simulator.setRoute("GET", QStringLiteral("/media/missing.png"),
                                 SimulatedResponse::raw(404, "text/html", "not here"));
        rig.f.simulator.addFile(QStringLiteral("/media/pic.png"), stripesPng(), "image/png");
        SignageNetworkImage* image = rig.create(QStringLiteral("/media/missing.png"));
        QVERIFY(image);
        QVERIFY(rig.recoveryEnded(1));
        rig.f.clock.advanceBy(2000);
        QCOMPARE(image->retryCount(), 1);
        QVERIFY(rig.recoveryEnded(2));
        const quint64 generation = image->generation();

        image->setUrl(QStringLiteral("/media/pic.png"));
        QCOMPARE(image->retryCount(), 0);
        QCOMPARE(image->generation(), generation + 1);
        QVERIFY(rig.waitFor([&] { return image->status() == SignageNetworkImage::Status::Ready; }));
        QVERIFY(rig.waitFor([&] { return !rig.f.cache->isWorkerRunning(); }));
        const int missing = rig.requestsTo(QStringLiteral("/media/missing.png"));
        rig.f.clock.advanceBy(10000);
        QTest::qWait(100);
        QCOMPARE(rig.requestsTo(QStringLiteral("/media/missing.png")), missing);
        QCOMPARE(image->retryCount(), 0);
    }

    void aLateResultOfAnOldUrlIsDropped()
    {
        ImageRig rig;
        SimulatedResponse slowRed = SimulatedResponse::raw(200, "image/png", solidPng(0xffff0000));
        slowRed.delayBeforeHeadersMs = 300;
        rig.f.simulator.setRoute("GET", QStringLiteral("/media/red.png"), slowRed);
        rig.f.simulator.addFile(QStringLiteral("/media/blue.png"), solidPng(0xff0000ff), "image/png");
        SignageNetworkImage* image = rig.create(QStringLiteral("/media/red.png"), VideoFitMode::Fill);
        QVERIFY(image);
        QTRY_VERIFY(rig.requestsTo(QStringLiteral("/media/red.png")) >= 1);
        image->setUrl(QStringLiteral("/media/blue.png"));
        QVERIFY(rig.waitFor([&] { return image->status() == SignageNetworkImage::Status::Ready; }));
        QVERIFY(rig.waitFor([&] { return !rig.f.cache->isWorkerRunning(); }));
        QTest::qWait(400);
        QCOMPARE(image->picture().pixel(20, 20), 0xff0000ffu);
    }

    void anEmptyUrlShowsTheErrorViewAndAsksNothing()
    {
        ImageRig rig;
        SignageNetworkImage* image = rig.create(QStringLiteral("   "));
        QVERIFY(image);
        QCOMPARE(image->status(), SignageNetworkImage::Status::Error);
        QVERIFY(image->errorItem());
        QCOMPARE(image->errorItem()->size(), QSizeF(100, 100));
        QTest::qWait(50);
        QCOMPARE(rig.f.simulator.requests().size(), 0);
        QVERIFY(!rig.f.cache->isWorkerRunning());
        // The default error view: a black box (its icon is faint and small, the corners stay black).
        const QImage shot = rig.grab();
        QVERIFY(sameColour(shot.pixel(55, 55), 0xff000000));
        QVERIFY(sameColour(shot.pixel(20, 20), kBackground));
    }

    void aGivenErrorViewReplacesTheDefault_data()
    {
        QTest::addColumn<QByteArray>("errorView");
        QTest::addColumn<QRgb>("inside");

        QTest::newRow("a red error view")
            << QByteArray("Component { Rectangle { color: \"#ff0000\" } }") << QRgb(0xffff0000);
        QTest::newRow("a zero-size error view leaves the background")
            << QByteArray("Component { Item { width: 0; height: 0 } }") << kBackground;
    }
    void aGivenErrorViewReplacesTheDefault()
    {
        QFETCH(QByteArray, errorView);
        QFETCH(QRgb, inside);
        ImageRig rig;
        SignageNetworkImage* image = rig.create(QString(), VideoFitMode::Contain, errorView);
        QVERIFY(image);
        QCOMPARE(image->status(), SignageNetworkImage::Status::Error);
        QVERIFY(sameColour(rig.grab().pixel(100, 100), inside));
    }

    void picturesAreFittedCentredAndClipped_data()
    {
        QTest::addColumn<VideoFitMode::Value>("fit");
        QTest::addColumn<QList<QRgb>>("row"); // at x = 55, 80, 120, 145 and y = 100
        QTest::addColumn<QRgb>("top");        // at (90, 55)

        QTest::newRow("contain shows all four stripes in a band")
            << VideoFitMode::Contain << QList<QRgb>{kStripes[0], kStripes[1], kStripes[2], kStripes[3]}
            << kBackground;
        QTest::newRow("fill stretches all four over the box")
            << VideoFitMode::Fill << QList<QRgb>{kStripes[0], kStripes[1], kStripes[2], kStripes[3]}
            << kStripes[1];
        QTest::newRow("cover shows the middle two and crops the rest")
            << VideoFitMode::Cover << QList<QRgb>{kStripes[1], kStripes[1], kStripes[2], kStripes[2]}
            << kStripes[1];
    }
    void picturesAreFittedCentredAndClipped()
    {
        QFETCH(VideoFitMode::Value, fit);
        QFETCH(QList<QRgb>, row);
        QFETCH(QRgb, top);
        ImageRig rig;
        rig.f.simulator.addFile(QStringLiteral("/media/pic.png"), stripesPng(), "image/png");
        QVERIFY(rig.f.fetch(rig.f.url(QStringLiteral("/media/pic.png")), true));
        SignageNetworkImage* image = rig.create(QStringLiteral("/media/pic.png"), fit);
        QVERIFY(image);
        QTRY_COMPARE(image->status(), SignageNetworkImage::Status::Ready);
        const QImage shot = rig.grab();
        const QList<int> xs = {55, 80, 120, 145};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(sameColour(shot.pixel(xs[i], 100), row[i]), qPrintable(QString::number(i)));
        QVERIFY(sameColour(shot.pixel(90, 55), top));
        // Nothing outside the box, whatever the fit.
        for (const QPoint& outside : {QPoint(45, 100), QPoint(155, 100), QPoint(100, 45), QPoint(100, 155)})
            QVERIFY(sameColour(shot.pixel(outside), kBackground));
    }

    void changingTheFitRedrawsWithoutReloading()
    {
        ImageRig rig;
        rig.f.simulator.addFile(QStringLiteral("/media/pic.png"), stripesPng(), "image/png");
        QVERIFY(rig.f.fetch(rig.f.url(QStringLiteral("/media/pic.png")), true));
        SignageNetworkImage* image = rig.create(QStringLiteral("/media/pic.png"));
        QVERIFY(image);
        QTRY_COMPARE(image->status(), SignageNetworkImage::Status::Ready);
        const quint64 generation = image->generation();
        image->setFit(VideoFitMode::Cover);
        QCOMPARE(image->generation(), generation);
        QVERIFY(sameColour(rig.grab().pixel(55, 100), kStripes[1]));
    }

    void anUpperCaseSvgExtensionIsDrawnAsSvg()
    {
        ImageRig rig;
        rig.f.simulator.addFile(QStringLiteral("/media/logo.SVG"), kRedSquareSvg, "image/svg+xml");
        SignageNetworkImage* image = rig.create(QStringLiteral("/media/logo.SVG"));
        QVERIFY(image);
        QVERIFY(image->isSvg());
        QVERIFY(rig.waitFor([&] {
            return image->pictureSource() == SignageNetworkImage::PictureSource::LocalFile &&
                   image->status() == SignageNetworkImage::Status::Ready;
        }));
        // Rasterised at the view's size, not scaled up from the document's 100 px.
        QCOMPARE(image->picture().size(), QSize(100, 100) * rig.window.effectiveDevicePixelRatio());
        QVERIFY(image->localFile()->endsWith(QStringLiteral(".svg")));
        QVERIFY(sameColour(rig.grab().pixel(100, 100), 0xffff0000));
    }

    void anUnreadableCachedFileFallsBackToTheNetwork()
    {
        ImageRig rig;
        rig.f.token = QStringLiteral("tok-fallback");
        rig.f.simulator.addFile(QStringLiteral("/media/pic.png"), stripesPng(), "image/png");
        const QString key = rig.f.url(QStringLiteral("/media/pic.png"));
        QVERIFY(QDir().mkpath(rig.f.cacheFolder()));
        QFile broken(rig.f.cacheFolder() + u'/' + cacheFileName(key, true));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(500, '#'));
        broken.close();

        SignageNetworkImage* image = rig.create(QStringLiteral("/media/pic.png"));
        QVERIFY(image);
        QVERIFY(rig.waitFor(
            [&] { return image->pictureSource() == SignageNetworkImage::PictureSource::Network; }));
        QVERIFY(!image->localFile());
        QCOMPARE(rig.requestsTo(QStringLiteral("/media/pic.png")), 1);
        // The fallback asks with the headers it had not needed for the file.
        QCOMPARE(
            rig.f.simulator.requestsTo(QStringLiteral("/media/pic.png")).value(0).header("authorization"),
            QByteArray("Bearer tok-fallback"));
        QVERIFY(rig.failureLines().isEmpty());
    }

    void anUnreadableCachedFileAndNoServerEndOnTheErrorView()
    {
        ImageRig rig;
        rig.f.simulator.setRoute("GET", QStringLiteral("/media/pic.png"),
                                 SimulatedResponse::raw(404, "text/html", "gone"));
        const QString key = rig.f.url(QStringLiteral("/media/pic.png"));
        QVERIFY(QDir().mkpath(rig.f.cacheFolder()));
        QFile broken(rig.f.cacheFolder() + u'/' + cacheFileName(key, true));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(500, '#'));
        broken.close();

        SignageNetworkImage* image = rig.create(QStringLiteral("/media/pic.png"));
        QVERIFY(image);
        // The priority fetch finds the same unreadable file; it is not shown again, the retries run.
        QVERIFY(rig.recoveryEnded(1));
        QCOMPARE(image->status(), SignageNetworkImage::Status::Error);
        rig.f.clock.advanceBy(2000);
        QVERIFY(rig.recoveryEnded(2));
        rig.f.clock.advanceBy(4000);
        QVERIFY(rig.recoveryEnded(3));
        rig.f.clock.advanceBy(60000);
        QTest::qWait(100);
        QCOMPARE(rig.failureLines().size(), 3);
        QCOMPARE(rig.requestsTo(QStringLiteral("/media/pic.png")), 3);
    }

    void clearingTheStorageEmptiesTheDecodedPictures()
    {
        ImageRig rig;
        rig.f.simulator.addFile(QStringLiteral("/media/pic.png"), stripesPng(), "image/png");
        SignageNetworkImage* image = rig.create(QStringLiteral("/media/pic.png"));
        QVERIFY(image);
        QTRY_COMPARE(image->status(), SignageNetworkImage::Status::Ready);
        QVERIFY(rig.services.loader().memoryCacheCount() > 0);
        (void)rig.f.cache->clearStorage();
        QCOMPARE(rig.services.loader().memoryCacheCount(), 0);
        QVERIFY(!rig.services.loader().isInMemory(image->resolvedUrl()));
        // What is on screen stays on screen.
        QCOMPARE(image->status(), SignageNetworkImage::Status::Ready);
    }

    void dataUrlsAreDrawnWithoutTheNetwork()
    {
        ImageRig rig;
        const QString url =
            QStringLiteral("data:image/png;base64,") + QString::fromLatin1(solidPng(0xff00ff00).toBase64());
        SignageNetworkImage* image = rig.create(url, VideoFitMode::Fill);
        QVERIFY(image);
        QTRY_COMPARE(image->status(), SignageNetworkImage::Status::Ready);
        QCOMPARE(image->picture().pixel(5, 5), 0xff00ff00u);
        QVERIFY(rig.waitFor([&] { return !rig.f.cache->isWorkerRunning(); }));
        QCOMPARE(rig.f.simulator.requests().size(), 0);
    }
};

QTEST_MAIN(TestSignageNetworkImage)
#include "tst_signage_network_image.moc"
