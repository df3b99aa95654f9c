#include "media/image/SignageNetworkImage.h"

#include "cache/MediaCache.h"
#include "cache/MediaFetch.h"
#include "foundation/Log.h"
#include "media/image/ImageDecoder.h"
#include "media/image/ImageFit.h"
#include "media/image/ImageLoad.h"
#include "media/image/NetworkImageLoader.h"
#include "model/MediaUrl.h"
#include "platform/ClockTimer.h"
#include "ui/CubicBezier.h"
#include "ui/ModuleUrl.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGOpacityNode>
#include <QSGRectangleNode>
#include <QSGTransformNode>
#include <QVariantAnimation>
#include <cmath>

namespace {

const QUrl kDefaultErrorView = moduleUrl(QStringLiteral("media/image/ImageErrorView.qml"));

// The placeholder fades out with "ease-out", the picture comes in with "ease-in".
constexpr CubicBezier kPlaceholderFade = CubicBezier::easeOut();
constexpr CubicBezier kPictureFade(0.42, 0.0, 1.0, 1.0);

// The black box behind a picture that is still loading, and the picture over it. A transform node (that
// never moves) rather than a plain one: when an opacity below it changes, Qt's software renderer redoes
// that subtree from the state it keeps for the opacity's parent, and it keeps none for plain nodes: the
// box and the picture would lose the item's position, clip and opacity and stay at the window's corner.
class PictureNode : public QSGTransformNode {
public:
    QSGOpacityNode* placeholderOpacity = nullptr;
    QSGRectangleNode* placeholder = nullptr;
    QSGOpacityNode* pictureOpacity = nullptr;
    QSGImageNode* picture = nullptr;
};

} // namespace

SignageNetworkImage::SignageNetworkImage(QQuickItem* parent)
    : QQuickItem(parent)
    , m_fade(new QVariantAnimation(this))
{
    setFlag(ItemHasContents, true);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(static_cast<qreal>(kPlaceholderFadeOutMs));
    m_fade->setDuration(std::max(kPlaceholderFadeOutMs, kPictureFadeInMs));
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFadeProgress(value.toReal()); });
}

// Loads still running are children of the loader; their results find no receiver.
SignageNetworkImage::~SignageNetworkImage()
{
    cancelLoads();
}

void SignageNetworkImage::setServices(ImageServices* services)
{
    if (m_services == services)
        return;
    m_services = services;
    delete m_retryTimer;
    m_retryTimer = nullptr;
    disconnect(m_cacheConnection);
    if (services) {
        m_retryTimer = new ClockTimer(services->clock(), this);
        m_retryTimer->setSingleShot(true);
        connect(m_retryTimer, &ClockTimer::timeout, this, &SignageNetworkImage::onRetryTimeout);
        m_cacheConnection =
            connect(&services->cache(), &MediaCache::mediaCached, this, &SignageNetworkImage::onMediaCached);
    }
    emit servicesChanged();
    if (m_complete)
        reload();
}

void SignageNetworkImage::setUrl(const QString& url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
    if (m_complete)
        reload();
}

void SignageNetworkImage::setFit(VideoFitMode::Value fit)
{
    if (m_fit == fit)
        return;
    m_fit = fit;
    emit fitChanged();
    scheduleSvgRender();
    update();
}

void SignageNetworkImage::setErrorView(QQmlComponent* view)
{
    if (m_errorView == view)
        return;
    m_errorView = view;
    emit errorViewChanged();
    if (m_errorShown)
        showErrorView(true);
}

void SignageNetworkImage::setTurn(int turn)
{
    if (m_turn == turn)
        return;
    m_turn = turn;
    emit turnChanged();
    // After its retries a failed picture stays failed; its item's next turn is a fresh start.
    if (m_complete && m_status == Status::Error)
        reload();
}

void SignageNetworkImage::componentComplete()
{
    QQuickItem::componentComplete();
    m_complete = true;
    reload();
}

void SignageNetworkImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_errorItem)
        m_errorItem->setSize(newGeometry.size());
    if (newGeometry.size() != oldGeometry.size())
        scheduleSvgRender();
    update();
}

bool SignageNetworkImage::isSvg() const
{
    return m_resolvedUrl.toLower().startsWith(u"data:image/svg+xml") ||
           urlExtension(m_resolvedUrl) == u".svg";
}

void SignageNetworkImage::cancelLoads()
{
    for (QPointer<ImageLoad>* load : {&m_networkLoad, &m_fileLoad, &m_svgRender}) {
        if (*load)
            (*load)->cancel();
        *load = nullptr;
    }
}

