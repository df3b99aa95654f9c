#pragma once

#include "player/OverlayState.h"
#include "player/TickerMotion.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;
class ClockTimer;

// The news ticker: what the bar shows and where its row of text copies stands. The one animation of
// the player that never stops, so it is driven by a timer on our clock at the frame rate its speed
// needs (30 to 60 frames a second, see TickerMotion) rather than by the scene graph's animation driver,
// which renders as fast as it can where nothing throttles it (no vsync under Xvfb, on llvmpipe). Each
// frame changes one number, the row's x, so the scene graph only moves a node.
//
// The view reports the sizes it measured: the screen's width (the speed), the scrolling area's width
// (the copies) and the text's width (the round). The motion starts over when any of them or the
// text, its size or direction changes, and the timer runs only while the bar is shown with text.
class TickerBar : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player's overlays")
    Q_PROPERTY(QString text READ text NOTIFY styleChanged)
    Q_PROPERTY(bool hasText READ hasText NOTIFY styleChanged)
    Q_PROPERTY(double fontSize READ fontSize NOTIFY styleChanged)
    Q_PROPERTY(double barHeight READ barHeight NOTIFY styleChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY styleChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY styleChanged)
    Q_PROPERTY(bool atBottom READ isAtBottom NOTIFY styleChanged)
    Q_PROPERTY(double shadowOffsetY READ shadowOffsetY NOTIFY styleChanged)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(double gap READ gap CONSTANT)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY measuresChanged)
    Q_PROPERTY(double areaWidth READ areaWidth WRITE setAreaWidth NOTIFY measuresChanged)
    Q_PROPERTY(double textWidth READ textWidth WRITE setTextWidth NOTIFY measuresChanged)
    Q_PROPERTY(int copies READ copies NOTIFY copiesChanged)
    // One entry per copy of the text, with what its view draws: text, color, pixelSize.
    Q_PROPERTY(QVariantList copyModel READ copyModel NOTIFY copiesChanged)
    Q_PROPERTY(double rowX READ rowX NOTIFY rowXChanged)
public:
    static inline const QString kLabel = QStringLiteral("عاجل");

    explicit TickerBar(Clock& clock, QObject* parent = nullptr);
    ~TickerBar() override;

    void setStyle(const OverlayState::Ticker& style, bool atBottom);
    void setShown(bool shown);
    [[nodiscard]] bool isShown() const { return m_shown; }
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] int frameIntervalMs() const;
    [[nodiscard]] const TickerMotion& motion() const { return m_motion; }

    [[nodiscard]] const QString& text() const { return m_style.text; }
    [[nodiscard]] bool hasText() const { return m_style.hasText; }
    [[nodiscard]] double fontSize() const { return m_style.fontSize; }
    [[nodiscard]] double barHeight() const { return m_style.barHeight; }
    [[nodiscard]] QColor backgroundColor() const { return m_style.backgroundColor; }
    [[nodiscard]] QColor textColor() const { return m_style.textColor; }
    [[nodiscard]] bool isAtBottom() const { return m_atBottom; }
    // The shadow falls away from the edge the bar sits on.
    [[nodiscard]] double shadowOffsetY() const { return m_atBottom ? -2 : 2; }
    [[nodiscard]] static QString label() { return kLabel; }
    [[nodiscard]] static double gap() { return TickerMotion::kGap; }

    [[nodiscard]] double screenWidth() const { return m_screenWidth; }
    void setScreenWidth(double width);
    [[nodiscard]] double areaWidth() const { return m_areaWidth; }
    void setAreaWidth(double width);
    [[nodiscard]] double textWidth() const { return m_textWidth; }
    void setTextWidth(double width);

    [[nodiscard]] int copies() const { return m_copies; }
    [[nodiscard]] QVariantList copyModel() const;
    [[nodiscard]] double rowX() const { return m_rowX; }

signals:
    void styleChanged();
    void measuresChanged();
    void copiesChanged();
    void rowXChanged();

private:
    void restart();
    void frame();

    Clock& m_clock;
    ClockTimer* m_timer;
    OverlayState::Ticker m_style;
    bool m_atBottom = false;
    bool m_shown = false;
    double m_screenWidth = 0;
    double m_areaWidth = 0;
    double m_textWidth = 0;
    TickerMotion m_motion;
    qint64 m_startMs = 0;
    int m_copies = 0;
    double m_rowX = 0;
};
