#include "media/web/QuickWebPage.h"

#include <QMetaObject>
#include <QObject>
#include <QVariant>

QuickWebPage::QuickWebPage(QObject* view)
    : m_view(view)
{
}

void QuickWebPage::loadUrl(const QUrl& url)
{
    if (!m_view)
        return;
    // Setting the address it already has (a retry after a failure) would not load it again.
    if (m_view->property("url").toUrl() == url)
        QMetaObject::invokeMethod(m_view, "reload");
    else
        m_view->setProperty("url", url);
}

void QuickWebPage::loadHtml(const QString& html)
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, "loadHtml", Q_ARG(QString, html));
}

void QuickWebPage::reload()
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, "reload");
}

void QuickWebPage::stop()
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, "stop");
}

void QuickWebPage::runScript(const QString& script)
{
    if (m_view)
        QMetaObject::invokeMethod(m_view, "runJavaScript", Q_ARG(QString, script));
}
