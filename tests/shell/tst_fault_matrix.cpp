// The whole player against a misbehaving world, one fault per row: the App library booted through its
// launcher and main QML, with the real preference file, credential file and free-space query in a
// profile of the test's own, real sockets to simulators on loopback, and the manual clock. The display
// has played before: three files are cached and the last configuration is stored. The server then
// offers a new configuration whose first item is a new picture, and misbehaves as the row says.
//
// Each row checks that the screen keeps showing content (the picture it should, drawn), that the status
// is the right one, that nothing crashed, and that nothing cached was lost; the table of what the player
// showed and reported is printed at the end.
#include "ClosedPort.h"
#include "FakeAudioPlayer.h"
#include "FakeConnectivityMonitor.h"
#include "FakeDeviceInfoSource.h"
#include "FakeNetworkInfo.h"
#include "FakePackageInfo.h"
#include "FakeVideoPlayer.h"
#include "FakeWakeLock.h"
#include "FakeWebViewEngine.h"
#include "FakeWindowControl.h"
#include "LogCapture.h"
#include "ManagementSimulator.h"
#include "ManualClock.h"
#include "ScratchVolume.h"
#include "StalledListener.h"
#include "TestProfile.h"
#include "adapters/CredentialFileStore.h"
#include "adapters/JsonFilePreferenceStore.h"
#include "adapters/StorageDiskSpace.h"
#include "cache/MediaCache.h"
#include "cache/MediaFetch.h"
#include "cache/StoredConfiguration.h"
#include "items/ContentLayer.h"
#include "items/ItemView.h"
#include "items/SingleMedia.h"
#include "media/image/SignageNetworkImage.h"
#include "player/PlayerScreen.h"
#include "screens/ServerAddressDialog.h"
#include "screens/ServerSilenceDialog.h"
#include "server/ApiService.h"
#include "shell/AppContext.h"
#include "shell/AppLauncher.h"
#include "state/PreferenceKeys.h"
#include "ui/PageStack.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMetaEnum>
#include <QPainter>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <memory>

using Json = nlohmann::ordered_json;

