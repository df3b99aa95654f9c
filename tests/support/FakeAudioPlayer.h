#pragma once

#include "platform/AudioPlayerFactory.h"

#include <QList>

// A sound player that only remembers what it was told; its factory keeps a view of every player made.
class FakeAudioPlayer : public AudioPlayer {
public:
    struct State {
        QUrl source;
        double volume = -1;
        bool playing = false;
        int plays = 0;
        int stops = 0;
        bool destroyed = false;
    };

    explicit FakeAudioPlayer(State& state)
        : m_state(state)
    {
    }
    ~FakeAudioPlayer() override
    {
        m_state.playing = false;
        m_state.destroyed = true;
    }

    void playLooping(const QUrl& source, double volume) override
    {
        m_state.source = source;
        m_state.volume = volume;
        m_state.playing = true;
        ++m_state.plays;
    }
    void setVolume(double volume) override { m_state.volume = volume; }
    void stop() override
    {
        m_state.playing = false;
        ++m_state.stops;
    }
    [[nodiscard]] bool isPlaying() const override { return m_state.playing; }

private:
    State& m_state;
};

class FakeAudioPlayerFactory : public AudioPlayerFactory {
public:
    [[nodiscard]] std::unique_ptr<AudioPlayer> createPlayer() override
    {
        players.append(std::make_shared<FakeAudioPlayer::State>());
        return std::make_unique<FakeAudioPlayer>(*players.last());
    }

    // What each player made so far was told, in the order they were made; kept after they are gone.
    QList<std::shared_ptr<FakeAudioPlayer::State>> players;
};
