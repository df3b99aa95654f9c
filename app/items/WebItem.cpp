#include "items/WebItem.h"

#include "items/ItemViewRequest.h"
#include "model/WebContent.h"

WebItem::WebItem(ItemViewKind::Value kind, QString identity, const WebContent& content,
                 WebViewSignage::Services services, QObject* parent)
    : ItemView(kind, std::move(identity), parent)
    , m_signage(new WebViewSignage(content.address(), content.html(), content.refreshIntervalSeconds(),
                                   std::move(services), this))
{
}

void WebItem::update(const ItemViewRequest& request)
{
    if (request.web)
        m_signage->setInput(request.web->address(), request.web->html(),
                            request.web->refreshIntervalSeconds());
}