namespace {

enum class Fault {
    None,
    ServerDownAtStart,
    Status500,
    Status401,
    Status404,
    Status422,
    ConnectTimeout,
    ReceiveTimeout,
    MalformedJson,
    WrongTypes,
    HtmlWithStatus200,
    PartialFor206,
    TruncatedBody,
    LongerThanAnnounced,
    SlowBody,
    ResetMidDownload,
    RedirectToAnotherHost,
    EndlessMediaBody,
    DiskFull,
    NestedTooDeeply,
    EndlessLiveStream,
    TokenOnlyToTheServer,
    StartOverWhileConfigurationDownloads,
    StartOverWhileMediaDownloads,
    ClosedWhilePicturesLoad,
    CredentialsOnReadOnlyVolume,
    SignedMediaAddress,
};

const QString kToken = QStringLiteral("matrix-device-token-0001");
constexpr int kItemSeconds = 10;

// Solid pictures with a little noise, so they are a few kilobytes like real ones and the colour names
// the item on screen.
QByteArray picture(QRgb colour)
{
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    for (int i = 0; i < 400; ++i)
        painter.fillRect((i * 37) % 160, (i * 53) % 90, 1, 1,
                         QColor::fromRgb(qRgb(qRed(colour) ^ (i & 7), 0, 0)));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Media {
    QString name; // p1 ... (also the path below /media/)
    QString suffix;
    QRgb colour = 0;
    QByteArray bytes;
};

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 48 && std::abs(qGreen(a) - qGreen(b)) < 48 &&
           std::abs(qBlue(a) - qBlue(b)) < 48;
}

QString statusName(DeviceSyncStatus::Value status)
{
    return QString::fromLatin1(QMetaEnum::fromType<DeviceSyncStatus::Value>().valueToKey(status));
}

Json imageItem(int id, const QString& url)
{
    return {{"id", id}, {"type", "image"}, {"duration", kItemSeconds}, {"url", url.toStdString()}};
}

Json videoItem(int id, const QString& url)
{
    return {{"id", id}, {"type", "video"}, {"duration", kItemSeconds}, {"url", url.toStdString()}};
}

Json configuration(int playlistId, const Json& items)
{
    return {{"screen", {{"id", 1}, {"revision", playlistId}}},
            {"layout", {{"sync_interval_seconds", 5}}},
            {"playlist", {{"id", playlistId}, {"items", items}}}};
}

struct RowResult {
    QString row;
    QString shown;
    QString status;
};

QList<RowResult>& results()
{
    static QList<RowResult> rows;
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

// One display and its world for one row.
class MatrixRig {
public:
    explicit MatrixRig(Fault fault)
        : m_fault(fault)
    {
        m_media = {{QStringLiteral("p1"), QStringLiteral(".png"), 0xffd02020, {}},
                   {QStringLiteral("p2"), QStringLiteral(".png"), 0xff20c040, {}},
                   {QStringLiteral("v1"), QStringLiteral(".mp4"), 0, QByteArray(48000, 'v')},
                   {QStringLiteral("p3"), QStringLiteral(".png"), 0xff2040e0, {}},
                   {QStringLiteral("p4"), QStringLiteral(".png"), 0xffe0d020, {}},
                   {QStringLiteral("p5"), QStringLiteral(".png"), 0xffe020e0, {}}};
        for (Media& media : m_media) {
            if (media.bytes.isEmpty())
                media.bytes = picture(media.colour);
        }
    }

    ~MatrixRig() { shutDown(); }

    Fault fault() const { return m_fault; }

    // --- The world before the player starts

    // False, with `skip` set when the row cannot run here or `failure` when something broke.
    [[nodiscard]] bool prepare(QString& skip)
    {
        const auto fail = [this](const QString& step) {
            failure = step;
            return false;
        };
        // The media host is another loopback address: 127.0.0.1 and "/media/" paths would be taken for
        // the server's own (development hosts and storage paths are rebased onto the server).
        if (!m_root.isValid() || !api.start())
            return fail(QStringLiteral("the server did not start"));
        if (!cdn.start(0, QHostAddress(QStringLiteral("127.0.0.3")))) {
            skip = QStringLiteral("127.0.0.3 cannot be bound on this machine");
            return false;
        }
        QString config = m_root.path() + QStringLiteral("/config");
        QString data = m_root.path() + QStringLiteral("/data");
        if (m_fault == Fault::DiskFull || m_fault == Fault::CredentialsOnReadOnlyVolume) {
            m_volume = std::make_unique<ScratchVolume>(6 * 1024 * 1024);
            if (!m_volume->isMounted()) {
                skip = m_volume->reason();
                return false;
            }
            if (m_fault == Fault::DiskFull) {
                config = m_volume->path() + QStringLiteral("/config");
                data = m_volume->path() + QStringLiteral("/data");
            } else {
                config = m_volume->path() + QStringLiteral("/config");
            }
        }
        m_configDir = config;
        m_dataDir = data;
        for (const Media& media : std::as_const(m_media))
            cdn.addFile(QStringLiteral("/files/") + media.name + media.suffix, media.bytes);
        api.addFile(QStringLiteral("/media/p4.png"), mediaNamed(QStringLiteral("p4")).bytes);
        api.setIssuedToken(kToken);

        // The display played configuration A before: its three files are cached, A is stored.
        m_configurationA = configuration(1, Json::array({imageItem(1, cdnUrl(QStringLiteral("p1"))),
                                                         imageItem(2, cdnUrl(QStringLiteral("p2"))),
                                                         videoItem(3, cdnUrl(QStringLiteral("v1")))}));
        {
            MediaCache warm(clock, {});
            warm.setStorageLocations(locations());
            warm.ensureReady();
            for (const QString& name : {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("v1")}) {
                if (!fetchInto(warm, cdnUrl(name), name != u"v1"))
                    return fail(QStringLiteral("could not cache ") + name + u'\n' + log.lines().join(u'\n'));
            }
            m_cacheFolder = warm.directory();
            for (const QString& name : {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("v1")})
                m_cachedBefore.insert(name, *warm.findCachedFile(cdnUrl(name), name != u"v1"));
        }
        cdn.clearRequests();

        // The server now offers B: a new picture first, then A's items.
        api.setConfiguration(configurationB(), 2);
        m_serverAddress = api.baseUrlText();
        applyFault();
        // Stored for the server address the display uses (a row may point it at a dead or stalled
        // server) and for this pairing, as the player itself records it.
        StoredConfiguration stored([this] { return m_cacheFolder; },
                                   [this] {
                                       return StoredConfiguration::Owner{m_serverAddress, kToken};
                                   });
        if (!stored.save(m_configurationA))
            return fail(QStringLiteral("the stored configuration was not written"));

        {
            JsonFilePreferenceStore preferences(m_configDir + QStringLiteral("/preferences.json"));
            preferences.setValue(PreferenceKeys::serverBaseUrl, m_serverAddress);
            if (!preferences.flush())
                return fail(QStringLiteral("the preferences were not written"));
        }
        CredentialFileStore credentials(credentialDirectory());
        std::optional<bool> written;
        QObject context;
        credentials.write(PreferenceKeys::deviceToken, kToken, &context,
                          [&written](bool ok) { written = ok; });
        if (!QTest::qWaitFor([&written] { return written.has_value(); }, 2000) || !*written)
            return fail(QStringLiteral("the token was not written"));
        m_preferencesBefore = readFile(m_configDir + QStringLiteral("/preferences.json"));

        if (m_fault == Fault::DiskFull && !m_volume->fillLeaving(16 * 1024))
            return fail(QStringLiteral("the volume could not be filled"));
        if (m_fault == Fault::CredentialsOnReadOnlyVolume && !m_volume->remountReadOnly())
            return fail(QStringLiteral("the volume could not be made read-only"));
        return true;
    }

    // --- The player

    [[nodiscard]] bool boot()
    {
        m_preferences =
            std::make_unique<JsonFilePreferenceStore>(m_configDir + QStringLiteral("/preferences.json"));
        m_credentials = std::make_unique<CredentialFileStore>(credentialDirectory());
        m_disk = std::make_unique<StorageDiskSpace>(m_dataDir);
        PlatformServices platform;
        platform.audio = &m_audio;
        platform.connectivity = &m_connectivity;
        platform.deviceInfo = &m_deviceInfo;
        platform.secureStore = m_credentials.get();
        platform.networkInfo = &m_networkInfo;
        platform.packageInfo = &m_packageInfo;
        platform.preferences = m_preferences.get();
        platform.video = &videoPlayers;
        platform.wakeLock = &m_wakeLock;
        platform.webView = &m_webView;
        platform.diskSpace = m_disk.get();
        platform.window = &m_window;
        platform.clock = &clock;
        // The rows assert the retries' exact moments on the manual clock.
        platform.retrySpread = RetrySpread();

        launcher = std::make_unique<AppLauncher>(platform);
        // Small limits, so a runaway body is caught in milliseconds; the real ones are deployment
        // settings of gigabytes.
        launcher->context().mediaCache().setStorageLocations(locations());
        launcher->context().mediaCache().setDownloadLimits({2 * 1024 * 1024, 64 * 1024});
        engine = std::make_unique<QQmlApplicationEngine>();
        QSignalSpy loaded(launcher.get(), &AppLauncher::loaded);
        launcher->start(*engine);
        if (!QTest::qWaitFor([&loaded] { return loaded.count() > 0; }, 10000))
            return false;
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
        if (!window)
            return false;
        window->resize(640, 360);
        clock.advanceBy(3200); // the splash
        if (!QTest::qWaitFor([this] { return player() != nullptr; }, 5000))
            return false;
        m_player = player();
        m_startedAtMs = clock.monotonicMs();
        return true;
    }

    // Lets `ms` pass on the clock in quarter seconds, the network answering in between.
    void run(qint64 ms)
    {
        const qint64 until = clock.monotonicMs() + ms;
        while (clock.monotonicMs() < until) {
            clock.advanceBy(std::min<qint64>(250, until - clock.monotonicMs()));
            settle(60);
        }
    }
    void runUntil(qint64 sinceStartMs)
    {
        run(std::max<qint64>(0, m_startedAtMs + sinceStartMs - clock.monotonicMs()));
    }

    // Real time for the sockets: until nothing is in flight, or `limitMs`.
    void settle(int limitMs)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        do {
            QTest::qWait(2);
        } while (elapsed.elapsed() < limitMs && launcher &&
                 (launcher->context().api().requestsInFlight() > 0 || cacheDownloading()));
    }
    [[nodiscard]] bool cacheDownloading() const
    {
        const MediaCache& cache = launcher->context().mediaCache();
        return cache.isWorkerRunning() && !cache.isPausing();
    }

    [[nodiscard]] PlayerScreen* player() const
    {
        if (!launcher)
            return nullptr;
        return qobject_cast<PlayerScreen*>(launcher->pages().currentPage());
    }

    // What is on screen, in words, after the picture has had time to be drawn.
    [[nodiscard]] QString describe(QString* colourName = nullptr)
    {
        Screen* top = launcher->pages().currentScreen();
        if (auto* dialog = qobject_cast<ServerSilenceDialog*>(top)) {
            const bool removed = dialog->message() == PlayerScreen::kRemovedMessage;
            return (removed ? QStringLiteral("removed-device dialog") : QStringLiteral("silence dialog")) +
                   QStringLiteral(" over ") + describeContent(colourName, false);
        }
        if (qobject_cast<ServerAddressDialog*>(top))
            return QStringLiteral("server address page");
        if (!m_player)
            return QStringLiteral("no player");
        return describeContent(colourName, true);
    }

    [[nodiscard]] QString describeContent(QString* colourName, bool look)
    {
        PlayerScreen* screen = m_player.data();
        if (!screen || !screen->showsContent())
            return QStringLiteral("waiting view");
        const ItemView* view = screen->contentLayer()->currentView();
        if (!view)
            return QStringLiteral("no content");
        if (view->kind() == ItemViewKind::LiveVideo) {
            const FakeVideoPlayer* player = videoPlayers.last();
            return player && !player->fromFile ? QStringLiteral("live stream from the network")
                                               : QStringLiteral("live stream, not from the network");
        }
        const QString item = itemName(*view);
        if (view->kind() == ItemViewKind::Video) {
            const auto* media = qobject_cast<const SingleMedia*>(view);
            // The players are the test's own: one that is still opening is the last one made.
            const FakeVideoPlayer* player =
                media ? qobject_cast<const FakeVideoPlayer*>(media->currentPlayer()) : nullptr;
            const bool opening = !player;
            if (opening)
                player = videoPlayers.last();
            const QString from = !player            ? QString()
                                 : player->fromFile ? QStringLiteral(" from the cache")
                                                    : QStringLiteral(" from the network");
            return item + (opening ? QStringLiteral(" video opening") : QStringLiteral(" video playing")) +
                   from;
        }
        // The picture is decoded on a worker thread and faded in: give it the time a viewer would. The
        // event loop runs meanwhile, so the view and its picture may go (both are only looked up).
        QPointer<const SignageNetworkImage> image;
        (void)QTest::qWaitFor(
            [&] {
                image = imageShowing(item);
                const SignageNetworkImage* seen = image.data();
                return seen && seen->status() != SignageNetworkImage::Status::Loading;
            },
            2000);
        QString source = QStringLiteral("loading");
        // Read once: the guarded pointer may be cleared between two reads.
        if (const SignageNetworkImage* shownImage = image.data()) {
            if (shownImage->status() == SignageNetworkImage::Status::Error)
                source = QStringLiteral("error view");
            else if (shownImage->pictureSource() == SignageNetworkImage::PictureSource::LocalFile)
                source = QStringLiteral("from the cache");
            else if (shownImage->pictureSource() == SignageNetworkImage::PictureSource::Network)
                source = QStringLiteral("from the network");
        }
        QString drawn;
        if (look && source.startsWith(u"from")) {
            const QRgb expected = mediaNamed(item).colour;
            const bool seen = QTest::qWaitFor([&] { return near(centrePixel(), expected); }, 3000);
            drawn = seen ? QStringLiteral(", drawn") : QStringLiteral(", NOT drawn");
            if (colourName)
                *colourName = seen ? item : QString();
        }
        return item + u' ' + source + drawn;
    }

    [[nodiscard]] QRgb centrePixel() const
    {
        if (!window)
            return 0;
        const QImage frame = window->grabWindow();
        return frame.isNull() ? 0 : frame.pixel(frame.width() / 2, frame.height() / 2);
    }

    [[nodiscard]] QString itemName(const ItemView& view) const
    {
        const int id = view.identity().section(u'_', -1).toInt();
        for (const Json& item : m_shownPlaylist.at("playlist").at("items")) {
            if (item.at("id").get<int>() == id) {
                const QString url = QString::fromStdString(item.at("url").get<std::string>());
                return QUrl(url).fileName().section(u'.', 0, 0);
            }
        }
        return view.identity();
    }

    // The visual tree, not the object tree: views made from components hang below their visual parent.
    static void collectImages(const QQuickItem* item, QList<const SignageNetworkImage*>& images)
    {
        if (!item)
            return;
        if (const auto* image = qobject_cast<const SignageNetworkImage*>(item))
            images.append(image);
        for (const QQuickItem* child : item->childItems())
            collectImages(child, images);
    }

    [[nodiscard]] const SignageNetworkImage* imageShowing(const QString& name) const
    {
        if (!window)
            return nullptr;
        QList<const SignageNetworkImage*> images;
        collectImages(window->contentItem(), images);
        for (const SignageNetworkImage* image : images) {
            if (image->isVisible() && QUrl(image->resolvedUrl()).fileName().startsWith(name + u'.') &&
                image->opacity() > 0)
                return image;
        }
        return nullptr;
    }

    void noteShownPlaylist(bool b) { m_shownPlaylist = b ? configurationB() : m_configurationA; }

    void shutDown()
    {
        engine.reset();
        launcher.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_credentials.reset();
        m_preferences.reset();
    }

    // --- After the player

    // Every file cached before is still there, whole, and a fresh cache finds it through its index.
    [[nodiscard]] QString cacheLosses()
    {
        QStringList losses;
        for (auto it = m_cachedBefore.cbegin(); it != m_cachedBefore.cend(); ++it) {
            if (readFile(it.value()) != mediaNamed(it.key()).bytes)
                losses << it.key() + QStringLiteral(" changed or gone");
        }
        // Replaces the rig's capture, which has been read by now.
        LogCapture reopenLog;
        MediaCache reopened(clock, {});
        reopened.setStorageLocations(locations());
        reopened.ensureReady();
        if (reopenLog.anyContains(QStringLiteral("Error loading index")))
            losses << QStringLiteral("index does not load");
        for (auto it = m_cachedBefore.cbegin(); it != m_cachedBefore.cend(); ++it) {
            const bool isImage = it.key() != u"v1";
            if (reopened.findCachedFile(cdnUrl(it.key()), isImage) != it.value())
                losses << it.key() + QStringLiteral(" not found");
        }
        const QStringList partial = QDir(m_cacheFolder).entryList({QStringLiteral("*.tmp")}, QDir::Files);
        if (!partial.isEmpty())
            losses << QStringLiteral("partial files ") + partial.join(u' ');
        return losses.join(QStringLiteral("; "));
    }
    [[nodiscard]] bool isCached(const QString& name)
    {
        MediaCache reopened(clock, {});
        reopened.setStorageLocations(locations());
        // The signed address is the key of its picture, credentials and query included.
        const QString key =
            m_fault == Fault::SignedMediaAddress && name == u"p3" ? signedUrl() : cdnUrl(name);
        return reopened.findCachedFile(key, !name.startsWith(u'v')).has_value();
    }
    [[nodiscard]] QByteArray cachedBytes(const QString& name)
    {
        MediaCache reopened(clock, {});
        reopened.setStorageLocations(locations());
        const auto file = reopened.findCachedFile(cdnUrl(name), true);
        return file ? readFile(*file) : QByteArray();
    }
    // What was stored is still there, readable by the player's own stores: the server address and the
    // token. (The player may add entries of its own meanwhile, such as the installed build.)
    [[nodiscard]] bool settingsIntact() const
    {
        const JsonFilePreferenceStore preferences(m_configDir + QStringLiteral("/preferences.json"));
        const auto address = preferences.value(PreferenceKeys::serverBaseUrl);
        CredentialFileStore credentials(credentialDirectory());
        std::optional<SecureStore::ReadResult> token;
        QObject context;
        credentials.read(PreferenceKeys::deviceToken, &context,
                         [&token](const SecureStore::ReadResult& result) { token = result; });
        (void)QTest::qWaitFor([&token] { return token.has_value(); }, 2000);
        return address && address->toString() == m_serverAddress && token && token->value == kToken;
    }
    [[nodiscard]] QString settingsNow() const
    {
        return QString::fromUtf8(readFile(m_configDir + QStringLiteral("/preferences.json")) + "\n---\n" +
                                 m_preferencesBefore);
    }
    [[nodiscard]] QByteArray credentialsNow() const
    {
        return readFile(credentialDirectory() + QStringLiteral("/credentials.json"));
    }
    [[nodiscard]] QStringList cacheFolderMedia() const
    {
        return QDir(m_cacheFolder).entryList({QStringLiteral("media_*")}, QDir::Files);
    }

    [[nodiscard]] QString cdnUrl(const QString& name) const
    {
        return cdn.url(QStringLiteral("/files/") + name + mediaNamed(name).suffix).toString();
    }
    [[nodiscard]] const Media& mediaNamed(const QString& name) const
    {
        for (const Media& media : m_media) {
            if (media.name == name)
                return media;
        }
        return m_media.constFirst();
    }
    [[nodiscard]] QString signedUrl() const
    {
        return QStringLiteral("http://viewer:secret-pass@127.0.0.3:%1/files/p3.png?X-Signature=abc123def")
            .arg(cdn.port());
    }

    [[nodiscard]] Json configurationB() const
    {
        Json items = Json::array();
        switch (m_fault) {
        case Fault::EndlessMediaBody:
            items.push_back(videoItem(10, cdn.url(QStringLiteral("/files/endless.mp4")).toString()));
            items.push_back(imageItem(11, cdnUrl(QStringLiteral("p3"))));
            break;
        case Fault::TokenOnlyToTheServer:
            items.push_back(imageItem(10, QStringLiteral("/media/p4.png"))); // on the server itself
            items.push_back(imageItem(11, cdnUrl(QStringLiteral("p3"))));
            break;
        case Fault::SignedMediaAddress:
            items.push_back(imageItem(10, signedUrl()));
            break;
        case Fault::StartOverWhileMediaDownloads:
            items.push_back(imageItem(10, cdnUrl(QStringLiteral("p3"))));
            items.push_back(imageItem(11, cdnUrl(QStringLiteral("p5"))));
            break;
        default:
            items.push_back(imageItem(10, cdnUrl(QStringLiteral("p3"))));
            break;
        }
        items.push_back(imageItem(1, cdnUrl(QStringLiteral("p1"))));
        items.push_back(imageItem(2, cdnUrl(QStringLiteral("p2"))));
        items.push_back(videoItem(3, cdnUrl(QStringLiteral("v1"))));
        Json b = configuration(2, items);
        if (m_fault == Fault::EndlessLiveStream) {
            b["live_indicator"] = {
                {"enabled", true},
                {"is_live", true},
                {"title", "Live"},
                {"stream_type", "hls"},
                {"stream_url", cdn.url(QStringLiteral("/live/stream.ts")).toString().toStdString()}};
        }
        return b;
    }

    ManualClock clock;
    ManagementSimulator api;
    ManagementSimulator cdn;
    ManagementSimulator elsewhere; // 127.0.0.2: another host
    StalledListener stalled;
    FakeVideoPlayerFactory videoPlayers;
    std::unique_ptr<AppLauncher> launcher;
    std::unique_ptr<QQmlApplicationEngine> engine;
    QPointer<QQuickWindow> window;
    LogCapture log;
    QString failure;

private:
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    [[nodiscard]] StorageLocations locations() const
    {
        return {m_dataDir, m_root.path() + QStringLiteral("/cache")};
    }
    [[nodiscard]] QString credentialDirectory() const { return m_configDir + QStringLiteral("/credentials"); }

    [[nodiscard]] bool fetchInto(MediaCache& cache, const QString& url, bool isImage)
    {
        std::optional<std::optional<QString>> result;
        QObject guard;
        QObject::connect(cache.fetchMedia(url, false, isImage), &MediaFetch::finished, &guard,
                         [&result](const std::optional<QString>& file) { result = file; });
        QElapsedTimer elapsed;
        elapsed.start();
        while (!result && elapsed.elapsed() < 5000) {
            if (cache.isPausing())
                clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
            else
                QTest::qWait(1);
        }
        while (cache.isWorkerRunning() && elapsed.elapsed() < 5000) {
            clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
            QTest::qWait(1);
        }
        return result && result->has_value();
    }

    void applyFault()
    {
        const QString sync = ManagementSimulator::kSyncPath;
        const QString heartbeat = ManagementSimulator::kHeartbeatPath;
        const auto everyRequest = [this, &sync, &heartbeat](const SimulatedResponse& answer) {
            api.setRoute("POST", heartbeat, answer);
            api.setRoute("GET", sync, answer);
        };
        const auto onP3 = [this](SimulatedResponse answer) {
            cdn.setRoute("GET", QStringLiteral("/files/p3.png"), answer);
        };
        const QByteArray p3 = mediaNamed(QStringLiteral("p3")).bytes;
        switch (m_fault) {
        case Fault::None:
        case Fault::DiskFull:
        case Fault::TokenOnlyToTheServer:
        case Fault::CredentialsOnReadOnlyVolume:
        case Fault::SignedMediaAddress:
        case Fault::EndlessLiveStream:
            break;
        case Fault::ServerDownAtStart:
            api.stop();
            m_serverAddress = QStringLiteral("http://127.0.0.1:%1").arg(closedLoopbackPort());
            break;
        case Fault::Status500:
            everyRequest(SimulatedResponse::json(500, {{"message", "Server Error"}}));
            break;
        case Fault::Status401:
            everyRequest(SimulatedResponse::json(401, {{"message", "Unauthenticated."}}));
            break;
        case Fault::Status404:
            everyRequest(SimulatedResponse::json(404, {{"success", false}, {"message", "Device not found"}}));
            break;
        case Fault::Status422:
            api.setRoute("GET", sync,
                         SimulatedResponse::json(422, {{"message", "The revision is invalid."}}));
            break;
        case Fault::ConnectTimeout:
            if (stalled.start())
                m_serverAddress = stalled.baseUrl().toString();
            break;
        case Fault::ReceiveTimeout:
            everyRequest(SimulatedResponse::silence());
            break;
        case Fault::MalformedJson:
            api.setRoute("GET", sync, SimulatedResponse::raw(200, "application/json", "{\"success\": tru"));
            break;
        case Fault::WrongTypes: {
            Json b = configurationB();
            b["playlist"]["items"] = "three pictures";
            api.setRoute("GET", sync,
                         SimulatedResponse::json(
                             200, {{"success", true}, {"data", {{"revision", 2}, {"configuration", b}}}}));
            break;
        }
        case Fault::HtmlWithStatus200:
            api.setRoute("GET", sync,
                         SimulatedResponse::raw(200, "text/html; charset=utf-8",
                                                "<html><body><h1>Welcome to nginx!</h1></body></html>"));
            break;
        case Fault::PartialFor206: {
            SimulatedResponse partial = SimulatedResponse::raw(206, "image/png", p3);
            partial.headers.append({"Content-Range", "bytes 0-" + QByteArray::number(p3.size() - 1) + '/' +
                                                         QByteArray::number(p3.size())});
            onP3(partial);
            break;
        }
        case Fault::TruncatedBody: {
            SimulatedResponse truncated = SimulatedResponse::raw(200, "image/png", p3);
            truncated.contentLength = p3.size() + 5000;
            truncated.close = SimulatedResponse::Close::AfterBody;
            onP3(truncated);
            break;
        }
        case Fault::LongerThanAnnounced: {
            SimulatedResponse longer = SimulatedResponse::raw(200, "image/png", p3 + QByteArray(20000, 'G'));
            longer.contentLength = p3.size();
            onP3(longer);
            break;
        }
        case Fault::SlowBody: {
            SimulatedResponse slow = SimulatedResponse::raw(200, "image/png", p3);
            slow.trickleChunkBytes = 256;
            slow.trickleIntervalMs = 25;
            onP3(slow);
            break;
        }
        case Fault::ResetMidDownload: {
            SimulatedResponse reset = SimulatedResponse::raw(200, "image/png", p3);
            reset.close = SimulatedResponse::Close::MidBody;
            onP3(reset);
            break;
        }
        case Fault::RedirectToAnotherHost:
            if (elsewhere.start(0, QHostAddress(QStringLiteral("127.0.0.2"))))
                api.setRoute("GET", sync, SimulatedResponse::redirect(307, elsewhere.url(sync).toEncoded()));
            break;
        case Fault::EndlessMediaBody:
            cdn.setRoute("GET", QStringLiteral("/files/endless.mp4"),
                         SimulatedResponse::endlessBody("video/mp4"));
            break;
        case Fault::NestedTooDeeply: {
            const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
            const QByteArray body =
                "{\"success\":true,\"data\":{\"revision\":2,\"configuration\":{\"screen\":{},"
                "\"extra\":" +
                deep + "}}}";
            api.setRoute("GET", sync, SimulatedResponse::raw(200, "application/json", body));
            break;
        }
        case Fault::StartOverWhileConfigurationDownloads: {
            SimulatedResponse slow = SimulatedResponse::json(
                200, {{"success", true}, {"data", {{"revision", 2}, {"configuration", configurationB()}}}});
            slow.delayBeforeHeadersMs = 1500;
            api.setRoute("GET", sync, slow);
            break;
        }
        case Fault::StartOverWhileMediaDownloads: {
            SimulatedResponse stalledBody = SimulatedResponse::raw(200, "image/png", p3);
            stalledBody.stallAfterBodyBytes = p3.size() / 2;
            stalledBody.delayMidBodyMs = 3000;
            onP3(stalledBody);
            break;
        }
        case Fault::ClosedWhilePicturesLoad:
            onP3(SimulatedResponse::silence());
            break;
        }
    }

    Fault m_fault;
    QTemporaryDir m_root;
    std::unique_ptr<ScratchVolume> m_volume;
    QString m_configDir;
    QString m_dataDir;
    QString m_cacheFolder;
    QString m_serverAddress;
    QList<Media> m_media;
    Json m_configurationA;
    Json m_shownPlaylist;
    QHash<QString, QString> m_cachedBefore;
    QByteArray m_preferencesBefore;

    FakeAudioPlayerFactory m_audio;
    FakeConnectivityMonitor m_connectivity;
    FakeDeviceInfoSource m_deviceInfo;
    FakeNetworkInfo m_networkInfo;
    FakePackageInfo m_packageInfo;
    FakeWakeLock m_wakeLock;
    FakeWebViewEngine m_webView;
    FakeWindowControl m_window;
    std::unique_ptr<JsonFilePreferenceStore> m_preferences;
    std::unique_ptr<CredentialFileStore> m_credentials;
    std::unique_ptr<StorageDiskSpace> m_disk;
    QPointer<PlayerScreen> m_player;
    qint64 m_startedAtMs = 0;
};

class TestFaultMatrix : public QObject {
    Q_OBJECT

private:
    TestProfile m_profile;

private slots:
    void playerKeepsPlaying_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("newConfiguration"); // B reaches the screen
        QTest::addColumn<QString>("status");        // DeviceSyncStatus at the end; empty: no check
        QTest::addColumn<bool>("newPictureCached"); // p3 ends in the cache
        QTest::addColumn<QString>("later");         // the picture on screen 16 s after the start

