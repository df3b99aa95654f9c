#include "cache/MediaFetch.h"

MediaFetch::MediaFetch(QString key, QObject* parent)
    : QObject(parent)
    , m_key(std::move(key))
{
}

void MediaFetch::finishNow(std::optional<QString> file)
{
    if (m_finished)
        return;
    m_finished = true;
    m_file = std::move(file);
    emit finished(m_file);
    deleteLater();
}

void MediaFetch::finishLater(std::optional<QString> file)
{
    QMetaObject::invokeMethod(
        this, [this, file = std::move(file)] { finishNow(file); }, Qt::QueuedConnection);
}
