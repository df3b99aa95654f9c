/*
 * Picks one of two constant sets of measures from the available size and derives the card's width
 * from it. Size and compact flag change together in setAvailableSize, before changed is emitted.
 */
#include "items/announcement/AnnouncementCardLayout.h"

#include <algorithm>

namespace {
constexpr AnnouncementCardLayout::Measures kCompact{16, 16, 24, 24, 24, 16, 12, 16, 24, 14, 14};
constexpr AnnouncementCardLayout::Measures kLarge{48, 36, 56, 44, 36, 20, 14, 26, 40, 22, 22};
} // namespace

AnnouncementCardLayout::AnnouncementCardLayout(QObject* parent)
    : QObject(parent)
{
}

bool AnnouncementCardLayout::isCompactSpace(double width, double height)
{
    return height < kCompactBelowHeight || width < kCompactBelowWidth;
}

const AnnouncementCardLayout::Measures& AnnouncementCardLayout::measuresFor(bool compact)
{
    return compact ? kCompact : kLarge;
}

void AnnouncementCardLayout::setAvailableSize(const QSizeF& size)
{
    if (size == m_size)
        return;
    m_size = size;
    m_compact = isCompactSpace(size.width(), size.height());
    emit changed();
}

double AnnouncementCardLayout::cardWidth() const
{
    // At 1280 by 720 this is 1280 - 2 * 48 = 1184, capped to 1050; a space narrower than its
    // margins gives 0.
    return std::clamp(m_size.width() - 2 * outerMarginX(), 0.0, kMaxCardWidth);
}
