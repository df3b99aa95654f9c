#include "shell/RootApplication.h"

#include "DeploymentSettings.h"

namespace {
RootApplication* s_root = nullptr;
}

RootApplication::RootApplication(AppContext& context, PageStack& pages, AppSnackBar& snackBar,
                                 QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_pages(pages)
    , m_snackBar(snackBar)
{
    s_root = this;
}

RootApplication::~RootApplication()
{
    if (s_root == this)
        s_root = nullptr;
}

QString RootApplication::title() const
{
    return DeploymentSettings::applicationTitle();
}

RootApplication* RootApplication::create(QQmlEngine*, QJSEngine*)
{
    Q_ASSERT_X(s_root, "RootApplication", "created before the QML root is loaded");
    // The launcher owns the root; QML must not delete it.
    QJSEngine::setObjectOwnership(s_root, QJSEngine::CppOwnership);
    return s_root;
}