void SignageNetworkImage::reload()
{
    if (m_retryTimer)
        m_retryTimer->stop();
    cancelLoads();
    m_localFile.reset();
    m_headers.reset();
    m_recovering = false;
    setRetryCount(0);
    m_networkIdentity.clear();
    m_networkFailed = false;
    m_undecodableFile.clear();
    clearPicture();

    ++m_generation;
    ImageServices* const services = m_services;
    const QString resolved = services ? services->cache().cacheKey(m_url) : m_url.trimmed();
    if (resolved != m_resolvedUrl) {
        m_resolvedUrl = resolved;
        emit resolvedUrlChanged();
    }
    if (m_resolvedUrl.isEmpty() || !services) {
        refresh();
        return;
    }

    MediaCache& cache = services->cache();
    if (const auto file = cache.findCachedFile(m_resolvedUrl, true)) {
        showLocalFile(*file);
        refresh();
        return;
    }
    m_headers = cache.mediaRequestHeaders(m_resolvedUrl);
    refresh();

    // The local copy is fetched behind the network picture and replaces it when it arrives.
    const quint64 generation = m_generation;
    MediaFetch* fetch = cache.fetchMedia(m_resolvedUrl, false, true);
    connect(fetch, &MediaFetch::finished, this, [this, generation](const std::optional<QString>& file) {
        if (generation != m_generation || m_localFile || !file)
            return;
        showLocalFile(*file);
        refresh();
    });
}

void SignageNetworkImage::refresh()
{
    if (m_resolvedUrl.isEmpty() || !m_services) {
        showErrorView(true);
        setStatus(Status::Error);
        return;
    }
    if (!m_localFile) {
        const QString identity =
            QStringLiteral("img_") + m_resolvedUrl + u'_' + QString::number(m_retryCount);
        if (identity != m_networkIdentity)
            startNetworkLoad(identity);
    }
    const bool failed = !m_localFile && m_networkFailed && !isSvg();
    showErrorView(failed);
    setStatus(failed ? Status::Error : m_picture.isNull() ? Status::Loading : Status::Ready);
    update();
}

void SignageNetworkImage::startNetworkLoad(const QString& identity)
{
    ImageServices* const services = m_services;
    if (!services)
        return;
    if (m_networkLoad)
        m_networkLoad->cancel();
    m_networkIdentity = identity;
    m_networkFailed = false;
    const bool svg = isSvg();
    const quint64 generation = m_generation;
    ImageLoad* load = services->loader().load(m_resolvedUrl, m_headers.value_or(HttpHeaders{}), svg);
    m_networkLoad = load;
    connect(load, &ImageLoad::finished, this, [this, load, generation, identity, svg] {
        if (generation != m_generation || identity != m_networkIdentity || m_localFile)
            return;
        m_networkLoad = nullptr;
        if (load->succeeded()) {
            if (svg)
                takeSvg(load->svgBytes(), PictureSource::Network);
            else
                setPicture(load->image(), PictureSource::Network, true);
            refresh();
            return;
        }
        if (svg)
            return; // the SVG renderer keeps its black box: no recovery, no log
        m_networkFailed = true;
        refresh();
        const QString error = load->errorText();
        // After the frame that shows the error view, as the loader's error callback would.
        QMetaObject::invokeMethod(
            this,
            [this, generation, error] {
                if (generation == m_generation && !m_localFile)
                    startRecovery(error);
            },
            Qt::QueuedConnection);
    });
}

void SignageNetworkImage::showLocalFile(const QString& path)
{
    ImageServices* const services = m_services;
    if (!services)
        return;
    m_localFile = path;
    // The network picture stays on screen until the file is decoded, so the switch does not blink.
    if (m_networkLoad)
        m_networkLoad->cancel();
    m_networkLoad = nullptr;
    m_networkIdentity.clear();
    m_networkFailed = false;
    if (m_fileLoad)
        m_fileLoad->cancel();

    const bool svg = isSvg();
    const quint64 generation = m_generation;
    ImageLoad* load = services->loader().loadFile(path, svg);
    m_fileLoad = load;
    connect(load, &ImageLoad::finished, this, [this, load, generation, path, svg] {
        if (generation != m_generation || m_localFile != path)
            return;
        m_fileLoad = nullptr;
        if (load->succeeded()) {
            if (svg)
                takeSvg(load->svgBytes(), PictureSource::LocalFile);
            else
                setPicture(load->image(), PictureSource::LocalFile, false);
            refresh();
            return;
        }
        clearPicture();
        refresh();
        if (svg)
            return;
        // An unreadable file: black for this frame, then the network picture.
        m_undecodableFile = path;
        QMetaObject::invokeMethod(
            this,
            [this, generation, path] {
                if (generation != m_generation || m_localFile != path)
                    return;
                m_localFile.reset();
                // Found in the cache at once, so the network headers were never asked for.
                ImageServices* const current = m_services;
                if (!m_headers && current)
                    m_headers = current->cache().mediaRequestHeaders(m_resolvedUrl);
                refresh();
            },
            Qt::QueuedConnection);
    });
}