        const QString unreachable = QStringLiteral("ServerUnreachable");
        const QString lagging = QStringLiteral("LaggingNeedsSync");
        const QString synced = QStringLiteral("OnlineSynced");
        QTest::newRow("no fault") << Fault::None << true << synced << true << QStringLiteral("p1");
        QTest::newRow("server down at start")
            << Fault::ServerDownAtStart << false << unreachable << false << QStringLiteral("p2");
        QTest::newRow("500") << Fault::Status500 << false << unreachable << false << QStringLiteral("p2");
        QTest::newRow("401") << Fault::Status401 << false << unreachable << false << QString();
        QTest::newRow("404") << Fault::Status404 << false << unreachable << false << QString();
        QTest::newRow("422 for the configuration")
            << Fault::Status422 << false << lagging << false << QStringLiteral("p2");
        QTest::newRow("connect time-out")
            << Fault::ConnectTimeout << false << unreachable << false << QStringLiteral("p2");
        QTest::newRow("receive time-out")
            << Fault::ReceiveTimeout << false << unreachable << false << QStringLiteral("p2");
        QTest::newRow("malformed JSON")
            << Fault::MalformedJson << false << lagging << false << QStringLiteral("p2");
        QTest::newRow("members of the wrong type")
            << Fault::WrongTypes << false << lagging << false << QStringLiteral("p2");
        QTest::newRow("HTML with status 200")
            << Fault::HtmlWithStatus200 << false << lagging << false << QStringLiteral("p2");
        QTest::newRow("206 for a full request")
            << Fault::PartialFor206 << true << synced << false << QStringLiteral("p1");
        QTest::newRow("truncated body")
            << Fault::TruncatedBody << true << synced << false << QStringLiteral("p1");
        QTest::newRow("body longer than announced")
            << Fault::LongerThanAnnounced << true << synced << true << QStringLiteral("p1");
        QTest::newRow("slow body") << Fault::SlowBody << true << synced << true << QStringLiteral("p1");
        QTest::newRow("connection reset mid-download")
            << Fault::ResetMidDownload << true << synced << false << QStringLiteral("p1");
        QTest::newRow("redirect to another host")
            << Fault::RedirectToAnotherHost << false << lagging << false << QStringLiteral("p2");
        QTest::newRow("a media body that never ends")
            << Fault::EndlessMediaBody << true << synced << true << QStringLiteral("p3");
        QTest::newRow("disk full") << Fault::DiskFull << true << synced << false << QStringLiteral("p1");
        QTest::newRow("configuration nested too deeply")
            << Fault::NestedTooDeeply << false << lagging << false << QStringLiteral("p2");
        QTest::newRow("live stream that never ends")
            << Fault::EndlessLiveStream << true << synced << true << QString();
        QTest::newRow("media on the server and on another host")
            << Fault::TokenOnlyToTheServer << true << synced << true << QStringLiteral("p3");
        QTest::newRow("start over while the configuration downloads")
            << Fault::StartOverWhileConfigurationDownloads << false << QString() << false << QString();
        QTest::newRow("start over while a picture downloads")
            << Fault::StartOverWhileMediaDownloads << true << QString() << false << QString();
        QTest::newRow("player closed while pictures load")
            << Fault::ClosedWhilePicturesLoad << true << synced << false << QStringLiteral("p1");
        QTest::newRow("credentials on a read-only volume")
            << Fault::CredentialsOnReadOnlyVolume << true << synced << true << QStringLiteral("p1");
        QTest::newRow("signed media address with a password")
            << Fault::SignedMediaAddress << true << synced << true << QStringLiteral("p1");
    }

