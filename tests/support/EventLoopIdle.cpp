#include "EventLoopIdle.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

void processEventsUntilIdle()
{
    // An event handled may post the next one, so idle means two quiet passes in a row; the cap stops a
    // timer that is always due (a 0 ms repeat) from holding the test for ever.
    constexpr int kMaxPasses = 1000;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    int quietPasses = 0;
    for (int pass = 0; pass < kMaxPasses && quietPasses < 2; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool busy = dispatcher && dispatcher->processEvents(QEventLoop::AllEvents);
        quietPasses = busy ? 0 : quietPasses + 1;
    }
}
