/*
 * Serves the sizes of the alert to QML as bindable properties. The view writes availableSize; the
 * setter stores it, derives the compact flag from its height and then emits changed(), the one
 * signal behind the properties that can vary. The size getters go through measures(), which picks
 * a whole set by the flag, so values of the two sets are never mixed.
 */
#pragma once

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// The measures of the full-screen alert for the height it is given: compact below 550 points (a
// small window, a wide and low screen), normal otherwise.
class EmergencyLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the emergency overlay")
    Q_PROPERTY(QSizeF availableSize READ availableSize WRITE setAvailableSize NOTIFY changed)
    Q_PROPERTY(bool compact READ isCompact NOTIFY changed)
    Q_PROPERTY(double outerMarginX READ outerMarginX NOTIFY changed)
    Q_PROPERTY(double outerMarginY READ outerMarginY NOTIFY changed)
    Q_PROPERTY(double iconSize READ iconSize NOTIFY changed)
    Q_PROPERTY(double iconPadding READ iconPadding NOTIFY changed)
    Q_PROPERTY(double spacing READ spacing NOTIFY changed)
    Q_PROPERTY(double titleSize READ titleSize NOTIFY changed)
    Q_PROPERTY(double messageRadius READ messageRadius NOTIFY changed)
    Q_PROPERTY(double messagePaddingX READ messagePaddingX NOTIFY changed)
    Q_PROPERTY(double messagePaddingY READ messagePaddingY NOTIFY changed)
    Q_PROPERTY(double messageSize READ messageSize NOTIFY changed)
    Q_PROPERTY(double messageLineHeight READ messageLineHeight NOTIFY changed)
    Q_PROPERTY(double footerPaddingX READ footerPaddingX NOTIFY changed)
    Q_PROPERTY(double footerPaddingY READ footerPaddingY NOTIFY changed)
    Q_PROPERTY(double footerSize READ footerSize NOTIFY changed)
    Q_PROPERTY(double messageMaxWidth READ messageMaxWidth CONSTANT)
    Q_PROPERTY(double footerRadius READ footerRadius CONSTANT)
public:
    // The limit itself is still normal: 549.5 is compact, 550 is not.
    static constexpr double kCompactBelowHeight = 550;
    static constexpr double kMessageMaxWidth = 1000;
    // Lines of the message 1.4 times its font size apart.
    static constexpr double kMessageLineHeight = 1.4;
    static constexpr double kFooterRadius = 30;

    // One complete set of sizes. The source file fills its two sets by position, so a field added,
    // removed or moved here needs the same change in both.
    struct Measures {
        double outerMarginX;
        double outerMarginY;
        double iconSize;
        double iconPadding;
        double spacing;
        double titleSize;
        double messageRadius;
        double messagePaddingX;
        double messagePaddingY;
        double messageSize;
        double footerPaddingX;
        double footerPaddingY;
        double footerSize;
    };

    explicit EmergencyLayout(QObject* parent = nullptr);

    [[nodiscard]] static bool isCompactHeight(double height);
    // The reference is to a constant that lives as long as the program, so callers may keep it.
    [[nodiscard]] static const Measures& measuresFor(bool compact);

    // The space the alert is given; the view binds it to its size.
    [[nodiscard]] QSizeF availableSize() const { return m_size; }
    // An equal size is ignored. A change of width alone still emits changed(), because
    // availableSize carries the width, although only the height picks the set.
    void setAvailableSize(const QSizeF& size);

    [[nodiscard]] bool isCompact() const { return m_compact; }
    [[nodiscard]] double outerMarginX() const { return measures().outerMarginX; }
    [[nodiscard]] double outerMarginY() const { return measures().outerMarginY; }
    [[nodiscard]] double iconSize() const { return measures().iconSize; }
    [[nodiscard]] double iconPadding() const { return measures().iconPadding; }
    [[nodiscard]] double spacing() const { return measures().spacing; }
    [[nodiscard]] double titleSize() const { return measures().titleSize; }
    [[nodiscard]] double messageRadius() const { return measures().messageRadius; }
    [[nodiscard]] double messagePaddingX() const { return measures().messagePaddingX; }
    [[nodiscard]] double messagePaddingY() const { return measures().messagePaddingY; }
    // 24 normal and 14 compact, from which messageLineHeight() makes 33.6 and 19.6.
    [[nodiscard]] double messageSize() const { return measures().messageSize; }
    [[nodiscard]] double footerPaddingX() const { return measures().footerPaddingX; }
    [[nodiscard]] double footerPaddingY() const { return measures().footerPaddingY; }
    [[nodiscard]] double footerSize() const { return measures().footerSize; }
    // The same for both sets, which is why its property can be CONSTANT.
    [[nodiscard]] static double messageMaxWidth() { return kMessageMaxWidth; }
    // In points: the font size times 1.4 (the font's own line spacing is far larger).
    [[nodiscard]] double messageLineHeight() const { return messageSize() * kMessageLineHeight; }
    [[nodiscard]] static double footerRadius() { return kFooterRadius; }

signals:
    void changed();

private:
    // Looked up on each call, so a getter called from a changed() handler already answers from the
    // new set.
    [[nodiscard]] const Measures& measures() const { return measuresFor(m_compact); }

    // Invalid until the view gives a size; until then m_compact is false and the normal set
    // applies.
    QSizeF m_size;
    bool m_compact = false;
};
