#pragma once

#include "ui/GlowHalo.h"

#include <QObject>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The small brand mark in a bottom corner of the player that shows whether the display is online:
// bright with a cyan glow when it is, dimmed without glow when the device has no network. It sits bottom
// right in landscape, bottom left in portrait, and keeps clear of a ticker at the bottom edge.
class BrandWatermark : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen")
    Q_PROPERTY(QSizeF availableSize READ availableSize WRITE setAvailableSize NOTIFY placementChanged)
    Q_PROPERTY(bool online READ isOnline NOTIFY onlineChanged)
    Q_PROPERTY(double opacity READ opacity NOTIFY onlineChanged)
    Q_PROPERTY(QString webAddress READ webAddress CONSTANT)
    Q_PROPERTY(QString logoSource READ logoSource CONSTANT)
    Q_PROPERTY(bool portrait READ isPortrait NOTIFY placementChanged)
    Q_PROPERTY(double logoSide READ logoSide NOTIFY placementChanged)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY placementChanged)
    Q_PROPERTY(bool placedLeft READ isPlacedLeft NOTIFY placementChanged)
    Q_PROPERTY(double sideMargin READ sideMargin NOTIFY placementChanged)
    Q_PROPERTY(double bottomMargin READ bottomMargin NOTIFY placementChanged)
    Q_PROPERTY(double cyanHaloRadius READ cyanHaloRadius NOTIFY placementChanged)
    Q_PROPERTY(double cyanHaloSolidStop READ cyanHaloSolidStop NOTIFY placementChanged)
    Q_PROPERTY(double cyanHaloHalfStop READ cyanHaloHalfStop NOTIFY placementChanged)
    Q_PROPERTY(double blueHaloRadius READ blueHaloRadius NOTIFY placementChanged)
    Q_PROPERTY(double blueHaloSolidStop READ blueHaloSolidStop NOTIFY placementChanged)
    Q_PROPERTY(double blueHaloHalfStop READ blueHaloHalfStop NOTIFY placementChanged)
    Q_PROPERTY(double shadowHaloRadius READ shadowHaloRadius NOTIFY placementChanged)
    Q_PROPERTY(double shadowHaloSolidStop READ shadowHaloSolidStop NOTIFY placementChanged)
    Q_PROPERTY(double shadowHaloHalfStop READ shadowHaloHalfStop NOTIFY placementChanged)
    Q_PROPERTY(int placementAnimationMs READ placementAnimationMs CONSTANT)
    Q_PROPERTY(int opacityAnimationMs READ opacityAnimationMs CONSTANT)
public:
    static constexpr double kOnlineOpacity = 0.85;
    static constexpr double kOfflineOpacity = 0.34;
    static constexpr int kPlacementAnimationMs = 350;
    static constexpr int kOpacityAnimationMs = 450;

    explicit BrandWatermark(QObject* parent = nullptr);

    [[nodiscard]] QSizeF availableSize() const { return m_size; }
    void setAvailableSize(const QSizeF& size);

    // From the configuration on screen: its orientation text and the room a bottom ticker takes
    // (tickerFontSize + 24 when a ticker with text runs at the bottom edge, else 0).
    void setConfiguration(const QString& orientation, double bottomTickerInset);
    void setOnline(bool online);

    [[nodiscard]] bool isOnline() const { return m_online; }
    [[nodiscard]] double opacity() const { return m_online ? kOnlineOpacity : kOfflineOpacity; }
    [[nodiscard]] static QString webAddress();
    [[nodiscard]] static QString logoSource();
    // Portrait when the configuration says exactly "portrait" or the space is taller than wide.
    [[nodiscard]] bool isPortrait() const;
    // S: the side of the logo's circle.
    [[nodiscard]] double logoSide() const;
    [[nodiscard]] double fontSize() const;
    [[nodiscard]] bool isPlacedLeft() const { return isPortrait(); }
    [[nodiscard]] double sideMargin() const { return isPortrait() ? 18 : 22; }
    [[nodiscard]] double bottomMargin() const { return (isPortrait() ? 16 : 14) + m_bottomTickerInset; }
    // Online: cyan (blur 18, spread 2) and light blue (blur 28, spread 4); offline: a faint shadow
    // (blur 12, spread 1).
    [[nodiscard]] double cyanHaloRadius() const { return halo(18, 2).radius; }
    [[nodiscard]] double cyanHaloSolidStop() const { return halo(18, 2).solidStop; }
    [[nodiscard]] double cyanHaloHalfStop() const { return halo(18, 2).halfStop; }
    [[nodiscard]] double blueHaloRadius() const { return halo(28, 4).radius; }
    [[nodiscard]] double blueHaloSolidStop() const { return halo(28, 4).solidStop; }
    [[nodiscard]] double blueHaloHalfStop() const { return halo(28, 4).halfStop; }
    [[nodiscard]] double shadowHaloRadius() const { return halo(12, 1).radius; }
    [[nodiscard]] double shadowHaloSolidStop() const { return halo(12, 1).solidStop; }
    [[nodiscard]] double shadowHaloHalfStop() const { return halo(12, 1).halfStop; }
    [[nodiscard]] static int placementAnimationMs() { return kPlacementAnimationMs; }
    [[nodiscard]] static int opacityAnimationMs() { return kOpacityAnimationMs; }

signals:
    void placementChanged();
    void onlineChanged();

private:
    // A blurred, spread shadow around the logo's circle.
    [[nodiscard]] GlowHalo halo(double blur, double spread) const
    {
        return GlowHalo::around(logoSide() / 2, blur, spread);
    }

    QSizeF m_size;
    QString m_orientation;
    double m_bottomTickerInset = 0;
    bool m_online = true;
};
