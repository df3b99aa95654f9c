#pragma once

#include "cache/HttpHeaders.h"
#include "media/image/ImageServices.h"
#include "state/VideoFitSetting.h"

#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <optional>

class ClockTimer;
class ImageLoad;
class QVariantAnimation;

// Every picture the player shows from the server: prefers the media cache's local copy, shows the
// network copy while the local one is fetched, then switches to the file in place (same picture, no
// blink), and recovers from a failed load by a priority fetch through the cache and two retries after
// 2 s and 4 s (each ±25 %, ImageServices' RetrySpread). A picture that still failed shows its file as soon as
// a download brings it into the cache, and loads afresh when its owner raises `turn` (its item came round
// again). SVG pictures are drawn through QtSvg. The picture is centred with the fit and never drawn outside
// the item.
//
// An item of our own rather than Image with an image provider: the loads need request headers, a
// generation counter that drops stale results, a switch of source without a reload, a fade and an
// error callback, none of which an image:// URL can carry without building URLs from strings. The
// pictures are decoded by the shared NetworkImageLoader on worker threads and drawn as one texture.
//
//     SignageNetworkImage { anchors.fill: parent; services: view.images; url: view.url; fit: view.fit }
class SignageNetworkImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ImageServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(VideoFitMode::Value fit READ fit WRITE setFit NOTIFY fitChanged)
    // What to show when the picture cannot be shown; a black box with a broken-picture icon when unset.
    Q_PROPERTY(QQmlComponent* errorView READ errorView WRITE setErrorView NOTIFY errorViewChanged)
    // Raised by the view that shows the picture each time its item is given another turn: a picture on
    // its error view then loads afresh (a playing one stays as it is).
    Q_PROPERTY(int turn READ turn WRITE setTurn NOTIFY turnChanged)
    Q_PROPERTY(QString resolvedUrl READ resolvedUrl NOTIFY resolvedUrlChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(PictureSource pictureSource READ pictureSource NOTIFY pictureSourceChanged)
    Q_PROPERTY(int retryCount READ retryCount NOTIFY retryCountChanged)
public:
    enum class Status { Loading, Ready, Error };
    Q_ENUM(Status)
    enum class PictureSource { None, Network, LocalFile };
    Q_ENUM(PictureSource)

    static constexpr int kPlaceholderFadeOutMs = 1000;
    static constexpr int kPictureFadeInMs = 500;
    static constexpr int kMaxRetries = 2;

    explicit SignageNetworkImage(QQuickItem* parent = nullptr);
    ~SignageNetworkImage() override;

    [[nodiscard]] ImageServices* services() const { return m_services; }
    void setServices(ImageServices* services);
    [[nodiscard]] const QString& url() const { return m_url; }
    void setUrl(const QString& url);
    [[nodiscard]] VideoFitMode::Value fit() const { return m_fit; }
    void setFit(VideoFitMode::Value fit);
    [[nodiscard]] QQmlComponent* errorView() const { return m_errorView; }
    void setErrorView(QQmlComponent* view);
    [[nodiscard]] int turn() const { return m_turn; }
    void setTurn(int turn);

    [[nodiscard]] const QString& resolvedUrl() const { return m_resolvedUrl; }
    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] PictureSource pictureSource() const { return m_pictureSource; }
    [[nodiscard]] int retryCount() const { return m_retryCount; }
    [[nodiscard]] quint64 generation() const { return m_generation; }
    [[nodiscard]] const std::optional<QString>& localFile() const { return m_localFile; }
    [[nodiscard]] bool isRecovering() const { return m_recovering; }
    // The picture (or the placeholder giving way to it) is still fading.
    [[nodiscard]] bool isFading() const;
    [[nodiscard]] bool isSvg() const;
    // The picture as decoded (or rasterised), before the fit.
    [[nodiscard]] const QImage& picture() const { return m_picture; }
    [[nodiscard]] QQuickItem* errorItem() const { return m_errorItem; }

signals:
    void servicesChanged();
    void urlChanged();
    void fitChanged();
    void errorViewChanged();
    void turnChanged();
    void resolvedUrlChanged();
    void statusChanged();
    void pictureSourceChanged();
    void retryCountChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void reload();
    void refresh();
    void startNetworkLoad(const QString& identity);
    void showLocalFile(const QString& path);
    void startRecovery(const QString& error);
    void onRetryTimeout();
    void onMediaCached(const QString& key, const QString& path);
    void setPicture(const QImage& image, PictureSource source, bool fade);
    void clearPicture();
    void takeSvg(const QByteArray& bytes, PictureSource source);
    void renderSvg();
    void scheduleSvgRender();
    void cancelLoads();
    void setStatus(Status status);
    void setRetryCount(int count);
    void setFadeProgress(qreal ms);
    void showErrorView(bool show);
    [[nodiscard]] QQmlComponent* defaultErrorView();

    QPointer<ImageServices> m_services;
    QString m_url;
    VideoFitMode::Value m_fit = VideoFitMode::Contain;
    QPointer<QQmlComponent> m_errorView;
    int m_turn = 0;
    bool m_complete = false;
    QMetaObject::Connection m_cacheConnection;

    QString m_resolvedUrl;
    std::optional<QString> m_localFile;
    std::optional<HttpHeaders> m_headers;
    bool m_recovering = false;
    int m_retryCount = 0;
    quint64 m_generation = 0;
    ClockTimer* m_retryTimer = nullptr;

    QPointer<ImageLoad> m_networkLoad;
    QString m_networkIdentity;
    bool m_networkFailed = false;
    QPointer<ImageLoad> m_fileLoad;
    QString m_undecodableFile;
    QPointer<ImageLoad> m_svgRender;
    QByteArray m_svgBytes;
    QSizeF m_svgNaturalSize;
    QSize m_svgRasterSize;
    bool m_svgRenderQueued = false;

    QImage m_picture;
    bool m_pictureChanged = false;
    PictureSource m_pictureSource = PictureSource::None;
    Status m_status = Status::Loading;
    qreal m_placeholderOpacity = 1.0;
    qreal m_pictureOpacity = 1.0;
    QVariantAnimation* m_fade;

    bool m_errorShown = false;
    QQuickItem* m_errorItem = nullptr;
    QQmlComponent* m_errorItemComponent = nullptr;
    QQmlComponent* m_defaultErrorView = nullptr;
};
