#include "ScreenViewHarness.h"

#include "shell/AppContext.h"
#include "shell/FontSetup.h"
#include "shell/RootApplication.h"
#include "shell/ScreenFactory.h"
#include "ui/AppSnackBar.h"
#include "ui/MaskedFieldAccessible.h"
#include "ui/PageStack.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

PlatformServices withWindow(PlatformServices services, WindowControl* window)
{
    if (window)
        services.window = window;
    return services;
}

} // namespace

ScreenViewHarness::ScreenViewHarness(WindowControl* window)
    : context(std::make_unique<AppContext>(withWindow(platform.services(), window)))
    , pages(new PageStack)
    , snackBar(new AppSnackBar(*pages, platform.clock))
{
    FontSetup::installBundledFonts();
    MaskedFieldAccessible::install();
    context->createApi();
    screens = std::make_unique<ScreenFactory>(*context, *pages, *snackBar);
    root = new RootApplication(*context, *pages, *snackBar);
}

ScreenViewHarness::~ScreenViewHarness()
{
    for (QObject* object : engine.rootObjects())
        delete object;
    delete root;
    delete pages;
    delete snackBar;
}

bool ScreenViewHarness::load(int width, int height)
{
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Velquor/shell/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return false;
    resize(width, height);
    return QTest::qWaitForWindowExposed(window());
}

void ScreenViewHarness::resize(int width, int height)
{
    window()->setPosition(0, 0);
    window()->resize(width, height);
    settle(100);
}

void ScreenViewHarness::settle(int ms)
{
    QTest::qWait(ms);
}

QSize ScreenViewHarness::grab(const QString& fileName)
{
    settle(150);
    const QImage picture = window()->grabWindow();
    const QString dir = qEnvironmentVariable("VELQUOR_SCREENSHOT_DIR");
    if (!dir.isEmpty() && !picture.isNull()) {
        QDir().mkpath(dir);
        picture.save(QDir(dir).filePath(fileName));
    }
    return picture.size();
}

QQuickWindow* ScreenViewHarness::window() const
{
    return qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
}

namespace {

// Views hang below loaders and stack views whose items have no QObject parent, so walk the item tree.
QQuickItem* findInTree(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findInTree(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

QObject* ScreenViewHarness::findItem(const QString& name) const
{
    if (!window())
        return nullptr;
    // Above the content item sits the overlay with the dialogs.
    QQuickItem* top = window()->contentItem();
    while (top->parentItem())
        top = top->parentItem();
    return findInTree(top, name);
}