    void playerKeepsPlaying()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, newConfiguration);
        QFETCH(QString, status);
        QFETCH(bool, newPictureCached);
        QFETCH(QString, later);
        MatrixRig r(fault);
        QString skip;
        if (!r.prepare(skip)) {
            if (!skip.isEmpty())
                QSKIP(qPrintable(skip));
            QFAIL(qPrintable(QStringLiteral("the world of the row could not be prepared: ") + r.failure));
        }
        if (fault == Fault::RedirectToAnotherHost && !r.elsewhere.isListening())
            QSKIP("127.0.0.2 cannot be bound on this machine");
        QVERIFY2(r.boot(), qPrintable(r.log.lines().join(u'\n')));
        const QString row = QString::fromUtf8(QTest::currentDataTag());

        QString shown;
        if (fault == Fault::StartOverWhileConfigurationDownloads ||
            fault == Fault::StartOverWhileMediaDownloads) {
            shown = startOver(r, fault);
            QVERIFY2(shown == u"server address page", qPrintable(results().constLast().shown));
        } else {
            // Shortly after the start, and 16 s later: one item on.
            r.runUntil(2000);
            r.noteShownPlaylist(newConfiguration);
            QString firstItem;
            const QString first = r.describe(&firstItem);
            r.runUntil(16'000);
            QString laterItem;
            const QString afterwards = r.describe(&laterItem);
            shown = first + QStringLiteral("; then ") + afterwards;

            PlayerScreen* player = r.player();
            QVERIFY2(player && player->showsContent(), qPrintable(shown));
            const bool removed = fault == Fault::Status401 || fault == Fault::Status404;
            if (removed) {
                QVERIFY2(shown.contains(QStringLiteral("removed-device dialog")), qPrintable(shown));
            } else if (fault != Fault::EndlessLiveStream) {
                // A cached picture of the playlist is on screen, and drawn.
                QVERIFY2(laterItem == later, qPrintable(shown));
            } else {
                QVERIFY2(afterwards.startsWith(QStringLiteral("live stream from the network")),
                         qPrintable(shown));
            }
            const QString reported = statusName(player->syncStatus());
            if (!status.isEmpty())
                QCOMPARE(reported, status);
            results().append({row, shown, reported});
        }
        checkRow(r, fault, newPictureCached);
        r.shutDown();
        QVERIFY2(!r.log.anyContains(QStringLiteral("[SystemError]")) &&
                     !r.log.anyContains(QStringLiteral("[UiError]")),
                 qPrintable(r.log.lines().filter(QStringLiteral("Error]")).join(u'\n')));
        const QString losses = r.cacheLosses();
        QVERIFY2(losses.isEmpty() || fault == Fault::StartOverWhileConfigurationDownloads ||
                     fault == Fault::StartOverWhileMediaDownloads,
                 qPrintable(losses));
        if (fault != Fault::StartOverWhileConfigurationDownloads &&
            fault != Fault::StartOverWhileMediaDownloads)
            QCOMPARE(r.isCached(QStringLiteral("p3")), newPictureCached);

        // The token never goes to the media host, whatever its port.
        for (const RecordedRequest& request : r.cdn.requests())
            QVERIFY2(!request.hasHeader("authorization"), qPrintable(request.path));
    }

    void cleanupTestCase()
    {
        // The table, for the record.
        int rowWidth = 4;
        int shownWidth = 4;
        for (const RowResult& result : std::as_const(results())) {
            rowWidth = std::max(rowWidth, static_cast<int>(result.row.size()));
            shownWidth = std::max(shownWidth, static_cast<int>(result.shown.size()));
        }
        const auto line = [&](const QString& a, const QString& b, const QString& c) {
            std::printf("| %s | %s | %s |\n", qPrintable(a.leftJustified(rowWidth)),
                        qPrintable(b.leftJustified(shownWidth)), qPrintable(c));
        };
        std::printf("\nFault matrix: what the player showed, and the status it reported\n");
        line(QStringLiteral("row"), QStringLiteral("what the player showed"), QStringLiteral("status"));
        for (const RowResult& result : std::as_const(results()))
            line(result.row, result.shown, result.status);
        std::fflush(stdout);
    }

