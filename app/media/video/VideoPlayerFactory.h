#pragma once

#include <QString>
#include <QUrl>

class QObject;
class VideoPlayer;

// Makes the players of the video views. The application uses MediaVideoPlayerFactory; tests give
// players they drive themselves.
class VideoPlayerFactory {
public:
    virtual ~VideoPlayerFactory() = default;

    // The player belongs to `parent` until someone releases it.
    [[nodiscard]] virtual VideoPlayer* createFilePlayer(const QString& filePath, QObject* parent) = 0;
    // Network players get the plain address, without the media cache's request headers.
    [[nodiscard]] virtual VideoPlayer* createNetworkPlayer(const QUrl& url, QObject* parent) = 0;
};
