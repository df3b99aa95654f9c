#include "items/ItemViewFactory.h"

#include "items/ItemViewRequest.h"
#include "items/PlaceholderItem.h"

ItemViewFactory::ItemViewFactory() = default;

void ItemViewFactory::setBuilder(ItemViewKind::Value kind, Builder builder)
{
    m_builders.insert(kind, std::move(builder));
}

ItemView* ItemViewFactory::create(const ItemViewRequest& request, QObject* parent) const
{
    const auto builder = m_builders.constFind(request.kind);
    if (builder != m_builders.constEnd() && *builder) {
        if (ItemView* view = (*builder)(request, parent))
            return view;
    }
    return new PlaceholderItem(request.kind, request.identity, parent);
}
