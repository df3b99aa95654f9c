#include "EventLoopIdle.h"
#include "MediaCacheFixture.h"
#include "StalledListener.h"
#include "model/PlaylistItem.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryFile>

namespace {

using Close = SimulatedResponse::Close;

// A video body far larger than what a connection holds unread (the reply's buffer and the sockets').
constexpr qsizetype kBigVideoBytes = 48 * 1024 * 1024;
// Longer than any one download may hold the files behind it.
constexpr qint64 kFewSecondsMs = 5000;

// What a fetch that ended without a file gives.
const std::optional<std::optional<QString>> kFailed{std::in_place, std::nullopt};

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QStringList mediaFiles(const QStringList& names)
{
    return names.filter(QStringLiteral("media_"));
}

// A recognisable body: the byte at each offset names it, so a cut or a shift shows.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

nlohmann::ordered_json indexEntry(const QString& key, const QString& path, qint64 size, const char* type)
{
    return {{"url", key.toStdString()}, {"filePath", path.toStdString()},
            {"fileSize", size},         {"isCompleted", true},
            {"timestamp", 1},           {"mediaType", type}};
}

// An answer that is only a redirect to `target`, with no body.
class RedirectReply : public QNetworkReply {
public:
    RedirectReply(const QNetworkRequest& request, const QUrl& target, QObject* parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 302);
        setRawHeader("Location", target.toEncoded());
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QMetaObject::invokeMethod(
            this,
            [this] {
                emit metaDataChanged();
                setFinished(true);
                emit finished();
            },
            Qt::QueuedConnection);
    }
    void abort() override {}

protected:
    qint64 readData(char*, qint64) override { return -1; }
};

// A network whose https answers all send the client to the same path over plain http at `httpBase`,
// as a misconfigured front server would; http goes to the network as usual. The test server on
// loopback speaks only http, so this is how an https download meets such a redirect; no https request
// leaves the process.
class DowngradingNetwork : public QNetworkAccessManager {
public:
    explicit DowngradingNetwork(QUrl httpBase)
        : m_httpBase(std::move(httpBase))
    {
    }

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* data) override
    {
        if (request.url().scheme() != u"https")
            return QNetworkAccessManager::createRequest(operation, request, data);
        QUrl target = m_httpBase;
        target.setPath(request.url().path());
        return new RedirectReply(request, target, this);
    }

private:
    QUrl m_httpBase;
};

} // namespace

Q_DECLARE_METATYPE(SimulatedResponse)

// The media cache against a server on loopback: keys, names, what is kept and what is thrown away, the
// queue, the index across restarts, and clearing.
class TestMediaCache : public QObject {
    Q_OBJECT

private slots:
    void opensItsFolder()
    {
        MediaCacheFixture f;
        f.cache->ensureReady();
        QVERIFY(f.cache->isReady());
        QVERIFY(QFileInfo(f.cacheFolder()).isDir());
        QCOMPARE(f.cache->indexFilePath(), f.indexPath());
        QCOMPARE(f.log.lines(), QStringList{QStringLiteral("[MediaCache V2] Storage initialized at: ") +
                                            f.cacheFolder() + QStringLiteral(" with 0 cached items.")});
        // Open and still there: nothing more to do.
        f.cache->ensureReady();
        QCOMPARE(f.log.lines().size(), 1);
    }

    void withoutAFolderNothingIsCachedOrFetched()
    {
        MediaCacheFixture f;
        f.cache->setStorageLocations({});
        f.simulator.addFile(QStringLiteral("/media/a.png"), MediaCacheFixture::bytes(100));
        QVERIFY(!f.cache->findCachedFile(f.url(QStringLiteral("/media/a.png"))));
        QVERIFY(f.log.anyContains(QStringLiteral("[MediaCache V2] Init error: ")));
        QCOMPARE(f.fetch(f.url(QStringLiteral("/media/a.png"))), std::nullopt);
        QCOMPARE(f.simulator.requests().size(), 0);
        QCOMPARE(f.fetch(QStringLiteral("   ")), std::nullopt);
    }

    void aFolderThatCannotBeMadeIsLoggedOnceThenReminded()
    {
        MediaCacheFixture f;
        // Root writes anywhere; a file where the data folder should be stops everyone alike.
        QVERIFY(writeFile(f.dataFolder(), QByteArray("not a folder")));
        for (int second = 0; second <= 30; ++second) {
            QVERIFY(!f.cache->findCachedFile(f.url(QStringLiteral("/media/a.png"))));
            f.clock.advanceBy(1000);
        }
        QCOMPARE(f.log.linesContaining(QStringLiteral("Init error")).size(), 1);
        QCOMPARE(f.log.levelOf(QStringLiteral("Init error")), Log::Level::Error);
        f.clock.advanceBy(5 * 60 * 1000);
        QVERIFY(!f.cache->findCachedFile(f.url(QStringLiteral("/media/a.png"))));
        QCOMPARE(f.log.linesContaining(QStringLiteral("Init error")).size(), 2);
        QVERIFY(f.log.lines().last().contains(QStringLiteral("more times in the last")));
    }

