#pragma once

#include "ui/GlowHalo.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The splash's measures for a window size. S is the shorter side, H the height; portrait when the
// window is narrower than tall. Every measure is clamped so tiny and huge screens stay legible.
class SplashLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the splash screen")
    Q_PROPERTY(bool portrait READ isPortrait NOTIFY changed)
    Q_PROPERTY(double shortSide READ shortSide NOTIFY changed)
    Q_PROPERTY(double logoDiameter READ logoDiameter NOTIFY changed)
    Q_PROPERTY(double brandSize READ brandSize NOTIFY changed)
    Q_PROPERTY(double subtitleSize READ subtitleSize NOTIFY changed)
    Q_PROPERTY(double footerTextSize READ footerTextSize NOTIFY changed)
    Q_PROPERTY(double unit READ unit NOTIFY changed)
    Q_PROPERTY(double glowBaseDiameter READ glowBaseDiameter NOTIFY changed)
    Q_PROPERTY(double glowRise READ glowRise NOTIFY changed)
    Q_PROPERTY(double backgroundRadius READ backgroundRadius NOTIFY changed)
    Q_PROPERTY(double backgroundRise READ backgroundRise NOTIFY changed)
    Q_PROPERTY(double separatorWidth READ separatorWidth NOTIFY changed)
    Q_PROPERTY(double footerPaddingX READ footerPaddingX NOTIFY changed)
    Q_PROPERTY(double footerPaddingY READ footerPaddingY NOTIFY changed)
    Q_PROPERTY(double globeSize READ globeSize NOTIFY changed)
    Q_PROPERTY(double spaceAfterLogo READ spaceAfterLogo NOTIFY changed)
    Q_PROPERTY(double spaceAfterBrand READ spaceAfterBrand NOTIFY changed)
    Q_PROPERTY(double spaceAroundSeparator READ spaceAroundSeparator NOTIFY changed)
    Q_PROPERTY(double cyanHaloRadius READ cyanHaloRadius NOTIFY changed)
    Q_PROPERTY(double cyanHaloSolidStop READ cyanHaloSolidStop NOTIFY changed)
    Q_PROPERTY(double cyanHaloHalfStop READ cyanHaloHalfStop NOTIFY changed)
    Q_PROPERTY(double violetHaloRadius READ violetHaloRadius NOTIFY changed)
    Q_PROPERTY(double violetHaloSolidStop READ violetHaloSolidStop NOTIFY changed)
    Q_PROPERTY(double violetHaloHalfStop READ violetHaloHalfStop NOTIFY changed)
public:
    // A soft shadow around the round logo (a blurred, spread circle), drawn as a radial gradient of
    // `radius`: full strength up to `solidStop`, half at `halfStop`, gone at the edge.
    explicit SplashLayout(QObject* parent = nullptr);

    // Called by the view whenever its size changes.
    Q_INVOKABLE void setAvailableSize(double width, double height);

    [[nodiscard]] bool isPortrait() const { return m_portrait; }
    [[nodiscard]] double shortSide() const { return m_shortSide; }
    [[nodiscard]] double logoDiameter() const;
    [[nodiscard]] double brandSize() const;
    [[nodiscard]] double subtitleSize() const;
    [[nodiscard]] double footerTextSize() const;
    // The spacing unit U.
    [[nodiscard]] double unit() const;
    // The glow's diameter before the ambient growth, and how far above the centre it sits.
    [[nodiscard]] double glowBaseDiameter() const { return 1.5 * logoDiameter(); }
    [[nodiscard]] double glowRise() const { return 2.5 * unit(); }
    [[nodiscard]] double backgroundRadius() const { return 1.1 * m_shortSide; }
    // The background gradient's centre sits 10 % of the half-height above the middle.
    [[nodiscard]] double backgroundRise() const { return 0.1 * m_height / 2.0; }
    [[nodiscard]] double separatorWidth() const;
    [[nodiscard]] double footerPaddingX() const;
    [[nodiscard]] double footerPaddingY() const;
    [[nodiscard]] double globeSize() const { return 1.15 * footerTextSize(); }
    [[nodiscard]] double spaceAfterLogo() const { return 1.6 * unit(); }
    [[nodiscard]] double spaceAfterBrand() const { return 0.7 * unit(); }
    [[nodiscard]] double spaceAroundSeparator() const { return 1.2 * unit(); }
    [[nodiscard]] GlowHalo cyanHalo() const { return haloFor(40.0, 8.0); }
    [[nodiscard]] GlowHalo violetHalo() const { return haloFor(65.0, 15.0); }
    [[nodiscard]] double cyanHaloRadius() const { return cyanHalo().radius; }
    [[nodiscard]] double cyanHaloSolidStop() const { return cyanHalo().solidStop; }
    [[nodiscard]] double cyanHaloHalfStop() const { return cyanHalo().halfStop; }
    [[nodiscard]] double violetHaloRadius() const { return violetHalo().radius; }
    [[nodiscard]] double violetHaloSolidStop() const { return violetHalo().solidStop; }
    [[nodiscard]] double violetHaloHalfStop() const { return violetHalo().halfStop; }

signals:
    void changed();

private:
    [[nodiscard]] GlowHalo haloFor(double blur, double spread) const;
    [[nodiscard]] double byOrientation(double portraitFactor, double landscapeFactor) const;

    double m_height = 0;
    double m_shortSide = 0;
    bool m_portrait = false;
};
