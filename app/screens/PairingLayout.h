/*
 * Keeps the window measures the pairing view depends on and offers the derived sizes as read-only
 * properties. The view reports its size through setAvailableSize, and one shared signal makes the
 * bindings read their values again.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The pairing screen's measures for a window size: portrait when narrower than tall, S the shorter side.
class PairingLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the pairing screen")
    Q_PROPERTY(bool portrait READ isPortrait NOTIFY changed)
    Q_PROPERTY(double cardWidth READ cardWidth NOTIFY changed)
    Q_PROPERTY(double logoSize READ logoSize NOTIFY changed)
    Q_PROPERTY(double brandSize READ brandSize NOTIFY changed)
    Q_PROPERTY(double labelSize READ labelSize NOTIFY changed)
    Q_PROPERTY(double codeSize READ codeSize NOTIFY changed)
public:
    explicit PairingLayout(QObject* parent = nullptr);

    // Repeating the same size has no effect, so it can be called on every resize.
    Q_INVOKABLE void setAvailableSize(double width, double height);

    [[nodiscard]] bool isPortrait() const { return m_portrait; }
    [[nodiscard]] double cardWidth() const;
    [[nodiscard]] double logoSize() const;
    [[nodiscard]] double brandSize() const;
    [[nodiscard]] double labelSize() const;
    [[nodiscard]] double codeSize() const;

signals:
    void changed();

private:
    [[nodiscard]] double byOrientation(double portraitFactor, double landscapeFactor) const;

    // Zero until the first size arrives; the derived sizes then stand at their lower limits.
    double m_width = 0;
    double m_shortSide = 0;
    // A square window counts as landscape.
    bool m_portrait = false;
};
