// A process that works the media cache and is killed by tst_cache_crash_safety at an awkward moment.
//
//   cache_crash_helper download DATA TEMP BASE URL   fetch URL, print "started", wait to be killed
//   cache_crash_helper index DATA TEMP BASE COUNT    record COUNT cached pictures one after the other,
//                                                    saving the index each time, between "saving N" and
//                                                    "saved N"
#include "ManualClock.h"
#include "cache/CacheFileName.h"
#include "cache/MediaCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

void say(const QByteArray& line)
{
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6)
        return 2;
    const QString mode = args.at(1);
    const QString base = args.at(4);

    // Time-outs and pauses never pass: the process lives until it is killed or its work is done.
    ManualClock clock;
    MediaCache::Sources sources;
    sources.serverBaseUrl = [base] { return base; };
    MediaCache cache(clock, sources);
    cache.setStorageLocations({args.at(2), args.at(3)});
    cache.ensureReady();
    if (!cache.isReady())
        return 3;

    if (mode == u"download") {
        cache.fetchMedia(args.at(5));
        say("started");
        return app.exec();
    }
    if (mode == u"index") {
        const int count = args.at(5).toInt();
        // Long keys make a large index, so most of the process's time goes into writing it.
        const QString padding(50000, u'p');
        for (int i = 0; i < count; ++i) {
            const QString key =
                base + QStringLiteral("/media/") + padding + QString::number(i) + QStringLiteral(".png");
            QFile file(cache.directory() + u'/' + cacheFileName(key, true));
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(100, 'i')) != 100)
                return 4;
            file.close();
            if (!cache.findCachedFile(key, true))
                return 5;
            // The index is saved from the event loop: between these two lines it is being written.
            say("saving " + QByteArray::number(i + 1));
            QCoreApplication::processEvents();
            say("saved " + QByteArray::number(i + 1));
        }
        return 0;
    }
    return 2;
}
