/*
 * Gives QML a set of measures that all hang on one flag. The view writes availableSize, the flag
 * is derived from it, and the measure getters read through measures() into one of two constant
 * tables, so no measure is stored in the object. A single changed signal makes the bindings read
 * their values again.
 */
#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// The measures of an announcement card for the space it is given: compact below 400 points of height
// or 600 of width (a zone, a small window), large otherwise.
class AnnouncementCardLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its announcement card")
    Q_PROPERTY(QSizeF availableSize READ availableSize WRITE setAvailableSize NOTIFY changed)
    Q_PROPERTY(bool compact READ isCompact NOTIFY changed)
    Q_PROPERTY(double outerMarginX READ outerMarginX NOTIFY changed)
    Q_PROPERTY(double outerMarginY READ outerMarginY NOTIFY changed)
    Q_PROPERTY(double innerMarginX READ innerMarginX NOTIFY changed)
    Q_PROPERTY(double innerMarginY READ innerMarginY NOTIFY changed)
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY changed)
    Q_PROPERTY(double badgeIconSize READ badgeIconSize NOTIFY changed)
    Q_PROPERTY(double badgeTextSize READ badgeTextSize NOTIFY changed)
    Q_PROPERTY(double spaceAfterBadge READ spaceAfterBadge NOTIFY changed)
    Q_PROPERTY(double titleSize READ titleSize NOTIFY changed)
    Q_PROPERTY(double spaceAfterTitle READ spaceAfterTitle NOTIFY changed)
    Q_PROPERTY(double bodySize READ bodySize NOTIFY changed)
    Q_PROPERTY(double cardMaxWidth READ cardMaxWidth CONSTANT)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY changed)
public:
    // Both limits are exclusive and either one is enough: 600 by 400 is large, while 1920 by 399
    // is compact.
    static constexpr double kCompactBelowHeight = 400;
    static constexpr double kCompactBelowWidth = 600;
    static constexpr double kMaxCardWidth = 1050;

    // The two constant tables fill this struct by position, and all fields are doubles, so
    // reordering or inserting a field shifts values without a compile error.
    struct Measures {
        // Margin on one side; cardWidth subtracts it twice.
        double outerMarginX;
        double outerMarginY;
        double innerMarginX;
        double innerMarginY;
        double cornerRadius;
        double badgeIconSize;
        double badgeTextSize;
        double spaceAfterBadge;
        double titleSize;
        double spaceAfterTitle; // also after the rule
        double bodySize;
    };

    explicit AnnouncementCardLayout(QObject* parent = nullptr);

    [[nodiscard]] static bool isCompactSpace(double width, double height);
    // The reference points to a constant that lives as long as the program, so callers may keep
    // it.
    [[nodiscard]] static const Measures& measuresFor(bool compact);

    // The space given to the card; the view binds it to its size.
    [[nodiscard]] QSizeF availableSize() const { return m_size; }
    // An equal size returns without a signal, which keeps a binding that writes the same size from
    // waking all the others.
    void setAvailableSize(const QSizeF& size);

    [[nodiscard]] bool isCompact() const { return m_compact; }
    [[nodiscard]] double outerMarginX() const { return measures().outerMarginX; }
    [[nodiscard]] double outerMarginY() const { return measures().outerMarginY; }
    [[nodiscard]] double innerMarginX() const { return measures().innerMarginX; }
    [[nodiscard]] double innerMarginY() const { return measures().innerMarginY; }
    [[nodiscard]] double cornerRadius() const { return measures().cornerRadius; }
    [[nodiscard]] double badgeIconSize() const { return measures().badgeIconSize; }
    [[nodiscard]] double badgeTextSize() const { return measures().badgeTextSize; }
    [[nodiscard]] double spaceAfterBadge() const { return measures().spaceAfterBadge; }
    [[nodiscard]] double titleSize() const { return measures().titleSize; }
    [[nodiscard]] double spaceAfterTitle() const { return measures().spaceAfterTitle; }
    [[nodiscard]] double bodySize() const { return measures().bodySize; }
    // Independent of the size, hence CONSTANT in its property and without a notify signal.
    [[nodiscard]] static double cardMaxWidth() { return kMaxCardWidth; }
    // The card's width: the space less its margins, at most 1050 points.
    [[nodiscard]] double cardWidth() const;

signals:
    // Also emitted when a resize leaves the compact flag as it was, because cardWidth follows the
    // width itself.
    void changed();

private:
    [[nodiscard]] const Measures& measures() const { return measuresFor(m_compact); }

    // Starts as Qt's invalid size, -1 by -1, for which cardWidth clamps to 0.
    QSizeF m_size;
    // Starts true to agree with that initial size, which lies below both limits; setAvailableSize
    // keeps the two in step afterwards.
    bool m_compact = true;
};
