#include "items/ItemView.h"

#include "items/ItemViewRequest.h"

namespace {
int g_liveViews = 0;
}

ItemView::ItemView(ItemViewKind::Value kind, QString identity, QObject* parent)
    : QObject(parent)
    , m_kind(kind)
    , m_identity(std::move(identity))
{
    ++g_liveViews;
}

ItemView::~ItemView()
{
    --g_liveViews;
}

void ItemView::update(const ItemViewRequest& /*request*/) {}

void ItemView::beginTurn() {}

void ItemView::retire()
{
    if (m_retiring)
        return;
    m_retiring = true;
    emit retiringChanged();
}

void ItemView::markDiscarded()
{
    if (m_discarded)
        return;
    m_discarded = true;
    emit discardedChanged();
}

void ItemView::hold()
{
    if (m_held)
        return;
    m_held = true;
    emit heldChanged();
}

void ItemView::releaseHold()
{
    if (!m_held)
        return;
    m_held = false;
    emit heldChanged();
    onHoldReleased();
}

void ItemView::onHoldReleased() {}

int ItemView::liveCount()
{
    return g_liveViews;
}
