#pragma once

#include "media/video/VideoPlayer.h"
#include "media/video/VideoPlayerFactory.h"

#include <QList>
#include <QPointer>
#include <QUrl>

// A player the test drives: it opens when told (finishInitialize) and reports the position it is given.
class FakeVideoPlayer : public VideoPlayer {
    Q_OBJECT
public:
    FakeVideoPlayer(QUrl opened, bool openedFromFile, QObject* parent)
        : VideoPlayer(parent)
        , source(std::move(opened))
        , fromFile(openedFromFile)
    {
    }

    void initialize() override { ++initializeCalls; }
    [[nodiscard]] bool isInitialized() const override { return initialized; }
    [[nodiscard]] qint64 durationMs() const override { return duration; }
    [[nodiscard]] qint64 positionMs() const override { return position; }
    [[nodiscard]] QSize naturalSize() const override { return size; }
    [[nodiscard]] bool isPlaying() const override { return playing; }
    [[nodiscard]] bool isLooping() const override { return looping; }
    [[nodiscard]] double volume() const override { return currentVolume; }
    void setLooping(bool value) override { looping = value; }
    void setVolume(double value) override { currentVolume = value; }
    void seekTo(qint64 ms) override
    {
        position = ms;
        seeks.append(ms);
    }
    void setPlaybackRate(double value) override
    {
        rate = value;
        rates.append(value);
    }
    void play() override
    {
        playing = true;
        ++playCalls;
    }
    void pause() override
    {
        playing = false;
        ++pauseCalls;
    }
    void setOutput(QVideoSink* sink) override { output = sink; }

    // The backend answers the open.
    void finishInitialize(const QString& error = {}, qint64 durationMs = 10000,
                          QSize naturalSize = QSize(1920, 1080))
    {
        initialized = error.isEmpty();
        if (initialized) {
            duration = durationMs;
            size = naturalSize;
        }
        emit initializeFinished(error);
    }
    // Playback moved on (a looping video wraps round to 0 by itself).
    void moveTo(qint64 ms)
    {
        position = ms;
        emit stateChanged();
    }
    // The backend gave up after the open (a stream that went away).
    void failPlayback(const QString& error) { emit playbackFailed(error); }

    QUrl source;
    bool fromFile = false;
    int initializeCalls = 0;
    int playCalls = 0;
    int pauseCalls = 0;
    bool initialized = false;
    qint64 duration = 0;
    qint64 position = 0;
    QSize size;
    bool playing = false;
    bool looping = false;
    double currentVolume = -1;
    QList<qint64> seeks;
    double rate = 1.0;
    QList<double> rates;
    QVideoSink* output = nullptr;

protected:
    void shutDown() override { playing = false; }
};

class FakeVideoPlayerFactory : public VideoPlayerFactory {
public:
    VideoPlayer* createFilePlayer(const QString& filePath, QObject* parent) override
    {
        auto* player = new FakeVideoPlayer(QUrl::fromLocalFile(filePath), true, parent);
        created.append(player);
        return player;
    }
    VideoPlayer* createNetworkPlayer(const QUrl& url, QObject* parent) override
    {
        auto* player = new FakeVideoPlayer(url, false, parent);
        created.append(player);
        return player;
    }

    // In the order they were made; a released player reads as null once it is deleted.
    [[nodiscard]] FakeVideoPlayer* last() const
    {
        return created.isEmpty() ? nullptr : created.last().data();
    }
    [[nodiscard]] FakeVideoPlayer* first() const
    {
        return created.isEmpty() ? nullptr : created.first().data();
    }
    [[nodiscard]] FakeVideoPlayer* at(qsizetype i) const { return created.at(i).data(); }
    [[nodiscard]] qsizetype size() const { return created.size(); }
    [[nodiscard]] bool isEmpty() const { return created.isEmpty(); }
    [[nodiscard]] auto begin() const { return created.begin(); }
    [[nodiscard]] auto end() const { return created.end(); }

    QList<QPointer<FakeVideoPlayer>> created;
};
