/*
 * Keeps one ZoneCell for each place of the current arrangement and fits media slots to the zones
 * whenever the set changes. setZoneSet rebuilds the cells only if the arrangement or their number
 * differs, then walks them to keep, replace or empty each slot. Slots leave through discardSlot,
 * which marks them before deletion. The sound choice is held in m_audioZoneIndex and applied again
 * on each walk, while placeCells handles geometry for both new cells and a new view size.
 */
#include "items/zones/MultiZoneLayout.h"

#include "items/ItemViewRequest.h"
#include "model/ViewIdentity.h"

MultiZoneLayout::MultiZoneLayout(QString identity, const ZoneSet& zones, ZoneMediaSlot::Services services,
                                 QObject* parent)
    : ItemView(ItemViewKind::Split, std::move(identity), parent)
    , m_services(services)
    , m_zones(QString(), {})
{
    // The view hands back its slots' video outputs while it is still on screen.
    connect(this, &ItemView::discardedChanged, this, [this] {
        for (ZoneCell* cell : std::as_const(m_cells)) {
            if (cell->slot())
                cell->slot()->markDiscarded();
        }
    });
    setZoneSet(zones);
}

MultiZoneLayout::~MultiZoneLayout()
{
    // Marks the remaining slots as discarded while this object is still whole, before the base
    // destructors run.
    discardAll();
}

QString MultiZoneLayout::emptyNotice()
{
    return QStringLiteral("لا توجد مقاطع مخصصة لهذه الشاشة المقسمة");
}

void MultiZoneLayout::update(const ItemViewRequest& request)
{
    setZoneSet(parseZoneSetOrEmpty(request.sourceMap, request.serverBaseUrl));
}

void MultiZoneLayout::setZoneSet(const ZoneSet& zones)
{
    m_zones = zones;
    const QList<ZoneItem>& items = m_zones.zones();
    const ZoneArrangement arrangement = ZoneArrangement::forLayout(m_zones.layout(), items.size());
    // An empty set gets no cells at all, whatever its arrangement offers, and that makes hasZones
    // false.
    const int count = items.isEmpty() ? 0 : arrangement.slotCount();
    // The count is compared too, since a set can go from empty to filled under an equal
    // arrangement.
    if (arrangement != m_arrangement || count != m_cells.size()) {
        m_arrangement = arrangement;
        rebuildCells(count);
    }
    for (ZoneCell* cell : std::as_const(m_cells)) {
        const int position = cell->position();
        const bool withSound = position == m_audioZoneIndex;
        if (position >= items.size()) {
            // A place without a zone: with four places and three zones, position 3 keeps its cell
            // but holds no slot.
            discardSlot(cell);
            cell->setWithSound(false);
            continue;
        }
        const ZoneItem& zone = items.at(position);
        // A zone is compared only with the slot at its own position, so two different zones that
        // swap places both get new slots.
        if (ZoneMediaSlot* slot = cell->slot(); slot && slot->identity() == zoneSlotKey(zone)) {
            slot->setInput(zone, withSound);
        } else {
            discardSlot(cell);
            cell->setSlot(new ZoneMediaSlot(zone, position, withSound, m_services, this));
        }
        cell->setWithSound(withSound);
    }
}

void MultiZoneLayout::rebuildCells(int count)
{
    discardAll();
    m_cells.reserve(count);
    for (int position = 0; position < count; ++position) {
        auto* cell = new ZoneCell(position, this);
        connect(cell, &ZoneCell::soundRequested, this, &MultiZoneLayout::selectAudioZone);
        m_cells.append(cell);
    }
    // Gives the new cells their rectangles before cellsChanged lets the view read them. Their
    // slots follow later, in setZoneSet.
    placeCells();
    emit cellsChanged();
}

void MultiZoneLayout::discardSlot(ZoneCell* cell)
{
    ZoneMediaSlot* slot = cell->slot();
    if (!slot)
        return;
    // The slot is marked while its cell still holds it; only then is it detached and left for
    // deletion.
    slot->markDiscarded();
    cell->setSlot(nullptr);
    // Deferred: the slot's drawing is torn down by the change first.
    slot->deleteLater();
}

void MultiZoneLayout::discardAll()
{
    // Empties m_cells first, so code reached during the teardown finds no cells that are on their
    // way out.
    const QList<ZoneCell*> cells = std::exchange(m_cells, {});
    for (ZoneCell* cell : cells) {
        discardSlot(cell);
        cell->deleteLater();
    }
}

void MultiZoneLayout::selectAudioZone(int position)
{
    // Placeholders cannot take the sound, and a tap on the current zone changes nothing and emits
    // nothing.
    if (position == m_audioZoneIndex || position < 0 || position >= m_cells.size() || !slotAt(position))
        return;
    m_audioZoneIndex = position;
    for (ZoneCell* cell : std::as_const(m_cells)) {
        const bool withSound = cell->position() == position;
        cell->setWithSound(withSound && cell->slot());
        if (cell->slot())
            cell->slot()->setWithSound(withSound);
    }
    emit audioZoneIndexChanged();
}

QQmlListProperty<ZoneCell> MultiZoneLayout::cellList()
{
    // Refers to the live list instead of a copy, so QML learns of a rebuild through cellsChanged.
    return QQmlListProperty<ZoneCell>(this, &m_cells);
}

ZoneMediaSlot* MultiZoneLayout::slotAt(int position) const
{
    if (position < 0 || position >= m_cells.size())
        return nullptr;
    return m_cells.at(position)->slot();
}

QVariantList MultiZoneLayout::dividers() const
{
    QVariantList rects;
    // The arrangement can have dividers even for an empty set; without this check they would be
    // reported with no cells to divide.
    if (m_cells.isEmpty())
        return rects;
    for (const QRectF& rect : m_arrangement.dividerRects(m_viewSize))
        rects.append(rect);
    return rects;
}

void MultiZoneLayout::setViewSize(const QSizeF& size)
{
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    emit viewSizeChanged();
    placeCells();
}

void MultiZoneLayout::placeCells()
{
    const QList<QRectF> rects = m_arrangement.slotRects(m_viewSize);
    // value() gives an empty rectangle for a position the list does not have, where at() would
    // assert.
    for (ZoneCell* cell : std::as_const(m_cells))
        cell->setRect(rects.value(cell->position()));
    // Dividers are computed from the same arrangement and view size, so they change whenever the
    // cells are placed.
    emit dividersChanged();
}
