/*
 * Records the first result given to a check and announces it one event loop turn later, so the
 * code that started the check can still connect.
 */
#include "server/UpdateCheck.h"

#include <QTimer>

UpdateCheck::UpdateCheck(QObject* parent)
    : QObject(parent)
{
}

void UpdateCheck::finishLater(Outcome outcome, std::optional<UpdateInfo> release, QString message,
                              bool messageIsError)
{
    // A second result is dropped, even before `finished` is emitted.
    if (m_ending)
        return;
    m_ending = true;
    m_outcome = outcome;
    m_release = std::move(release);
    m_message = std::move(message);
    m_messageIsError = messageIsError;
    QTimer::singleShot(0, this, [this] {
        m_finished = true;
        emit finished();
        deleteLater();
    });
}
