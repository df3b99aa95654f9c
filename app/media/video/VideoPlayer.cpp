#include "media/video/VideoPlayer.h"

namespace {
int g_livePlayers = 0;
}

VideoPlayer::VideoPlayer(QObject* parent)
    : QObject(parent)
{
    ++g_livePlayers;
}

VideoPlayer::~VideoPlayer()
{
    --g_livePlayers;
}

void VideoPlayer::release()
{
    if (m_released)
        return;
    m_released = true;
    shutDown();
    deleteLater();
}

int VideoPlayer::liveCount()
{
    return g_livePlayers;
}
