#pragma once

#include "items/ItemViewKind.h"

#include <QHash>
#include <functional>

class ItemView;
class QObject;
struct ItemViewRequest;

// Builds the view for a content request, one builder per kind. The player's wiring registers the
// builder of each kind (announcements, pictures, and, as their views arrive, videos, web pages, split
// screens and the live stream); a kind without one gets the neutral placeholder.
class ItemViewFactory {
public:
    using Builder = std::function<ItemView*(const ItemViewRequest& request, QObject* parent)>;

    ItemViewFactory();

    void setBuilder(ItemViewKind::Value kind, Builder builder);
    [[nodiscard]] bool hasBuilder(ItemViewKind::Value kind) const { return m_builders.contains(kind); }

    [[nodiscard]] ItemView* create(const ItemViewRequest& request, QObject* parent) const;

private:
    QHash<int, Builder> m_builders;
};