void SignageNetworkImage::startRecovery(const QString& error)
{
    ImageServices* const services = m_services;
    if (m_recovering || m_resolvedUrl.isEmpty() || !services)
        return;
    m_recovering = true;
    Log::warning(u"SignageNetworkImage",
                 QStringLiteral("Error loading image (") + m_resolvedUrl + QStringLiteral("): ") + error);
    services->loader().evict(m_resolvedUrl);

    const quint64 generation = m_generation;
    MediaFetch* fetch = services->cache().fetchMedia(m_resolvedUrl, true, true);
    connect(fetch, &MediaFetch::finished, this, [this, generation](const std::optional<QString>& file) {
        if (generation != m_generation)
            return;
        m_recovering = false;
        // The same unreadable file again would only loop between it and the network.
        if (file && *file != m_undecodableFile) {
            showLocalFile(*file);
            refresh();
            return;
        }
        if (m_retryCount < kMaxRetries && m_retryTimer && m_services) {
            m_retryTimer->stop();
            // 2 s, then 4 s, each spread: a picture that fails on every display at once (its server
            // went away) is not asked for again by all of them in the same instant.
            m_retryTimer->start(
                m_services->retrySpread().around((m_retryCount * 2 + 2) * 1000, RetrySpread::kRetry));
        }
    });
}

void SignageNetworkImage::onRetryTimeout()
{
    // A new retry count is a new identity of the network picture, hence a fresh load.
    setRetryCount(m_retryCount + 1);
    refresh();
}

void SignageNetworkImage::onMediaCached(const QString& key, const QString& path)
{
    // Any download of the picture counts, also one asked for after this view gave up (the playlist's
    // precaching, another view of the same picture).
    if (!m_complete || m_localFile || key != m_resolvedUrl || path == m_undecodableFile)
        return;
    if (m_retryTimer)
        m_retryTimer->stop();
    showLocalFile(path);
    refresh();
}

void SignageNetworkImage::setPicture(const QImage& image, PictureSource source, bool fade)
{
    m_picture = image;
    m_pictureChanged = true;
    if (m_pictureSource != source) {
        m_pictureSource = source;
        emit pictureSourceChanged();
    }
    if (fade) {
        m_fade->stop();
        setFadeProgress(0);
        m_fade->start();
    } else if (m_fade->state() != QAbstractAnimation::Running) {
        m_placeholderOpacity = 0;
        m_pictureOpacity = 1;
    }
    update();
}

void SignageNetworkImage::clearPicture()
{
    m_fade->stop();
    m_picture = QImage();
    m_pictureChanged = true;
    m_svgBytes.clear();
    m_svgRasterSize = QSize();
    m_placeholderOpacity = 1;
    m_pictureOpacity = 1;
    if (m_pictureSource != PictureSource::None) {
        m_pictureSource = PictureSource::None;
        emit pictureSourceChanged();
    }
    update();
}

void SignageNetworkImage::setFadeProgress(qreal ms)
{
    m_placeholderOpacity = 1.0 - kPlaceholderFade.valueAt(std::clamp(ms / kPlaceholderFadeOutMs, 0.0, 1.0));
    m_pictureOpacity = kPictureFade.valueAt(std::clamp(ms / kPictureFadeInMs, 0.0, 1.0));
    update();
}

void SignageNetworkImage::takeSvg(const QByteArray& bytes, PictureSource source)
{
    m_svgBytes = bytes;
    m_svgNaturalSize = ImageDecoder::svgDefaultSize(bytes);
    m_svgRasterSize = QSize();
    if (m_pictureSource != source) {
        m_pictureSource = source;
        emit pictureSourceChanged();
    }
    renderSvg();
}

void SignageNetworkImage::scheduleSvgRender()
{
    if (m_svgBytes.isEmpty() || m_svgRenderQueued)
        return;
    m_svgRenderQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_svgRenderQueued = false;
            renderSvg();
        },
        Qt::QueuedConnection);
}