private:
    // Starts over from the player while something is on its way, and says what it showed.
    static QString startOver(MatrixRig& r, Fault fault)
    {
        const QString row = QString::fromUtf8(QTest::currentDataTag());
        if (fault == Fault::StartOverWhileConfigurationDownloads) {
            // The sync loop's request for the new revision is under way.
            const bool asked =
                QTest::qWaitFor([&] { return r.api.requestCount(ManagementSimulator::kSyncPath) > 0; }, 5000);
            if (!asked) {
                results().append({row, QStringLiteral("the configuration was never asked for"), {}});
                return {};
            }
        } else {
            const bool downloading = QTest::qWaitFor(
                [&] { return r.cdn.requestCount(QStringLiteral("/files/p3.png")) > 0; }, 5000);
            if (!downloading) {
                results().append({row, QStringLiteral("the picture was never asked for"), {}});
                return {};
            }
        }
        r.noteShownPlaylist(fault == Fault::StartOverWhileMediaDownloads);
        const QString before = r.describe();
        const QList<RecordedRequest> cdnBefore = r.cdn.requests();
        const int apiBefore = static_cast<int>(r.api.requests().size());
        PlayerScreen* player = r.player();
        if (!player) {
            results().append({row, QStringLiteral("no player"), {}});
            return {};
        }
        player->startOver();
        (void)QTest::qWaitFor([&] { return r.describe() == u"server address page"; }, 3000);
        r.run(6000);
        const QString after = r.describe();
        results().append({row, before + QStringLiteral("; start over; then ") + after, QStringLiteral("-")});

        [&] {
            QCOMPARE(after, QStringLiteral("server address page"));
            // Nothing of the old playlist came back, nothing was applied, nothing carries the token.
            QCOMPARE(r.cacheFolderMedia(), QStringList());
            QVERIFY(!r.credentialsNow().contains(kToken.toUtf8()));
            QVERIFY(r.cdn.requestCount(QStringLiteral("/files/p5.png")) == 0);
            QCOMPARE(r.cdn.requests().size(), cdnBefore.size());
            const QList<RecordedRequest> apiAll = r.api.requests();
            for (qsizetype i = apiBefore; i < apiAll.size(); ++i)
                QVERIFY2(!apiAll.at(i).hasHeader("authorization"), qPrintable(apiAll.at(i).path));
            if (fault == Fault::StartOverWhileConfigurationDownloads)
                QCOMPARE(r.cdn.requestCount(QStringLiteral("/files/p3.png")), 0);
        }();
        return after;
    }

    // What each row adds to the common checks.
    static void checkRow(MatrixRig& r, Fault fault, bool /*newPictureCached*/)
    {
        switch (fault) {
        case Fault::Status401:
        case Fault::Status404: {
            auto* dialog = qobject_cast<ServerSilenceDialog*>(r.launcher->pages().currentScreen());
            QVERIFY(dialog);
            QCOMPARE(dialog->message(), PlayerScreen::kRemovedMessage);
            break;
        }
        case Fault::RedirectToAnotherHost:
            QCOMPARE(r.elsewhere.requests().size(), 0);
            break;
        case Fault::LongerThanAnnounced:
            QCOMPARE(r.cachedBytes(QStringLiteral("p3")), r.mediaNamed(QStringLiteral("p3")).bytes);
            break;
        case Fault::EndlessMediaBody:
            QVERIFY(r.log.anyContains(QStringLiteral("The answer is longer than 2097152 bytes")));
            QVERIFY(!r.isCached(QStringLiteral("endless")));
            break;
        case Fault::EndlessLiveStream:
            QCOMPARE(r.cdn.requestCount(QStringLiteral("/live/stream.ts")), 0);
            QVERIFY(!r.log.anyContains(QStringLiteral("/live/stream.ts: ")));
            break;
        case Fault::TokenOnlyToTheServer: {
            const QList<RecordedRequest> own = r.api.requestsTo(QStringLiteral("/media/p4.png"));
            QVERIFY(!own.isEmpty());
            for (const RecordedRequest& request : own)
                QCOMPARE(request.header("authorization"), "Bearer " + kToken.toUtf8());
            break;
        }
        case Fault::DiskFull:
            QVERIFY2(r.settingsIntact(), qPrintable(r.settingsNow()));
            QVERIFY(r.log.anyContains(QStringLiteral("Not enough free space")));
            break;
        case Fault::CredentialsOnReadOnlyVolume:
            QVERIFY(r.settingsIntact());
            break;
        case Fault::SignedMediaAddress:
            QVERIFY(r.log.anyContains(QStringLiteral("/files/p3.png")));
            QVERIFY2(!r.log.anyContains(QStringLiteral("secret-pass")) &&
                         !r.log.anyContains(QStringLiteral("abc123")),
                     qPrintable(r.log.lines().filter(QStringLiteral("p3")).join(u'\n')));
            break;
        default:
            break;
        }
    }
};

QTEST_MAIN(TestFaultMatrix)
#include "tst_fault_matrix.moc"
