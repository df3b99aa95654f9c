#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// How a split screen places its zones: two columns, two rows, a main column with two side rows, or a
// 2 x 2 grid, chosen by the layout name and, for names it does not know, by the number of zones. Slots
// are numbered as the zones they show; left and right are physical (the player is laid out left to
// right). Neighbouring slots are parted by black dividers 2 points thick.
class ZoneArrangement {
public:
    enum class Shape { TwoColumns, TwoRows, MainSide, Grid };

    static constexpr double kDividerThickness = 2;
    // The main column's share of the width beside the side column (6 : 4).
    static constexpr double kMainShare = 0.6;

    explicit ZoneArrangement(Shape shape = Shape::TwoColumns);

    // The arrangement for a layout name (trimmed, compared in lower case) and a zone count.
    [[nodiscard]] static ZoneArrangement forLayout(const QString& layoutName, qsizetype zoneCount);

    [[nodiscard]] Shape shape() const { return m_shape; }
    // How many zones are shown; zones beyond are not.
    [[nodiscard]] int slotCount() const;
    // Where each slot lies in `box`, in slot order. Edges fall on whole points so that pictures and
    // dividers are drawn crisp.
    [[nodiscard]] QList<QRectF> slotRects(const QSizeF& box) const;
    // The dividers between the slots in `box`.
    [[nodiscard]] QList<QRectF> dividerRects(const QSizeF& box) const;

    friend bool operator==(const ZoneArrangement&, const ZoneArrangement&) = default;

private:
    Shape m_shape;
};