void SignageNetworkImage::renderSvg()
{
    ImageServices* const services = m_services;
    if (m_svgBytes.isEmpty() || !services || size().isEmpty())
        return;
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSizeF logical = ImageFit::rasterSize(m_svgNaturalSize, size(), m_fit);
    const QSize pixels(static_cast<int>(std::ceil(logical.width() * ratio)),
                       static_cast<int>(std::ceil(logical.height() * ratio)));
    if (pixels.isEmpty() || pixels == m_svgRasterSize)
        return;
    m_svgRasterSize = pixels;
    if (m_svgRender)
        m_svgRender->cancel();
    const quint64 generation = m_generation;
    const PictureSource source = m_pictureSource;
    ImageLoad* load = services->loader().renderSvg(m_svgBytes, pixels);
    m_svgRender = load;
    connect(load, &ImageLoad::finished, this, [this, load, generation, source] {
        if (generation != m_generation || m_svgRender != load)
            return;
        m_svgRender = nullptr;
        if (load->succeeded())
            setPicture(load->image(), source, false);
        refresh();
    });
}

void SignageNetworkImage::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void SignageNetworkImage::setRetryCount(int count)
{
    if (m_retryCount == count)
        return;
    m_retryCount = count;
    emit retryCountChanged();
}

QQmlComponent* SignageNetworkImage::defaultErrorView()
{
    if (!m_defaultErrorView) {
        QQmlEngine* engine = qmlEngine(this);
        if (!engine)
            return nullptr;
        m_defaultErrorView =
            new QQmlComponent(engine, kDefaultErrorView, QQmlComponent::PreferSynchronous, this);
    }
    return m_defaultErrorView;
}

void SignageNetworkImage::showErrorView(bool show)
{
    m_errorShown = show;
    if (!show) {
        if (m_errorItem)
            m_errorItem->setVisible(false);
        update();
        return;
    }
    QQmlComponent* component = m_errorView ? m_errorView.data() : defaultErrorView();
    if (m_errorItem && m_errorItemComponent != component) {
        delete m_errorItem;
        m_errorItem = nullptr;
    }
    if (!m_errorItem && component && component->isReady()) {
        QQmlContext* context = component->creationContext() ? component->creationContext() : qmlContext(this);
        QObject* created = component->beginCreate(context);
        auto* item = qobject_cast<QQuickItem*>(created);
        if (item) {
            QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
            item->setParent(this);
            item->setParentItem(this);
            item->setSize(size());
            component->completeCreate();
            m_errorItem = item;
            m_errorItemComponent = component;
        } else if (created) {
            component->completeCreate();
            delete created;
        }
    }
    if (m_errorItem)
        m_errorItem->setVisible(true);
    update();
}

QSGNode* SignageNetworkImage::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* node = static_cast<PictureNode*>(oldNode);
    if (!node) {
        node = new PictureNode;
        node->placeholderOpacity = new QSGOpacityNode;
        node->placeholder = window()->createRectangleNode();
        node->placeholder->setColor(Qt::black);
        node->placeholderOpacity->appendChildNode(node->placeholder);
        node->appendChildNode(node->placeholderOpacity);
        node->pictureOpacity = new QSGOpacityNode;
        node->appendChildNode(node->pictureOpacity);
        m_pictureChanged = true;
    }
    const QRectF box = boundingRect();

    if (m_pictureChanged) {
        m_pictureChanged = false;
        if (node->picture) {
            node->pictureOpacity->removeChildNode(node->picture);
            delete node->picture;
            node->picture = nullptr;
        }
        if (!m_picture.isNull()) {
            node->picture = window()->createImageNode();
            node->picture->setTexture(window()->createTextureFromImage(m_picture));
            node->picture->setOwnsTexture(true);
            node->picture->setFiltering(QSGTexture::Linear);
            node->pictureOpacity->appendChildNode(node->picture);
        }
    }

    // Over the error view nothing is drawn, so a zero-size error view leaves the background visible.
    const bool drawPicture = !m_errorShown && !m_picture.isNull();
    const bool drawPlaceholder = !m_errorShown && (m_picture.isNull() || m_placeholderOpacity > 0);
    node->placeholder->setRect(box);
    node->placeholderOpacity->setOpacity(drawPlaceholder ? (m_picture.isNull() ? 1.0 : m_placeholderOpacity)
                                                         : 0.0);
    if (node->picture) {
        const ImageFit placed = ImageFit::place(QSizeF(m_picture.size()), box, m_fit);
        node->picture->setRect(placed.target);
        node->picture->setSourceRect(placed.source);
        node->pictureOpacity->setOpacity(drawPicture ? m_pictureOpacity : 0.0);
    }
    return node;
}

bool SignageNetworkImage::isFading() const
{
    return m_fade->state() == QAbstractAnimation::Running;
}
