#pragma once

#include "items/ItemView.h"
#include "media/web/WebViewSignage.h"

class WebContent;

// A web page as a content view: a web item of the playlist, the live stream as a page, or a web zone.
// Its WebViewSignage holds the page's state; a redraw with the same identity hands it the new inputs.
class WebItem : public ItemView {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the item view factory")
    Q_PROPERTY(WebViewSignage* signage READ signage CONSTANT)
    Q_PROPERTY(QUrl pageViewUrl READ pageViewUrl CONSTANT)
public:
    WebItem(ItemViewKind::Value kind, QString identity, const WebContent& content,
            WebViewSignage::Services services, QObject* parent = nullptr);

    [[nodiscard]] QUrl viewUrl() const override { return moduleUrl(QStringLiteral("items/WebItemView.qml")); }
    // The page's own view, loaded apart so that a web engine missing from the system shows the error
    // view instead of failing the whole content view.
    [[nodiscard]] static QUrl pageViewUrl()
    {
        return moduleUrl(QStringLiteral("media/web/WebViewSignageView.qml"));
    }
    void update(const ItemViewRequest& request) override;

    [[nodiscard]] WebViewSignage* signage() const { return m_signage; }

private:
    WebViewSignage* m_signage;
};
