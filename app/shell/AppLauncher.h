#pragma once

#include "platform/PlatformServices.h"
#include "state/Provisioning.h"

#include <QObject>
#include <memory>

class AppContext;
class AppSnackBar;
class PageStack;
class ProvisionedStart;
class StorageWarning;
class QQmlApplicationEngine;
class QQmlNetworkAccessManagerFactory;
class RootApplication;
class ScreenFactory;
class Startup;

// The application library's entry point: given the host's platform services and QML engine, it runs
// start-up, builds the root and loads the main QML file.
class AppLauncher : public QObject {
    Q_OBJECT
public:
    explicit AppLauncher(const PlatformServices& platform, QObject* parent = nullptr);
    ~AppLauncher() override;

    // Starts the sequence; `loaded` is emitted once the root is on screen, `failed` when the QML root
    // could not be created.
    void start(QQmlApplicationEngine& engine);
    // The player stops (SIGTERM, SIGINT): every screen closes, which stops its timers and the siren;
    // downloads end and their partial files go. The stored files stay whole: each is written by
    // replacing it in one step. The caller then leaves the event loop.
    void stop();
    // Before start(): what the display was provisioned with (file and command line).
    void setProvisioning(const Provisioning& provisioning);

    [[nodiscard]] AppContext& context() const { return *m_context; }
    [[nodiscard]] PageStack& pages() const { return *m_pages; }
    [[nodiscard]] const Startup& startup() const { return *m_startup; }

signals:
    void loaded();
    void failed();

private:
    void installErrorHandlers(QQmlApplicationEngine& engine);

    std::unique_ptr<AppContext> m_context;
    PageStack* m_pages;
    AppSnackBar* m_snackBar;
    std::unique_ptr<ScreenFactory> m_screens;
    Startup* m_startup;
    RootApplication* m_root = nullptr;
    std::unique_ptr<ProvisionedStart> m_provisioned;
    std::unique_ptr<StorageWarning> m_storageWarning;
    // The engine uses it but does not own it; the launcher outlives the engine.
    std::unique_ptr<QQmlNetworkAccessManagerFactory> m_networkFactory;
};
