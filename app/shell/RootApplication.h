#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

class AppContext;
class AppSnackBar;
class PageStack;
class Screen;

// The top of the user interface: title, the root page stack and the message area. The splash runs in
// front of the first screen that start-up chose.
class RootApplication : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("ui/AppSnackBar.h")
    Q_MOC_INCLUDE("ui/PageStack.h")
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(PageStack* pageStack READ pageStack CONSTANT)
    Q_PROPERTY(AppSnackBar* snackBar READ snackBar CONSTANT)
public:
    RootApplication(AppContext& context, PageStack& pages, AppSnackBar& snackBar, QObject* parent = nullptr);
    ~RootApplication() override;

    [[nodiscard]] QString title() const;
    [[nodiscard]] PageStack* pageStack() const { return &m_pages; }
    [[nodiscard]] AppSnackBar* snackBar() const { return &m_snackBar; }

    // QML asks for the singleton; it is the instance the launcher built.
    static RootApplication* create(QQmlEngine* engine, QJSEngine* scriptEngine);

private:
    AppContext& m_context;
    PageStack& m_pages;
    AppSnackBar& m_snackBar;
};