    void keysAreNormalised_data()
    {
        QTest::addColumn<QString>("first"); // relative to the simulator unless absolute
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("servedPath");

        QTest::newRow("a trailing blank is the same URL") << "{base}/media/a.png "
                                                          << "{base}/media/a.png"
                                                          << "/media/a.png";
        QTest::newRow("a path is resolved against the server") << " /media/a.png"
                                                               << "{base}/media/a.png"
                                                               << "/media/a.png";
        QTest::newRow("a development host means the server") << "http://localhost:8000/media/a.png"
                                                             << "{base}/media/a.png"
                                                             << "/media/a.png";
        QTest::newRow("a blank inside is written as %20") << "/media/my pic.png"
                                                          << "{base}/media/my%20pic.png"
                                                          << "/media/my pic.png";
    }
    void keysAreNormalised()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, servedPath);
        MediaCacheFixture f;
        first.replace(QStringLiteral("{base}"), f.serverBaseUrl);
        second.replace(QStringLiteral("{base}"), f.serverBaseUrl);
        f.simulator.addFile(servedPath, MediaCacheFixture::bytes(100), "image/png");

        QCOMPARE(f.cache->cacheKey(first), f.cache->cacheKey(second));
        const auto file = f.fetch(first, true);
        QVERIFY(file);
        QCOMPARE(f.fetch(second, true), file);
        QCOMPARE(f.cache->findCachedFile(second, true), file);
        QCOMPARE(f.simulator.requestCount(servedPath), 1);
    }

    void storedUnderTheRightExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType"); // "-" sends no Content-Type at all
        QTest::addColumn<bool>("askedAsImage");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("mediaType");

        QTest::newRow("upper-case MP4 extension")
            << "/media/Clip.MP4" << QByteArray("application/octet-stream") << false << 40000 << ".mp4"
            << "video";
        QTest::newRow("no extension, served as webm")
            << "/media/stream" << QByteArray("video/webm") << false << 40000 << ".webm"
            << "video";
        QTest::newRow("no extension, type not in the table")
            << "/media/stream" << QByteArray("video/quicktime") << false << 40000 << ".mp4"
            << "video";
        QTest::newRow("no extension, no type")
            << "/media/stream" << QByteArray("-") << false << 40000 << ".mp4"
            << "video";
        QTest::newRow("picture without extension served as PNG")
            << "/media/picture" << QByteArray("image/png") << true << 100 << ".png"
            << "image";
        QTest::newRow("an image type makes it a picture though asked as video")
            << "/media/thumb" << QByteArray("image/jpeg; charset=binary") << false << 100 << ".jpg"
            << "image";
        QTest::newRow("the type wins over the URL's extension")
            << "/media/a.jpg" << QByteArray("image/webp") << true << 100 << ".webp"
            << "image";
    }
    void storedUnderTheRightExtension()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, askedAsImage);
        QFETCH(int, size);
        QFETCH(QString, extension);
        QFETCH(QString, mediaType);
        MediaCacheFixture f;
        const QByteArray body = pattern(size);
        f.simulator.setRoute(
            "GET", path, SimulatedResponse::raw(200, contentType == "-" ? QByteArray() : contentType, body));

        const QString key = f.url(path);
        const auto file = f.fetch(key, askedAsImage);
        QCOMPARE(file.value_or(QString()), f.cachedPath(key, extension));
        QCOMPARE(readFile(*file), body);
        QVERIFY(f.log.anyContains(QStringLiteral("[MediaCache V2] Cached successfully: media_") +
                                  MediaCacheFixture::digest(key) + extension +
                                  QStringLiteral(" (%1 bytes)").arg(size)));
        const CacheEntry* entry = f.cache->index().find(key);
        QVERIFY(entry);
        QCOMPARE(entry->mediaType, mediaType);
        QCOMPARE(entry->fileSize, size);
        QCOMPARE(entry->timestamp, f.clock.currentDateTime().toMSecsSinceEpoch());
        QCOMPARE(mediaFiles(f.cacheFolderFiles()), QStringList{QFileInfo(*file).fileName()});
    }

    void downloadsThroughItsTemporaryName()
    {
        MediaCacheFixture f;
        SimulatedResponse stalled = SimulatedResponse::raw(200, "video/webm", pattern(40000));
        stalled.stallAfterBodyBytes = 10000;
        stalled.delayMidBodyMs = -1;
        f.simulator.setRoute("GET", QStringLiteral("/media/movie"), stalled);
        const QString key = f.url(QStringLiteral("/media/movie"));
        const QString tmp = f.cachedPath(key, QStringLiteral(".mp4")) + QStringLiteral(".tmp");

        MediaFetch* fetch = f.cache->fetchMedia(key);
        QTRY_COMPARE(QFileInfo(tmp).size(), 10000);
        QVERIFY(f.log.anyContains(QStringLiteral("[MediaCache V2] Starting download: ") + key));
        // Half a file is never served.
        QCOMPARE(f.cache->findCachedFile(key), std::nullopt);
        QCOMPARE(mediaFiles(f.cacheFolderFiles()), QStringList{QFileInfo(tmp).fileName()});

        f.simulator.dropConnections();
        QCOMPARE(f.await(fetch), kFailed);
        QVERIFY(!QFileInfo::exists(tmp));
        QVERIFY(f.log.anyContains(QStringLiteral("[MediaCache V2] Download failed for ") + key + u':'));
        QCOMPARE(f.cache->index().size(), 0);
    }

    void foundAgainAfterRestartAndAfterTheIndexIsLost()
    {
        MediaCacheFixture f;
        f.simulator.addFile(QStringLiteral("/media/picture"), pattern(100), "image/png");
        const QString key = f.url(QStringLiteral("/media/picture"));
        const auto file = f.fetch(key, true);
        QCOMPARE(file.value_or(QString()), f.cachedPath(key, QStringLiteral(".png")));

        f.restart();
        QCOMPARE(f.cache->findCachedFile(key, true), file);
        QVERIFY(f.log.anyContains(QStringLiteral(" with 1 cached items.")));

        QVERIFY(QFile::remove(f.indexPath()));
        f.restart();
        QCOMPARE(f.cache->index().size(), 0);
        // Probed under the picture extensions and written back to the index.
        QCOMPARE(f.cache->findCachedFile(key, true), file);
        QTRY_VERIFY(readFile(f.indexPath()).contains(key.toUtf8()));
        QVERIFY(f.cache->isCached(key, true));
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/picture")), 1);
    }

    void minimumSizes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("askedAsImage");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("stored");

        QTest::newRow("1000-byte video is discarded")
            << "/media/v.mp4" << QByteArray("video/mp4") << false << 1000 << false;
        QTest::newRow("1000-byte picture is stored")
            << "/media/p.png" << QByteArray("image/png") << true << 1000 << true;
        QTest::newRow("63-byte picture is discarded")
            << "/media/p.png" << QByteArray("image/png") << true << 63 << false;
        QTest::newRow("64-byte picture is stored")
            << "/media/p.png" << QByteArray("image/png") << true << 64 << true;
        QTest::newRow("video one byte short is discarded")
            << "/media/v.mp4" << QByteArray("video/mp4") << false << 32767 << false;
        QTest::newRow("video at the minimum is stored")
            << "/media/v.mp4" << QByteArray("video/mp4") << false << 32768 << true;
        QTest::newRow("an empty answer is discarded")
            << "/media/p.png" << QByteArray("image/png") << true << 0 << false;
    }
    void minimumSizes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, askedAsImage);
        QFETCH(int, size);
        QFETCH(bool, stored);
        MediaCacheFixture f;
        f.simulator.addFile(path, pattern(size), contentType);
        const auto file = f.fetch(f.url(path), askedAsImage);
        QCOMPARE(file.has_value(), stored);
        QCOMPARE(mediaFiles(f.cacheFolderFiles()).size(), stored ? 1 : 0);
        QCOMPARE(f.cache->index().size(), stored ? 1 : 0);
    }

    void badAnswersAreThrownAwayAndTheNextRequestTriesAgain_data()
    {
        QTest::addColumn<SimulatedResponse>("bad");
        QTest::addColumn<QString>("logged"); // part of the failure line, empty when discarded silently

        const QByteArray body = pattern(50000);
        QTest::newRow("HTML error page with a charset")
            << SimulatedResponse::raw(200, "text/html; charset=UTF-8", body) << "";
        QTest::newRow("HTML in capitals") << SimulatedResponse::raw(200, "TEXT/HTML", body) << "";
        QTest::newRow("JSON body") << SimulatedResponse::raw(200, "application/json", body) << "";
        QTest::newRow("partial content even when complete")
            << SimulatedResponse::raw(206, "video/mp4", body) << "";
        QTest::newRow("not found") << SimulatedResponse::raw(404, "text/html", "gone") << "HTTP status 404";
        QTest::newRow("server error") << SimulatedResponse::raw(500, "video/mp4", body) << "HTTP status 500";
        SimulatedResponse cut = SimulatedResponse::raw(200, "video/mp4", body);
        cut.close = Close::MidBody;
        QTest::newRow("connection cut in the middle of the body") << cut << ": ";
        QTest::newRow("connection reset before any answer") << SimulatedResponse::reset() << ": ";
        SimulatedResponse truncated = SimulatedResponse::raw(200, "video/mp4", body);
        truncated.contentLength = 80000;
        truncated.close = Close::AfterBody;
        QTest::newRow("body shorter than its Content-Length") << truncated << ": ";
        SimulatedResponse twoTypes = SimulatedResponse::raw(200, "video/mp4", body);
        twoTypes.headers.append({QByteArray("Content-Type"), QByteArray("video/webm")});
        QTest::newRow("two content types") << twoTypes << "More than one content-type value";
        SimulatedResponse redirectLoop = SimulatedResponse::raw(302, "text/html", "moved");
        redirectLoop.headers.append({QByteArray("Location"), QByteArray("/media/bad.mp4")});
        QTest::newRow("a redirect to itself") << redirectLoop << "Too many redirects";
        SimulatedResponse toFile = SimulatedResponse::raw(302, "text/html", "moved");
        toFile.headers.append({QByteArray("Location"), QByteArray("file:///etc/hostname")});
        QTest::newRow("a redirect to a local file") << toFile << "Redirect to an unsupported address";
    }
    void badAnswersAreThrownAwayAndTheNextRequestTriesAgain()
    {
        QFETCH(SimulatedResponse, bad);
        QFETCH(QString, logged);
        MediaCacheFixture f;
        const QString path = QStringLiteral("/media/bad.mp4");
        const QString key = f.url(path);
        f.simulator.setRoute("GET", path, bad);

        QCOMPARE(f.fetch(key), std::nullopt);
        QCOMPARE(mediaFiles(f.cacheFolderFiles()), QStringList());
        QCOMPARE(f.cache->index().size(), 0);
        const QStringList failures =
            f.log.linesContaining(QStringLiteral("[MediaCache V2] Download failed for "));
        if (logged.isEmpty()) {
            QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        } else {
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().startsWith(QStringLiteral("[MediaCache V2] Download failed for ") +
                                                 key + QStringLiteral(": ")),
                     qPrintable(failures.first()));
            QVERIFY2(failures.first().contains(logged), qPrintable(failures.first()));
        }

        // Nothing was remembered: the next request downloads again, this time a good file.
        f.simulator.clearRoutes();
        f.simulator.addFile(path, pattern(40000), "video/mp4");
        const auto file = f.fetch(key);
        QCOMPARE(file.value_or(QString()), f.cachedPath(key, QStringLiteral(".mp4")));
        QCOMPARE(readFile(*file), pattern(40000));
    }

    void bodyLargerThanItsContentLengthIsCutAtTheLength()
    {
        MediaCacheFixture f;
        SimulatedResponse oversized = SimulatedResponse::raw(200, "video/mp4", pattern(90000));
        oversized.contentLength = 40000;
        f.simulator.setRoute("GET", QStringLiteral("/media/big.mp4"), oversized);
        const auto file = f.fetch(f.url(QStringLiteral("/media/big.mp4")));
        QVERIFY(file);
        QCOMPARE(readFile(*file), pattern(40000));
    }

    void slowBodyArrivesWhole()
    {
        MediaCacheFixture f;
        SimulatedResponse slow = SimulatedResponse::raw(200, "video/mp4", pattern(40000));
        slow.trickleChunkBytes = 4000;
        slow.trickleIntervalMs = 10;
        f.simulator.setRoute("GET", QStringLiteral("/media/slow.mp4"), slow);
        const auto file = f.fetch(f.url(QStringLiteral("/media/slow.mp4")));
        QVERIFY(file);
        QCOMPARE(readFile(*file), pattern(40000));
    }

    void redirectsKeepTheTokenOnlyOnTheSameOrigin()
    {
        MediaCacheFixture f;
        f.token = QStringLiteral("tok-redirect-1");
        ManagementSimulator cdn;
        QVERIFY(cdn.start());
        cdn.addFile(QStringLiteral("/cdn/clip.mp4"), pattern(40000), "video/mp4");
        SimulatedResponse away = SimulatedResponse::raw(302, "text/html", "moved");
        away.headers.append({QByteArray("Location"), cdn.url(QStringLiteral("/cdn/clip.mp4")).toEncoded()});
        f.simulator.setRoute("GET", QStringLiteral("/media/away.mp4"), away);
        SimulatedResponse here = SimulatedResponse::raw(301, "text/html", "moved");
        here.headers.append({QByteArray("Location"), QByteArray("/media/real.mp4")});
        f.simulator.setRoute("GET", QStringLiteral("/media/here.mp4"), here);
        f.simulator.addFile(QStringLiteral("/media/real.mp4"), pattern(40000), "video/mp4");

        const QString awayKey = f.url(QStringLiteral("/media/away.mp4"));
        QCOMPARE(f.fetch(awayKey).value_or(QString()), f.cachedPath(awayKey, QStringLiteral(".mp4")));
        QCOMPARE(f.simulator.requestsTo(QStringLiteral("/media/away.mp4")).value(0).header("authorization"),
                 QByteArray("Bearer tok-redirect-1"));
        QCOMPARE(cdn.requestCount(QStringLiteral("/cdn/clip.mp4")), 1);
        QVERIFY(!cdn.requestsTo(QStringLiteral("/cdn/clip.mp4")).value(0).hasHeader("authorization"));

        const QString hereKey = f.url(QStringLiteral("/media/here.mp4"));
        QVERIFY(f.fetch(hereKey));
        QCOMPARE(f.simulator.requestsTo(QStringLiteral("/media/real.mp4")).value(0).header("authorization"),
                 QByteArray("Bearer tok-redirect-1"));
    }

    // A hop from https to http would hand the file (and the request) to anyone on the path.
    void redirectFromHttpsToHttpIsRefused()
    {
        MediaCacheFixture f;
        const QString path = QStringLiteral("/media/clip.mp4");
        f.simulator.addFile(path, pattern(40000), "video/mp4");
        DowngradingNetwork network(f.simulator.url(QStringLiteral("/")));
        // The same server asked over https: the network layer answers it and sends it to http.
        QUrl secure = f.simulator.url(path);
        secure.setScheme(QStringLiteral("https"));

        auto* download = new MediaDownload(f.clock, secure, {}, {});
        download->setMemorySink(1024 * 1024);
        std::optional<QString> error;
        connect(download, &MediaDownload::finished, this,
                [download, &error] { error = download->succeeded() ? QString() : download->errorText(); });
        download->start(network);
        QTRY_VERIFY(error.has_value());
        QCOMPARE(*error, QStringLiteral("Redirect from https to http refused"));
        QCOMPARE(f.simulator.requestCount(path), 0);
    }

    // A redirect loop ends after the last hop it may take: the first request and ten more.
    void redirectLoopEndsAfterItsLastHop()
    {
        MediaCacheFixture f;
        const QString path = QStringLiteral("/media/loop.mp4");
        SimulatedResponse loop = SimulatedResponse::raw(307, "text/html", "moved");
        loop.headers.append({QByteArray("Location"), path.toUtf8()});
        f.simulator.setRoute("GET", path, loop);
        QCOMPARE(f.fetch(f.url(path)), std::nullopt);
        QVERIFY(f.log.anyContains(QStringLiteral("Too many redirects")));
        QCOMPARE(f.simulator.requestCount(path), MediaDownload::kMaxRedirects + 1);
    }

    void twoCallersShareOneDownload()
    {
        MediaCacheFixture f;
        SimulatedResponse slow = SimulatedResponse::raw(200, "video/mp4", pattern(40000));
        slow.delayBeforeHeadersMs = 100;
        f.simulator.setRoute("GET", QStringLiteral("/media/shared.mp4"), slow);
        const QString key = f.url(QStringLiteral("/media/shared.mp4"));

        MediaFetch* first = f.cache->fetchMedia(key);
        MediaFetch* second = f.cache->fetchMedia(key + u' ');
        QCOMPARE(second, first);
        std::optional<QString> secondFile;
        connect(second, &MediaFetch::finished, this,
                [&secondFile](const std::optional<QString>& file) { secondFile = file; });
        const auto firstFile = f.await(first);
        QVERIFY(firstFile && *firstFile);
        QCOMPARE(secondFile, *firstFile);
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/shared.mp4")), 1);
    }

    void aNewFileIsAnnouncedOnceToEveryone()
    {
        MediaCacheFixture f;
        f.simulator.addFile(QStringLiteral("/media/new.mp4"), pattern(40000), "video/mp4");
        f.simulator.setRoute("GET", QStringLiteral("/media/gone.mp4"),
                             SimulatedResponse::raw(404, "text/html", "gone"));
        const QString key = f.url(QStringLiteral("/media/new.mp4"));
        QSignalSpy cached(f.cache.get(), &MediaCache::mediaCached);

        QCOMPARE(f.fetch(f.url(QStringLiteral("/media/gone.mp4"))), std::nullopt);
        QCOMPARE(cached.count(), 0);
        const auto file = f.fetch(key);
        QVERIFY(file);
        QCOMPARE(cached.count(), 1);
        QCOMPARE(cached.first().at(0).toString(), key);
        QCOMPARE(cached.first().at(1).toString(), *file);

        // A file that is there already is no news: asked for again, or found again without the index.
        QCOMPARE(f.fetch(key), file);
        QVERIFY(QFile::remove(f.indexPath()));
        f.restart();
        QSignalSpy afterRestart(f.cache.get(), &MediaCache::mediaCached);
        QCOMPARE(f.cache->findCachedFile(key), file);
        QCOMPARE(f.fetch(key), file);
        QCOMPARE(cached.count(), 1);
        QCOMPARE(afterRestart.count(), 0);
    }

    void priorityMovesAheadWithoutInterrupting()
    {
        MediaCacheFixture f;
        SimulatedResponse slow = SimulatedResponse::raw(200, "video/mp4", pattern(40000));
        slow.delayBeforeHeadersMs = 300;
        f.simulator.setRoute("GET", QStringLiteral("/media/a.mp4"), slow);
        for (const char* name : {"/media/b.mp4", "/media/c.mp4", "/media/d.mp4"})
            f.simulator.addFile(QString::fromLatin1(name), pattern(40000), "video/mp4");
        const QString a = f.url(QStringLiteral("/media/a.mp4"));
        const QString b = f.url(QStringLiteral("/media/b.mp4"));
        const QString c = f.url(QStringLiteral("/media/c.mp4"));
        const QString d = f.url(QStringLiteral("/media/d.mp4"));

        MediaFetch* first = f.cache->fetchMedia(a);
        QTRY_COMPARE(f.simulator.requestCount(QStringLiteral("/media/a.mp4")), 1);
        f.cache->fetchMedia(b);
        f.cache->fetchMedia(c);
        f.cache->fetchMedia(d, true);
        QCOMPARE(f.cache->queuedKeys(), QStringList({d, b, c}));
        // A priority request for a key already waiting moves it to the front.
        MediaFetch* again = f.cache->fetchMedia(c, true);
        QCOMPARE(f.cache->queuedKeys(), QStringList({c, d, b}));

        QVERIFY(f.await(first));
        QVERIFY(f.await(again));
        QVERIFY(f.settle());
        QStringList order;
        for (const RecordedRequest& request : f.simulator.requests())
            order << request.path;
        QCOMPARE(order, QStringList({"/media/a.mp4", "/media/c.mp4", "/media/d.mp4", "/media/b.mp4"}));
    }

    void pausesAfterEveryNetworkAttemptOnly()
    {
        MediaCacheFixture f;
        f.simulator.addFile(QStringLiteral("/media/a.mp4"), pattern(40000), "video/mp4");
        f.simulator.addFile(QStringLiteral("/media/b.mp4"), pattern(40000), "video/mp4");
        const QString a = f.url(QStringLiteral("/media/a.mp4"));
        const QString b = f.url(QStringLiteral("/media/b.mp4"));
        MediaFetch* first = f.cache->fetchMedia(a);
        f.cache->fetchMedia(b);
        std::optional<QString> done;
        connect(first, &MediaFetch::finished, this,
                [&done](const std::optional<QString>& file) { done = file; });
        QTRY_VERIFY(done);
        QVERIFY(f.cache->isPausing());
        f.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs - 1);
        // The next download starts as the pause ends, so a pause still running means none started.
        QVERIFY(f.cache->isPausing());
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/b.mp4")), 0);
        f.clock.advanceBy(1);
        QTRY_COMPARE(f.simulator.requestCount(QStringLiteral("/media/b.mp4")), 1);
        QVERIFY(f.settle());
        QVERIFY(!f.cache->isWorkerRunning());
    }

    void mediaRequestHeaders_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("withToken");

        const QString server = QStringLiteral("https://cms.example.com");
        const QString token = QStringLiteral("tok-abc-123");
        QTest::newRow("the server's own host gets the token")
            << token << server << "https://cms.example.com/media/a.png" << true;
        QTest::newRow("host compared in lower case")
            << token << server << "https://CMS.Example.COM/a.png" << true;
        // Another port is another server: the token stays with the server's whole origin.
        QTest::newRow("another port of the server's host goes without it")
            << token << server << "https://cms.example.com:8443/a.png" << false;
        QTest::newRow("the default port written out is the same origin")
            << token << server << "https://cms.example.com:443/a.png" << true;
        QTest::newRow("a server on its own port: that port gets it")
            << token << "http://127.0.0.1:8787"
            << "http://127.0.0.1:8787/media/a.mp4" << true;
        QTest::newRow("a server on its own port: the default port goes without it")
            << token << "http://127.0.0.1:8787"
            << "http://127.0.0.1/media/a.mp4" << false;
        QTest::newRow("plain http to an https server goes without it")
            << token << server << "http://cms.example.com/media/a.png" << false;
        QTest::newRow("another host goes without it")
            << token << server << "https://cdn.example.net/a.png" << false;
        QTest::newRow("a host that only ends like the server's goes without it")
            << token << server << "https://evil-cms.example.com/a.png" << false;
        QTest::newRow("no token stored") << QString() << server << "https://cms.example.com/a.png" << false;
        QTest::newRow("a URL without host") << token << server << "/media/a.png" << false;
        QTest::newRow("an unparsable server address") << token << "http://[::1"
                                                      << "http://[::1]/a.png" << false;
    }
    void mediaRequestHeaders()
    {
        QFETCH(QString, token);
        QFETCH(QString, server);
        QFETCH(QString, url);
        QFETCH(bool, withToken);
        MediaCacheFixture f;
        f.token = token;
        f.serverBaseUrl = server;
        HttpHeaders expected = {
            {"Accept", "image/*, video/*, */*"}, {"Connection", "close"}, {"User-Agent", "Velquor/2.4.1+57"}};
        if (withToken)
            expected.append({"Authorization", "Bearer " + token.toUtf8()});
        QCOMPARE(f.cache->mediaRequestHeaders(url), expected);
    }

    void unknownVersionIsSentAsTheFallback()
    {
        MediaCacheFixture f;
        f.appVersion.clear();
        const HttpHeaders headers = f.cache->mediaRequestHeaders(f.url(QStringLiteral("/media/a.png")));
        QVERIFY(headers.contains(std::pair<QByteArray, QByteArray>("User-Agent", "Velquor/4.2.4")));
    }

    void downloadsCarryTheMediaHeaders()
    {
        MediaCacheFixture f;
        f.token = QStringLiteral("tok-on-the-wire");
        f.simulator.addFile(QStringLiteral("/media/a.mp4"), pattern(40000), "video/mp4");
        QVERIFY(f.fetch(f.url(QStringLiteral("/media/a.mp4"))));
        const RecordedRequest request = f.simulator.requestsTo(QStringLiteral("/media/a.mp4")).value(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("accept"), QByteArray("image/*, video/*, */*"));
        QCOMPARE(request.header("connection").toLower(), QByteArray("close"));
        QCOMPARE(request.header("user-agent"), QByteArray("Velquor/2.4.1+57"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer tok-on-the-wire"));
        QVERIFY(!request.hasHeader("cookie"));
        for (const QString& line : f.log.lines())
            QVERIFY2(!line.contains(f.token), qPrintable(line));
    }

    void connectTimeOutAfterThirtySeconds()
    {
        MediaCacheFixture f;
        StalledListener stalled;
        QVERIFY(stalled.start());
        // Every loopback address counts as the server, so the stalled port is the server here.
        f.serverBaseUrl = stalled.baseUrl().toString();
        const QString key = f.serverBaseUrl + QStringLiteral("/media/a.mp4");
        std::optional<std::optional<QString>> result;
        connect(f.cache->fetchMedia(key), &MediaFetch::finished, this,
                [&result](const std::optional<QString>& file) { result = file; });
        QTRY_VERIFY(f.log.anyContains(QStringLiteral("Starting download")));
        QTest::qWait(50);
        f.clock.advanceBy(MediaCache::kConnectTimeoutMs - 1);
        processEventsUntilIdle();
        QVERIFY2(!result, qPrintable(f.log.lines().join(u'\n')));
        f.clock.advanceBy(1);
        QTRY_VERIFY(result);
        QCOMPARE(*result, std::nullopt);
        QVERIFY(f.log.anyContains(QStringLiteral(": No connection within 30000 ms")));
    }

    void receiveTimeOut_data()
    {
        QTest::addColumn<SimulatedResponse>("response");
        QTest::addColumn<qint64>("bytesBeforeStall");

        QTest::newRow("no answer at all") << SimulatedResponse::silence() << qint64(-1);
        SimulatedResponse stall = SimulatedResponse::raw(200, "video/mp4", pattern(40000));
        stall.stallAfterBodyBytes = 5000;
        stall.delayMidBodyMs = -1;
        QTest::newRow("body stops half way") << stall << qint64(5000);
    }
    void receiveTimeOut()
    {
        QFETCH(SimulatedResponse, response);
        QFETCH(qint64, bytesBeforeStall);
        MediaCacheFixture f;
        f.simulator.setRoute("GET", QStringLiteral("/media/a.mp4"), response);
        const QString key = f.url(QStringLiteral("/media/a.mp4"));
        const QString tmp = f.cachedPath(key, QStringLiteral(".mp4")) + QStringLiteral(".tmp");
        std::optional<std::optional<QString>> result;
        connect(f.cache->fetchMedia(key), &MediaFetch::finished, this,
                [&result](const std::optional<QString>& file) { result = file; });
        QTRY_COMPARE(f.simulator.requestCount(QStringLiteral("/media/a.mp4")), 1);
        if (bytesBeforeStall > 0)
            QTRY_COMPARE(QFileInfo(tmp).size(), bytesBeforeStall);
        // The request went out (the connect limit gave way to the receive limit) and what the server
        // sends is in.
        QTRY_COMPARE(f.clock.nextDeadlineMs(), f.clock.monotonicMs() + MediaCache::kReceiveTimeoutMs);
        QTRY_COMPARE(f.simulator.waitingConnectionCount(), 1);
        // Quiet for just under the limit: still waiting.
        f.clock.advanceBy(MediaCache::kReceiveTimeoutMs - 1);
        processEventsUntilIdle();
        QVERIFY(!result);
        f.clock.advanceBy(1);
        QTRY_VERIFY(result);
        QCOMPARE(*result, std::nullopt);
        QVERIFY(f.log.anyContains(QStringLiteral(": No data received within 180000 ms")));
        QVERIFY(!QFileInfo::exists(tmp));
    }

    void entriesAreCheckedAtStartUp_data()
    {
        QTest::addColumn<QString>("file");    // name below the cache folder, "../x" for outside
        QTest::addColumn<int>("size");        // -1: no file
        QTest::addColumn<qint64>("recorded"); // "fileSize" in the index
        QTest::addColumn<QString>("mediaType");
        QTest::addColumn<bool>("link"); // the entry names a link to a file outside
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("fileRemains");

        QTest::newRow("complete file is kept")
            << "media_a.mp4" << 40000 << qint64(40000) << "video" << false << true << true;
        QTest::newRow("file shrunk below its recorded size is deleted")
            << "media_a.mp4" << 35000 << qint64(40000) << "video" << false << false << false;
        QTest::newRow("file grown beyond its recorded size is kept")
            << "media_a.mp4" << 41000 << qint64(40000) << "video" << false << true << true;
        QTest::newRow("no recorded size keeps any usable file")
            << "media_a.mp4" << 33000 << qint64(0) << "video" << false << true << true;
        QTest::newRow("video below the minimum is deleted")
            << "media_a.mp4" << 1000 << qint64(0) << "video" << false << false << false;
        QTest::newRow("picture of 100 bytes is kept")
            << "media_a.png" << 100 << qint64(100) << "image" << false << true << true;
        // The minimums, at the byte: 64 for pictures, 32768 for videos.
        QTest::newRow("picture of 63 bytes is deleted")
            << "media_a.png" << 63 << qint64(0) << "image" << false << false << false;
        QTest::newRow("picture of 64 bytes is kept")
            << "media_a.png" << 64 << qint64(0) << "image" << false << true << true;
        QTest::newRow("video one byte short of the minimum is deleted")
            << "media_a.mp4" << 32767 << qint64(0) << "video" << false << false << false;
        QTest::newRow("video at the minimum is kept")
            << "media_a.mp4" << 32768 << qint64(0) << "video" << false << true << true;
        // A picture whose address named no extension: the entry's own word makes it one.
        QTest::newRow("entry marked image without a picture extension keeps a small picture")
            << "media_b.img" << 100 << qint64(100) << "image" << false << true << true;
        QTest::newRow("missing file is dropped")
            << "media_a.mp4" << -1 << qint64(40000) << "video" << false << false << false;
        QTest::newRow("file outside the cache folder is dropped and left alone")
            << "../outside.mp4" << 10 << qint64(40000) << "video" << false << false << true;
        QTest::newRow("a link to a file outside is dropped and its target left alone")
            << "media_link.mp4" << 10 << qint64(40000) << "video" << true << false << true;
        QTest::newRow("a file not named by the cache is dropped and left alone")
            << "notes.txt" << 10 << qint64(40000) << "video" << false << false << true;
    }
    void entriesAreCheckedAtStartUp()
    {
        QFETCH(QString, file);
        QFETCH(int, size);
        QFETCH(qint64, recorded);
        QFETCH(QString, mediaType);
        QFETCH(bool, link);
        QFETCH(bool, kept);
        QFETCH(bool, fileRemains);
        MediaCacheFixture f;
        QVERIFY(QDir().mkpath(f.cacheFolder()));
        const QString named = QDir::cleanPath(f.cacheFolder() + u'/' + file);
        QString real = named;
        if (link) {
            real = f.dataFolder() + QStringLiteral("/target.mp4");
            QVERIFY(QFile::link(real, named));
        }
        if (size >= 0)
            QVERIFY(writeFile(real, pattern(size)));
        const QString key = f.url(QStringLiteral("/media/") + QFileInfo(named).fileName());
        nlohmann::ordered_json index = {
            {key.toStdString(), indexEntry(key, named, recorded, mediaType.toUtf8().constData())}};
        QVERIFY(writeFile(f.indexPath(), QByteArray::fromStdString(index.dump())));

        f.cache->ensureReady();
        QCOMPARE(f.cache->index().size(), kept ? 1 : 0);
        QCOMPARE(QFileInfo::exists(real), fileRemains);
        // The index on disk says the same after a drop.
        QCOMPARE(readFile(f.indexPath()).contains(key.toUtf8()), kept);
        QCOMPARE(f.cache->findCachedFile(key).has_value(), kept);
    }

    // With the index lost, a file the cache named is found again by probing, at the same minimums.
    void probeHonoursTheMinimums_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("image");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("found");

        QTest::newRow("picture of 63 bytes") << "/media/p.png"
                                             << ".png" << true << 63 << false;
        QTest::newRow("picture of 64 bytes") << "/media/p.png"
                                             << ".png" << true << 64 << true;
        QTest::newRow("video of 32767 bytes") << "/media/v.mp4"
                                              << ".mp4" << false << 32767 << false;
        QTest::newRow("video of 32768 bytes") << "/media/v.mp4"
                                              << ".mp4" << false << 32768 << true;
        QTest::newRow("picture saved under its answer's type") << "/media/picture"
                                                               << ".jpg" << true << 64 << true;
    }
    void probeHonoursTheMinimums()
    {
        QFETCH(QString, path);
        QFETCH(QString, extension);
        QFETCH(bool, image);
        QFETCH(int, size);
        QFETCH(bool, found);
        MediaCacheFixture f;
        QVERIFY(QDir().mkpath(f.cacheFolder()));
        const QString key = f.url(path);
        QVERIFY(writeFile(f.cachedPath(key, extension), pattern(size)));
        f.cache->ensureReady();
        QCOMPARE(f.cache->index().size(), 0);
        QCOMPARE(f.cache->findCachedFile(key, image).has_value(), found);
        QCOMPARE(f.cache->index().size(), found ? 1 : 0);
    }

    void brokenIndexIsReportedAndReplacedByTheNextDownload()
    {
        MediaCacheFixture f;
        QVERIFY(writeFile(f.indexPath(), "{\"half\": {\"url\": "));
        f.cache->ensureReady();
        QVERIFY(f.log.anyContains(QStringLiteral("[MediaCache V2] Error loading index: ")));
        QVERIFY(f.cache->isReady());
        f.simulator.addFile(QStringLiteral("/media/a.mp4"), pattern(40000), "video/mp4");
        QVERIFY(f.fetch(f.url(QStringLiteral("/media/a.mp4"))));
        const auto json =
            nlohmann::ordered_json::parse(readFile(f.indexPath()).toStdString(), nullptr, false);
        QVERIFY(json.is_object());
        QCOMPARE(json.size(), 1u);
    }

    void leftoversOfACrashAreRemovedAtOpen()
    {
        MediaCacheFixture f;
        QVERIFY(writeFile(f.cacheFolder() + QStringLiteral("/media_0123.mp4.tmp"), pattern(5000)));
        QVERIFY(writeFile(f.cacheFolder() + QStringLiteral("/cache_index.json.aB3xYz"), "{\"a\":"));
        QVERIFY(writeFile(f.cacheFolder() + QStringLiteral("/media_0123.mp4"), pattern(40000)));
        f.cache->ensureReady();
        QCOMPARE(f.cacheFolderFiles(), QStringList{QStringLiteral("media_0123.mp4")});
    }

    void folderRemovedFromOutsideIsOpenedAgain()
    {
        MediaCacheFixture f;
        f.simulator.addFile(QStringLiteral("/media/a.mp4"), pattern(40000), "video/mp4");
        const QString key = f.url(QStringLiteral("/media/a.mp4"));
        QVERIFY(f.fetch(key));
        QVERIFY(QDir(f.cacheFolder()).removeRecursively());
        QCOMPARE(f.cache->findCachedFile(key), std::nullopt);
        QVERIFY(QFileInfo(f.cacheFolder()).isDir());
        QCOMPARE(f.log.linesContaining(QStringLiteral("Storage initialized at: ")).size(), 2);
        QVERIFY(f.fetch(key));
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/a.mp4")), 2);
    }

    void clearStorageCountsEveryFileAndKeepsFolders()
    {
        MediaCacheFixture f;
        f.simulator.addFile(QStringLiteral("/media/a.mp4"), pattern(40000), "video/mp4");
        f.simulator.addFile(QStringLiteral("/media/b.png"), pattern(1000), "image/png");
        const QString video = f.url(QStringLiteral("/media/a.mp4"));
        QVERIFY(f.fetch(video));
        QVERIFY(f.fetch(f.url(QStringLiteral("/media/b.png"))));
        QVERIFY(writeFile(f.tempFolder() + QStringLiteral("/network_images/data8/x.d"), pattern(1048576)));
        QVERIFY(writeFile(f.tempFolder() + QStringLiteral("/.hidden"), pattern(10)));
        QVERIFY(writeFile(f.dataFolder() + QStringLiteral("/QtWebEngine/Default/Cookies"), pattern(3000)));
        // Links lead out of our folders; neither they nor what they point at are touched.
        QTemporaryDir outside;
        const QString foreign = outside.filePath(QStringLiteral("precious.bin"));
        QVERIFY(writeFile(foreign, pattern(5000)));
        QVERIFY(QFile::link(foreign, f.dataFolder() + QStringLiteral("/link-to-file")));
        QVERIFY(QFile::link(outside.path(), f.tempFolder() + QStringLiteral("/link-to-folder")));
        const qint64 total = 40000 + 1000 + QFileInfo(f.indexPath()).size() + 1048576 + 10 + 3000;

        QSignalSpy cleared(f.cache.get(), &MediaCache::storageCleared);
        QCOMPARE(f.cache->clearStorage(), QString::number(total / 1048576.0, 'f', 2));
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(f.cacheFolderFiles(), QStringList());
        QVERIFY(QFileInfo(f.tempFolder() + QStringLiteral("/network_images/data8")).isDir());
        QVERIFY(QFileInfo(f.cacheFolder()).isDir());
        QCOMPARE(readFile(foreign), pattern(5000));
        QVERIFY(QFileInfo(f.dataFolder() + QStringLiteral("/link-to-file")).isSymLink());

        // The index in memory still names the files; they are gone, so the next request downloads.
        QCOMPARE(f.cache->findCachedFile(video), std::nullopt);
        const auto again = f.fetch(video);
        QVERIFY(again);
        QCOMPARE(readFile(*again), pattern(40000));
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/a.mp4")), 2);

        QVERIFY(QFile::remove(*again));
        QVERIFY(QFile::remove(f.indexPath()));
        QCOMPARE(f.cache->clearStorage(), QStringLiteral("0.00"));
    }

    void clearStorageDuringADownloadServesNothingHalf()
    {
        MediaCacheFixture f;
        SimulatedResponse slow = SimulatedResponse::raw(200, "video/mp4", pattern(40000));
        slow.stallAfterBodyBytes = 20000;
        slow.delayMidBodyMs = 300;
        f.simulator.setRoute("GET", QStringLiteral("/media/a.mp4"), slow);
        const QString key = f.url(QStringLiteral("/media/a.mp4"));
        const QString tmp = f.cachedPath(key, QStringLiteral(".mp4")) + QStringLiteral(".tmp");
        MediaFetch* fetch = f.cache->fetchMedia(key);
        QTRY_COMPARE(QFileInfo(tmp).size(), 20000);
        (void)f.cache->clearStorage();
        QCOMPARE(f.await(fetch), kFailed);
        QCOMPARE(mediaFiles(f.cacheFolderFiles()), QStringList());
    }

    // Clearing (the settings panel, or starting over) ends what was asked for before: the download under
    // way stops, the queue empties without a request, and nothing of the old playlist comes back into
    // the emptied cache. A request made afterwards starts afresh.
    void clearStorageCancelsTheDownloadAndTheQueue()
    {
        MediaCacheFixture f;
        f.token = QStringLiteral("tok-before-start-over");
        SimulatedResponse slow = SimulatedResponse::raw(200, "video/mp4", pattern(40000));
        slow.stallAfterBodyBytes = 20000;
        slow.delayMidBodyMs = 2000;
        f.simulator.setRoute("GET", QStringLiteral("/media/a.mp4"), slow);
        f.simulator.addFile(QStringLiteral("/media/b.mp4"), pattern(40000), "video/mp4");
        f.simulator.addFile(QStringLiteral("/media/c.png"), pattern(500), "image/png");
        const QString a = f.url(QStringLiteral("/media/a.mp4"));
        const QString b = f.url(QStringLiteral("/media/b.mp4"));
        const QString c = f.url(QStringLiteral("/media/c.png"));
        MediaFetch* fetchA = f.cache->fetchMedia(a);
        MediaFetch* fetchB = f.cache->fetchMedia(b);
        MediaFetch* fetchC = f.cache->fetchMedia(c, false, true);
        QList<std::optional<QString>> ended;
        for (MediaFetch* fetch : {fetchA, fetchB, fetchC})
            connect(fetch, &MediaFetch::finished, this,
                    [&ended](const std::optional<QString>& file) { ended.append(file); });
        const QString tmp = f.cachedPath(a, QStringLiteral(".mp4")) + QStringLiteral(".tmp");
        QTRY_COMPARE(QFileInfo(tmp).size(), 20000);

        (void)f.cache->clearStorage();
        f.token.clear(); // started over: the token is gone
        QCOMPARE(f.cache->queuedKeys(), QStringList());
        QTRY_COMPARE(ended.size(), 3);
        QCOMPARE(ended, (QList<std::optional<QString>>{std::nullopt, std::nullopt, std::nullopt}));
        QVERIFY(f.settle());
        processEventsUntilIdle();
        QVERIFY(!f.cache->isWorkerRunning()); // nothing left to download
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/b.mp4")), 0);
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/c.png")), 0);
        QCOMPARE(mediaFiles(f.cacheFolderFiles()), QStringList());
        QCOMPARE(f.cache->findCachedFile(b), std::nullopt);

        // Asked for again, a file downloads as usual.
        QCOMPARE(f.fetch(b).value_or(QString()), f.cachedPath(b, QStringLiteral(".mp4")));
    }

    // --- Runaway bodies: a byte limit and a floor of free space for every download

    void runawayBodyIsStoppedAndTheQueueGoesOn_data()
    {
        QTest::addColumn<SimulatedResponse>("response");
        QTest::addColumn<qint64>("volumeBytes"); // -1: the platform cannot tell the free space
        QTest::addColumn<QString>("error");

        const SimulatedResponse endless = SimulatedResponse::endlessBody("video/mp4");
        QTest::newRow("a body without a length stops at the byte limit")
            << endless << qint64(-1) << QStringLiteral("The answer is longer than 2097152 bytes");
        QTest::newRow("a body without a length stops above the free-space floor")
            << endless << qint64(2560 * 1024)
            << QStringLiteral("the volume would fall below its floor of 1048576 bytes");
        SimulatedResponse announced = endless;
        announced.contentLength = 1LL << 40;
        QTest::newRow("a length beyond the free space is refused before a byte is written")
            << announced << qint64(64 * 1024 * 1024)
            << QStringLiteral("Not enough free space for 1099511627776 bytes");
        SimulatedResponse overlong = SimulatedResponse::raw(200, "video/mp4", pattern(40000));
        overlong.contentLength = 40000;
        overlong.endless = true; // more than it announced, for ever
        QTest::newRow("a body beyond its announced length is cut at that length")
            << overlong << qint64(-1) << QString();
    }
    void runawayBodyIsStoppedAndTheQueueGoesOn()
    {
        QFETCH(SimulatedResponse, response);
        QFETCH(qint64, volumeBytes);
        QFETCH(QString, error);
        MediaCacheFixture f;
        f.cache->setDownloadLimits({2 * 1024 * 1024, 1024 * 1024});
        if (volumeBytes >= 0) {
            // A small volume: the files in the cache folder are what fills it.
            f.freeMegabytes = [&f, volumeBytes]() -> std::optional<double> {
                qint64 used = 0;
                for (const QFileInfo& info : QDir(f.cacheFolder()).entryInfoList(QDir::Files))
                    used += info.size();
                return static_cast<double>(volumeBytes - used) / (1024.0 * 1024.0);
            };
        }
        f.simulator.setRoute("GET", QStringLiteral("/media/runaway.mp4"), response);
        f.simulator.addFile(QStringLiteral("/media/next.mp4"), pattern(40000), "video/mp4");
        const QString runaway = f.url(QStringLiteral("/media/runaway.mp4"));
        const QString next = f.url(QStringLiteral("/media/next.mp4"));
        MediaFetch* first = f.cache->fetchMedia(runaway);
        MediaFetch* second = f.cache->fetchMedia(next);

        const auto ended = f.await(first);
        QVERIFY(ended.has_value());
        if (error.isEmpty()) {
            QCOMPARE(ended->value_or(QString()), f.cachedPath(runaway, QStringLiteral(".mp4")));
            QCOMPARE(readFile(**ended), pattern(40000));
        } else {
            QCOMPARE(*ended, std::nullopt);
            const QStringList failures =
                f.log.linesContaining(QStringLiteral("Download failed for ") + runaway);
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.constFirst().contains(error), qPrintable(failures.constFirst()));
            QVERIFY(
                !QFileInfo::exists(f.cachedPath(runaway, QStringLiteral(".mp4")) + QStringLiteral(".tmp")));
            QCOMPARE(f.cache->index().find(runaway), nullptr);
        }
        // The rest of the queue is not held up.
        const auto after = f.await(second);
        QVERIFY(after.has_value());
        QCOMPARE(after->value_or(QString()), f.cachedPath(next, QStringLiteral(".mp4")));
    }

    // --- No download holds the queue

    // A download that goes on and on holds the files behind it for a few seconds at most: a body that
    // never ends (no length, chunked), a big video with its length, a server that never
    // answers. The pictures behind it are cached while it is still under way, and it carries on: the
    // endless body keeps coming in once the queue is done, the video arrives whole, the silent server
    // ends at its receive time-out. Each file is asked for once.
    void filesBehindALongDownloadAreCachedWhileItGoesOn_data()
    {
        QTest::addColumn<SimulatedResponse>("response");
        QTest::addColumn<QString>("ending"); // "goes on", "whole", or the error it ends with

        SimulatedResponse endless = SimulatedResponse::endlessBody("video/mp4");
        endless.trickleChunkBytes = 64 * 1024;
        endless.trickleIntervalMs = 20;
        QTest::newRow("a body without a length that never ends") << endless << QStringLiteral("goes on");
        // Far more than the connection can hold unread, so it ends only when it has been read.
        SimulatedResponse video = SimulatedResponse::raw(200, "video/mp4", pattern(kBigVideoBytes));
        video.trickleChunkBytes = 64 * 1024;
        video.trickleIntervalMs = 2;
        QTest::newRow("a big video with its length") << video << QStringLiteral("whole");
        QTest::newRow("a server that never answers")
            << SimulatedResponse::silence() << QStringLiteral("No data received within 180000 ms");
    }
    void filesBehindALongDownloadAreCachedWhileItGoesOn()
    {
        QFETCH(SimulatedResponse, response);
        QFETCH(QString, ending);
        MediaCacheFixture f;
        f.simulator.setRoute("GET", QStringLiteral("/media/long.mp4"), response);
        f.simulator.addFile(QStringLiteral("/media/p1.png"), pattern(500), "image/png");
        f.simulator.addFile(QStringLiteral("/media/p2.png"), pattern(700), "image/png");
        const QString longKey = f.url(QStringLiteral("/media/long.mp4"));
        const QString p1 = f.url(QStringLiteral("/media/p1.png"));
        const QString p2 = f.url(QStringLiteral("/media/p2.png"));
        const QString tmp = f.cachedPath(longKey, QStringLiteral(".mp4")) + QStringLiteral(".tmp");

        std::optional<std::optional<QString>> longResult;
        MediaFetch* longFetch = f.cache->fetchMedia(longKey);
        connect(longFetch, &MediaFetch::finished, this,
                [&longResult](const std::optional<QString>& file) { longResult = file; });
        MediaFetch* first = f.cache->fetchMedia(p1, false, true);
        MediaFetch* second = f.cache->fetchMedia(p2, false, true);
        QTRY_COMPARE(f.simulator.requestCount(QStringLiteral("/media/long.mp4")), 1);

        // A few seconds on, the pictures' turn has come.
        f.clock.advanceBy(kFewSecondsMs);
        const auto firstFile = f.await(first);
        QVERIFY2(firstFile.has_value(), "the first picture is still waiting behind the long download");
        QCOMPARE(firstFile->value_or(QString()), f.cachedPath(p1, QStringLiteral(".png")));
        const auto secondFile = f.await(second);
        QVERIFY2(secondFile.has_value(), "the second picture is still waiting behind the long download");
        QCOMPARE(secondFile->value_or(QString()), f.cachedPath(p2, QStringLiteral(".png")));
        QVERIFY2(!longResult, "the long download ended before the pictures were cached");
        QVERIFY(f.cache->isWorkerRunning());

        if (ending == u"goes on") {
            // The queue is done: the endless body has the line and keeps coming in (up to its limit).
            f.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
            const qint64 before = QFileInfo(tmp).size();
            QTRY_VERIFY(QFileInfo(tmp).size() > before + 1024 * 1024);
            QVERIFY(!longResult);
        } else if (ending == u"whole") {
            const auto file = f.await(longFetch);
            QVERIFY(file.has_value());
            QCOMPARE(file->value_or(QString()), f.cachedPath(longKey, QStringLiteral(".mp4")));
            QVERIFY(readFile(**file) == pattern(kBigVideoBytes));
        } else {
            f.clock.advanceBy(MediaCache::kReceiveTimeoutMs);
            QTRY_VERIFY(longResult);
            QCOMPARE(*longResult, std::nullopt);
            QVERIFY(f.log.anyContains(QStringLiteral("Download failed for ") + longKey +
                                      QStringLiteral(": ") + ending));
        }
        for (const char* path : {"/media/long.mp4", "/media/p1.png", "/media/p2.png"})
            QCOMPARE(f.simulator.requestCount(QString::fromLatin1(path)), 1);
    }

    // The moment of setting aside: the download the queue waits for is set aside once it has run
    // kSetAsideAfterMs and something waits behind it, not before; alone in the queue it keeps its place
    // however long it runs, and is set aside at once when a file comes to wait behind it.
    void aDownloadIsSetAsideWhenItsTimeHasComeAndAFileWaits()
    {
        MediaCacheFixture f;
        SimulatedResponse endless = SimulatedResponse::endlessBody("video/mp4");
        endless.trickleIntervalMs = 20;
        f.simulator.setRoute("GET", QStringLiteral("/media/a.mp4"), endless);
        f.simulator.setRoute("GET", QStringLiteral("/media/b.mp4"), endless);
        f.simulator.addFile(QStringLiteral("/media/p1.png"), pattern(500), "image/png");
        const QString a = f.url(QStringLiteral("/media/a.mp4"));
        const QString b = f.url(QStringLiteral("/media/b.mp4"));
        const QString p1 = f.url(QStringLiteral("/media/p1.png"));

        (void)f.cache->fetchMedia(a);
        (void)f.cache->fetchMedia(b);
        QTRY_COMPARE(f.simulator.requestCount(QStringLiteral("/media/a.mp4")), 1);
        f.clock.advanceBy(MediaCache::kSetAsideAfterMs - 1);
        processEventsUntilIdle();
        QCOMPARE(f.cache->setAsideKeys(), QStringList());
        QCOMPARE(f.cache->queuedKeys(), QStringList{b});
        f.clock.advanceBy(1);
        QCOMPARE(f.cache->setAsideKeys(), QStringList{a});
        QCOMPARE(f.log.linesContaining(QStringLiteral("continued in the background")),
                 QStringList{
                     QStringLiteral("[MediaCache V2] Still downloading, continued in the background: ") + a});
        // The queue goes on after its pause, as after any network attempt.
        QVERIFY(f.cache->isPausing());
        f.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
        QTRY_COMPARE(f.simulator.requestCount(QStringLiteral("/media/b.mp4")), 1);

        // b is alone in the queue now: however long it takes, it keeps its place.
        f.clock.advanceBy(2 * MediaCache::kSetAsideAfterMs);
        processEventsUntilIdle();
        QCOMPARE(f.cache->setAsideKeys(), QStringList{a});
        // Until a file comes to wait behind it.
        MediaFetch* picture = f.cache->fetchMedia(p1, false, true);
        QCOMPARE(f.cache->setAsideKeys(), (QStringList{a, b}));
        const auto file = f.await(picture);
        QVERIFY(file && *file);
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/a.mp4")), 1);
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/b.mp4")), 1);
    }

    // Downloads set aside share the line one at a time: while the queue is idle the first of them runs
    // and the others only keep their connection alive, so two big ones never halve each other; a
    // priority request for one of them (a view shows it now) gives it the line next. Each arrives whole
    // from its one request, and a second request for a file set aside shares its download.
    void setAsideDownloadsTakeTheLineInTurn_data()
    {
        QTest::addColumn<bool>("priorityForTheSecond");
        QTest::newRow("the first set aside has the line") << false;
        QTest::newRow("a priority request gives it to the second") << true;
    }
    void setAsideDownloadsTakeTheLineInTurn()
    {
        QFETCH(bool, priorityForTheSecond);
        MediaCacheFixture f;
        SimulatedResponse video = SimulatedResponse::raw(200, "video/mp4", pattern(kBigVideoBytes));
        video.trickleChunkBytes = 64 * 1024;
        video.trickleIntervalMs = 2;
        f.simulator.setRoute("GET", QStringLiteral("/media/a.mp4"), video);
        f.simulator.setRoute("GET", QStringLiteral("/media/b.mp4"), video);
        f.simulator.addFile(QStringLiteral("/media/p1.png"), pattern(500), "image/png");
        const QString a = f.url(QStringLiteral("/media/a.mp4"));
        const QString b = f.url(QStringLiteral("/media/b.mp4"));
        const QString p1 = f.url(QStringLiteral("/media/p1.png"));

        MediaFetch* fetchA = f.cache->fetchMedia(a);
        MediaFetch* fetchB = f.cache->fetchMedia(b);
        MediaFetch* picture = f.cache->fetchMedia(p1, false, true);
        QTRY_COMPARE(f.simulator.requestCount(QStringLiteral("/media/a.mp4")), 1);
        f.clock.advanceBy(MediaCache::kSetAsideAfterMs + MediaCache::kPauseBetweenDownloadsMs);
        QTRY_COMPARE(f.simulator.requestCount(QStringLiteral("/media/b.mp4")), 1);
        f.clock.advanceBy(MediaCache::kSetAsideAfterMs);
        QCOMPARE(f.cache->setAsideKeys(), (QStringList{a, b}));
        QVERIFY(f.await(picture).value_or(std::nullopt));
        if (priorityForTheSecond) {
            QCOMPARE(f.cache->fetchMedia(b, true), fetchB);
            QCOMPARE(f.cache->setAsideKeys(), (QStringList{b, a}));
            QCOMPARE(f.cache->queuedKeys(), QStringList());
        }
        // The queue is done.
        f.clock.advanceBy(MediaCache::kPauseBetweenDownloadsMs);
        QVERIFY(!f.cache->isPausing());

        MediaFetch* ahead = priorityForTheSecond ? fetchB : fetchA;
        MediaFetch* behind = priorityForTheSecond ? fetchA : fetchB;
        const QString behindKey = priorityForTheSecond ? a : b;
        std::optional<std::optional<QString>> behindResult;
        connect(behind, &MediaFetch::finished, this,
                [&behindResult](const std::optional<QString>& file) { behindResult = file; });
        const auto aheadFile = f.await(ahead);
        QVERIFY(aheadFile.has_value() && aheadFile->has_value());
        QVERIFY(readFile(**aheadFile) == pattern(kBigVideoBytes));
        // The other one only kept its connection alive meanwhile.
        QVERIFY(!behindResult);
        const qint64 behindBytes =
            QFileInfo(f.cachedPath(behindKey, QStringLiteral(".mp4")) + QStringLiteral(".tmp")).size();
        QVERIFY2(behindBytes < kBigVideoBytes / 4, qPrintable(QString::number(behindBytes)));

        const auto behindFile = f.await(behind);
        QVERIFY(behindFile.has_value() && behindFile->has_value());
        QVERIFY(readFile(**behindFile) == pattern(kBigVideoBytes));
        QVERIFY(f.settle());
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/a.mp4")), 1);
        QCOMPARE(f.simulator.requestCount(QStringLiteral("/media/b.mp4")), 1);
    }

    // The cache is destroyed (the process ends, a test's rig goes) while a download is under way: the
    // download and its connection go quietly, no half file stays behind, and the fetch that waited for
    // it goes with the cache. The next cache on the same folders downloads the file whole.
    void destroyedMidDownload_data()
    {
        QTest::addColumn<SimulatedResponse>("response");
        QTest::addColumn<qint64>("bytesBeforeDestruction"); // -1: before any answer

        QTest::newRow("no answer yet") << SimulatedResponse::silence() << qint64(-1);
        SimulatedResponse trickle = SimulatedResponse::raw(200, "video/mp4", pattern(40000));
        trickle.trickleChunkBytes = 1000;
        trickle.trickleIntervalMs = 50;
        QTest::newRow("body trickling in") << trickle << qint64(3000);
        SimulatedResponse stalled = SimulatedResponse::raw(200, "video/mp4", pattern(40000));
        stalled.stallAfterBodyBytes = 20000;
        stalled.delayMidBodyMs = -1;
        QTest::newRow("body stalled half way") << stalled << qint64(20000);
    }
    void destroyedMidDownload()
    {
        QFETCH(SimulatedResponse, response);
        QFETCH(qint64, bytesBeforeDestruction);
        MediaCacheFixture f;
        const QString path = QStringLiteral("/media/a.mp4");
        f.simulator.setRoute("GET", path, response);
        const QString key = f.url(path);
        const QString tmp = f.cachedPath(key, QStringLiteral(".mp4")) + QStringLiteral(".tmp");
        QPointer<MediaFetch> fetch = f.cache->fetchMedia(key);
        // More work queued behind it, and a second caller for the same file.
        (void)f.cache->fetchMedia(f.url(QStringLiteral("/media/b.mp4")));
        QCOMPARE(f.cache->fetchMedia(key), fetch.data());
        bool heard = false;
        connect(fetch, &MediaFetch::finished, this, [&heard] { heard = true; });
        QTRY_COMPARE(f.simulator.requestCount(path), 1);
        if (bytesBeforeDestruction > 0)
            QTRY_VERIFY(QFileInfo(tmp).size() >= bytesBeforeDestruction);

        f.cache.reset();
        processEventsUntilIdle();
        QVERIFY(!fetch);
        QVERIFY(!heard);
        QVERIFY(!QFileInfo::exists(tmp));
        QCOMPARE(mediaFiles(f.cacheFolderFiles()), QStringList());
        // Time moving on finds no timer of the dead download.
        f.clock.advanceBy(MediaCache::kReceiveTimeoutMs);

        f.simulator.clearRoute("GET", path);
        f.simulator.addFile(path, pattern(40000), "video/mp4");
        f.restart();
        const auto file = f.fetch(key);
        QVERIFY(file);
        QCOMPARE(readFile(*file), pattern(40000));
    }

    void clearingDoesNotWalkSharedFolders()
    {
        MediaCacheFixture f;
        f.cache->setStorageLocations({f.dataFolder(), QDir::tempPath()});
        QTemporaryFile shared(QDir::tempPath() + QStringLiteral("/velquor-shared-XXXXXX"));
        QVERIFY(shared.open());
        shared.write("other program's data");
        shared.flush();
        (void)f.cache->clearStorage();
        QVERIFY(QFileInfo::exists(shared.fileName()));
    }

    void precachePlaylistQueuesWhatIsMissing()
    {
        MediaCacheFixture f;
        const QStringList served = {"/media/p1.png", "/media/v1.mp4",       "/media/z1.png",
                                    "/media/z2.mp4", "/media/z2_thumb.jpg", "/media/cached.png"};
        for (const QString& path : served)
            f.simulator.addFile(path, pattern(path.endsWith(u".mp4") ? 40000 : 200));
        QVERIFY(f.fetch(f.url(QStringLiteral("/media/cached.png")), true));
        f.simulator.clearRequests();

        // Items of every kind, with zones, a broken zone list, a cached picture and an item without media.
        const auto items = nlohmann::ordered_json::parse(
            readFile(QStringLiteral(VELQUOR_CACHE_DATA_DIR "/precache_playlist.json")).toStdString());
        QList<PlaylistItem> playlist;
        for (const auto& item : items)
            playlist.append(parsePlaylistItem(item, f.serverBaseUrl));

        f.cache->precachePlaylist(playlist);
        QCOMPARE(f.cache->queuedKeys(),
                 QStringList({f.url("/media/p1.png"), f.url("/media/v1.mp4"), f.url("/media/z1.png"),
                              f.url("/media/z2.mp4"), f.url("/media/z2_thumb.jpg")}));
        QVERIFY(f.settle());
        QStringList order;
        for (const RecordedRequest& request : f.simulator.requests())
            order << request.path;
        QCOMPARE(order, QStringList({"/media/p1.png", "/media/v1.mp4", "/media/z1.png", "/media/z2.mp4",
                                     "/media/z2_thumb.jpg"}));
        QVERIFY(f.cache->isCached(f.url("/media/z2_thumb.jpg"), true));
        QCOMPARE(f.cache->index().find(f.url("/media/z1.png"))->mediaType, CacheEntry::kImage);
        QCOMPARE(f.cache->index().find(f.url("/media/v1.mp4"))->mediaType, CacheEntry::kVideo);

        // Everything is there now: a second pass queues nothing.
        f.cache->precachePlaylist(playlist);
        QCOMPARE(f.cache->queuedKeys(), QStringList());
        QVERIFY(!f.cache->isWorkerRunning());
    }
};

QTEST_GUILESS_MAIN(TestMediaCache)
#include "tst_media_cache.moc"
