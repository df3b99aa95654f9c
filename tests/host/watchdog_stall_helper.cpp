// A stand-in for the player under a watchdog: the host's notifier and stall hook on a real event loop,
// nothing else. Started by tst_watchdog_restart.
#include "adapters/SystemClock.h"
#include "kiosk/SystemdNotifier.h"
#include "kiosk/UiStallHook.h"

#include <QCoreApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SystemClock clock;
    SystemdNotifier systemd(SystemdNotifier::takeFromEnvironment(), clock);
    UiStallHook::armFromEnvironment(clock, &app);
    QTimer::singleShot(0, &app, [&systemd] { systemd.notifyReady(); });
    return QCoreApplication::exec();
}
