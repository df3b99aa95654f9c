/*
 * Picks one of four shapes from a layout name and a zone count, then divides a box by that shape.
 * slotRects and dividerRects each work out the split points through firstPart with the same
 * shares, which is what makes slots and dividers meet edge to edge. Nothing is cached: the
 * rectangles depend only on the shape and the box passed in.
 */
#include "items/zones/ZoneArrangement.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDivider = ZoneArrangement::kDividerThickness;

bool isOneOf(const QString& name, std::initializer_list<const char16_t*> names)
{
    return std::any_of(names.begin(), names.end(), [&name](const char16_t* n) { return name == n; });
}

// Splits `length` into two parts with a divider between: the first part's length, on a whole point.
double firstPart(double length, double share)
{
    // The divider comes off before the share is taken: 1920 at 0.6 gives round(1918 * 0.6) = 1151.
    // The clamp keeps a box thinner than the divider from yielding a negative length.
    return std::max(0.0, std::round((length - kDivider) * share));
}

double secondPart(double length, double first)
{
    // Takes the remainder instead of rounding again, so the parts and the divider add up to the
    // length: 1920 - 2 - 1151 = 767. A fractional length leaves its fraction here.
    return std::max(0.0, length - kDivider - first);
}
} // namespace

ZoneArrangement::ZoneArrangement(Shape shape)
    : m_shape(shape)
{
}

ZoneArrangement ZoneArrangement::forLayout(const QString& layoutName, qsizetype zoneCount)
{
    const QString name = layoutName.trimmed().toLower();
    if (isOneOf(name, {u"split_2_vertical", u"2_vertical", u"two_columns"}))
        return ZoneArrangement(Shape::TwoColumns);
    if (isOneOf(name, {u"split_2_horizontal", u"2_horizontal", u"two_rows"}))
        return ZoneArrangement(Shape::TwoRows);
    if (isOneOf(name, {u"split_3_main_side", u"3_main_side", u"main_two_side"}))
        return ZoneArrangement(Shape::MainSide);
    // The grid's own name is left out so that it keeps four places even with two zones. An unknown
    // name with three zones also ends up as a grid.
    if (zoneCount == 2 && name != u"split_4_grid")
        return ZoneArrangement(Shape::TwoColumns);
    return ZoneArrangement(Shape::Grid);
}

int ZoneArrangement::slotCount() const
{
    switch (m_shape) {
    case Shape::TwoColumns:
    case Shape::TwoRows:
        return 2;
    case Shape::MainSide:
        return 3;
    case Shape::Grid:
        break;
    }
    return 4;
}

QList<QRectF> ZoneArrangement::slotRects(const QSizeF& box) const
{
    const double w = box.width();
    const double h = box.height();
    const double left = firstPart(w, m_shape == Shape::MainSide ? kMainShare : 0.5);
    const double right = secondPart(w, left);
    const double top = firstPart(h, 0.5);
    const double bottom = secondPart(h, top);
    const double rightX = left + kDivider;
    const double bottomY = top + kDivider;
    switch (m_shape) {
    case Shape::TwoColumns:
        return {QRectF(0, 0, left, h), QRectF(rightX, 0, right, h)};
    case Shape::TwoRows:
        return {QRectF(0, 0, w, top), QRectF(0, bottomY, w, bottom)};
    case Shape::MainSide:
        return {QRectF(0, 0, left, h), QRectF(rightX, 0, right, top), QRectF(rightX, bottomY, right, bottom)};
    case Shape::Grid:
        break;
    }
    // Row by row, left before right. In a 1920 x 1080 box the last slot starts at (961, 541) and
    // measures 959 x 539.
    return {QRectF(0, 0, left, top), QRectF(rightX, 0, right, top), QRectF(0, bottomY, left, bottom),
            QRectF(rightX, bottomY, right, bottom)};
}

QList<QRectF> ZoneArrangement::dividerRects(const QSizeF& box) const
{
    const double w = box.width();
    const double h = box.height();
    // These shares must stay the same as in slotRects, or the dividers would lie over the
    // pictures.
    const double left = firstPart(w, m_shape == Shape::MainSide ? kMainShare : 0.5);
    const double top = firstPart(h, 0.5);
    const double bottomY = top + kDivider;
    switch (m_shape) {
    case Shape::TwoColumns:
        return {QRectF(left, 0, kDivider, h)};
    case Shape::TwoRows:
        return {QRectF(0, top, w, kDivider)};
    case Shape::MainSide:
        // The side column's rows are parted across that column only.
        return {QRectF(left, 0, kDivider, h),
                QRectF(left + kDivider, top, std::max(0.0, w - left - kDivider), kDivider)};
    case Shape::Grid:
        break;
    }
    // Each row is a pair of cells with its own divider; a full-width divider parts the rows.
    return {QRectF(left, 0, kDivider, top), QRectF(0, top, w, kDivider),
            QRectF(left, bottomY, kDivider, std::max(0.0, h - bottomY))};
}
