/*
 * Chooses between two fixed sets of measures by the available height and signals each change of
 * size.
 */
#include "player/EmergencyLayout.h"

namespace {
// Filled by position in the field order of Measures: moving a field there silently shifts the
// values here.
constexpr EmergencyLayout::Measures kNormal{48, 28, 80, 20, 20, 40, 24, 32, 20, 24, 20, 8, 13};
constexpr EmergencyLayout::Measures kCompact{24, 14, 44, 12, 10, 22, 16, 18, 12, 14, 14, 6, 11};
} // namespace

EmergencyLayout::EmergencyLayout(QObject* parent)
    : QObject(parent)
{
}

bool EmergencyLayout::isCompactHeight(double height)
{
    return height < kCompactBelowHeight;
}

const EmergencyLayout::Measures& EmergencyLayout::measuresFor(bool compact)
{
    return compact ? kCompact : kNormal;
}

void EmergencyLayout::setAvailableSize(const QSizeF& size)
{
    if (size == m_size)
        return;
    m_size = size;
    m_compact = isCompactHeight(size.height());
    emit changed();
}
