#pragma once

#include <QGuiApplication>

// The application object of the player. An exception that escapes an event handler would end the
// process; here it reaches the error containment instead and the display keeps running.
class GuardedApplication : public QGuiApplication {
    Q_OBJECT
public:
    GuardedApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
