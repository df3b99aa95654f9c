/*
 * Holds one place's rectangle, slot and sound flag, and signals a change only when a setter
 * receives a different value. The label is read from the slot's current title each time, so
 * setSlot passes the slot's inputChanged on as labelChanged.
 */
#include "items/zones/ZoneCell.h"

#include "items/zones/ZoneMediaSlot.h"

namespace {
QString partName(int position)
{
    return QStringLiteral("جزء ") + QString::number(position + 1);
}
} // namespace

ZoneCell::ZoneCell(int position, QObject* parent)
    : QObject(parent)
    , m_position(position)
{
}

void ZoneCell::setRect(const QRectF& rect)
{
    if (rect == m_rect)
        return;
    m_rect = rect;
    emit rectChanged();
}

void ZoneCell::setSlot(ZoneMediaSlot* slot)
{
    if (slot == m_slot)
        return;
    // The former slot must still exist here, since m_slot is a plain pointer that nothing clears
    // when the slot is destroyed.
    if (m_slot)
        disconnect(m_slot, nullptr, this, nullptr);
    m_slot = slot;
    // The title may change with a redraw of the same slot.
    if (m_slot)
        connect(m_slot, &ZoneMediaSlot::inputChanged, this, &ZoneCell::labelChanged);
    emit slotChanged();
    emit labelChanged();
}

QString ZoneCell::placeholderText() const
{
    return partName(m_position) + QStringLiteral(" (فارغ)");
}

QString ZoneCell::label() const
{
    if (!m_slot || m_slot->title().trimmed().isEmpty())
        return partName(m_position);
    return m_slot->title();
}

void ZoneCell::setWithSound(bool withSound)
{
    if (withSound == m_withSound)
        return;
    m_withSound = withSound;
    emit withSoundChanged();
}
