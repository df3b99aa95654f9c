#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class AppContext;
class Screen;
class ScreenFactory;

// Prepares the process-wide services in a fixed order and chooses the first screen from what is stored
// on the device. Never waits for the network: a display whose server is down still reaches its screen.
class Startup : public QObject {
    Q_OBJECT
public:
    Startup(AppContext& context, ScreenFactory& screens, QObject* parent = nullptr);

    // Step nine: the launcher installs the global error handlers here.
    void setErrorHandlerInstaller(std::function<void()> install)
    {
        m_installErrorHandlers = std::move(install);
    }
    // Runs once it is known whether the display is paired, before the first screen is made.
    void setBeforeFirstScreen(std::function<void(bool hasToken)> before)
    {
        m_beforeFirstScreen = std::move(before);
    }

    // `done` receives the first screen: the player when a device token is stored, else pairing.
    void run(std::function<void(Screen* firstScreen)> done);

    // The steps in the order they completed; read by tests and the start-up log.
    [[nodiscard]] const QStringList& completedSteps() const { return m_completed; }

private:
    void finish(bool hasToken);

    AppContext& m_context;
    ScreenFactory& m_screens;
    std::function<void(Screen*)> m_done;
    std::function<void()> m_installErrorHandlers;
    std::function<void(bool)> m_beforeFirstScreen;
    QStringList m_completed;
};
