#pragma once

#include "shell/CaughtError.h"

#include <QList>
#include <QObject>
#include <QQmlError>

#include <functional>

class QQmlEngine;

// The two global error handlers of an unattended display. Errors from a flaky network or a broken media
// file are logged and swallowed; anything else is shown to the operator in the error details dialog.
class ErrorContainment : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> resetConnectionPool;
        std::function<bool()> isErrorDialogOpen;
        std::function<bool()> hasCurrentScreen;
        std::function<void(const QString& title, const QString& message, const QString& details)>
            showErrorDetails;
    };

    explicit ErrorContainment(Hooks hooks, QObject* parent = nullptr);
    ~ErrorContainment() override;

    // Routes Qt's own messages through our log (tagged, secrets masked) for the rest of the process.
    void installMessageHandler();
    // QML errors (bindings, handlers, images) become toolkit errors.
    void watchEngine(QQmlEngine& engine);

    void handleToolkitError(const CaughtError& error);
    // Always true: the process goes on.
    bool handleUncaughtError(const CaughtError& error);

    [[nodiscard]] static ErrorContainment* instance();

private:
    void handleQmlWarnings(const QList<QQmlError>& warnings);
    void report(const CaughtError& error, const QString& title);

    Hooks m_hooks;
};
