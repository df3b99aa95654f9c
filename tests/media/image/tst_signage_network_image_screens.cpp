#include "MediaCacheFixture.h"
#include "SampleContent.h"
#include "media/image/ImageServices.h"
#include "media/image/SignageNetworkImage.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

// The picture view on a real display (Xvfb): a picture from the cache and the default error view, full
// window. Screenshots go to VELQUOR_SCREENSHOT_DIR when it is set.
class TestSignageNetworkImageScreens : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_rig = std::make_unique<MediaCacheFixture>();
        m_services = std::make_unique<ImageServices>(*m_rig->cache, m_rig->clock);
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::darkGray);
        m_window->resize(960, 540);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        delete m_image;
        m_window.reset();
        m_services.reset();
        m_rig.reset();
    }

    void aPictureFromTheCache()
    {
        // A 4:3 picture in a 16:9 window with contain: grey bars left and right show the fit.
        m_rig->simulator.addFile(QStringLiteral("/media/sample.jpg"),
                                 SampleContent::generatedImage(0, QSize(1200, 900), "JPEG"), "image/jpeg");
        QVERIFY(m_rig->fetch(m_rig->url(QStringLiteral("/media/sample.jpg")), true));
        m_rig->simulator.clearRequests();

        SignageNetworkImage* image = create(QStringLiteral("/media/sample.jpg"));
        QVERIFY(image);
        QTRY_COMPARE(image->status(), SignageNetworkImage::Status::Ready);
        QCOMPARE(image->pictureSource(), SignageNetworkImage::PictureSource::LocalFile);
        QCOMPARE(m_rig->simulator.requests().size(), 0);
        const QImage shot = grab(QStringLiteral("signage-image-from-cache.png"));
        QCOMPARE(shot.pixelColor(40, 270), QColor(Qt::darkGray));
        QVERIFY(shot.pixelColor(480, 20) != QColor(Qt::darkGray));
    }

    void theDefaultErrorView()
    {
        m_rig->simulator.setRoute("GET", QStringLiteral("/media/gone.jpg"),
                                  SimulatedResponse::raw(404, "text/html", "gone"));
        SignageNetworkImage* image = create(QStringLiteral("/media/gone.jpg"));
        QVERIFY(image);
        QTRY_COMPARE(image->status(), SignageNetworkImage::Status::Error);
        const QImage shot = grab(QStringLiteral("signage-image-error-view.png"));
        QCOMPARE(shot.pixelColor(20, 20), QColor(Qt::black));
        // The faint outline of a broken picture, 42 px, in the middle.
        int lit = 0;
        for (int y = 249; y < 291; ++y) {
            for (int x = 459; x < 501; ++x)
                lit += qGray(shot.pixel(x, y)) > 20 ? 1 : 0;
        }
        QVERIFY2(lit > 40, qPrintable(QString::number(lit)));
        QVERIFY(qGray(shot.pixel(480, 270)) < 120);
    }

private:
    SignageNetworkImage* create(const QString& url)
    {
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Velquor\nSignageNetworkImage {}",
                          QUrl(QStringLiteral("qrc:/test/Screens.qml")));
        QObject* object = component.createWithInitialProperties(
            {{QStringLiteral("services"), QVariant::fromValue(m_services.get())},
             {QStringLiteral("url"), url}});
        m_image = qobject_cast<SignageNetworkImage*>(object);
        if (!m_image)
            return nullptr;
        m_image->setParentItem(m_window->contentItem());
        m_image->setSize(m_window->size());
        return m_image;
    }

    QImage grab(const QString& name)
    {
        QTest::qWait(200);
        const QImage shot = m_window->grabWindow();
        const QString dir = qEnvironmentVariable("VELQUOR_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            shot.save(QDir(dir).filePath(name));
        }
        return shot;
    }

    QQmlEngine m_engine;
    std::unique_ptr<MediaCacheFixture> m_rig;
    std::unique_ptr<ImageServices> m_services;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<SignageNetworkImage> m_image;
};

QTEST_MAIN(TestSignageNetworkImageScreens)
#include "tst_signage_network_image_screens.moc"
