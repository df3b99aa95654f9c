#pragma once

#include "items/ItemView.h"
#include "items/announcement/AnnouncementCardLayout.h"
#include "items/announcement/AnnouncementContent.h"

#include <QColor>
#include <functional>

class Clock;
class ClockTimer;

// A text announcement: a card with badge, title, rule and body on a radial gradient, and a progress bar
// that fills over the announcement's display time. Its own clock starts when the card is created and
// runs over durationSeconds; the card fades in over the first 15 % and grows from 0.94 to full size over
// the first 20 %. When the clock ends the end action (the next playlist item) runs once; a card without
// one (a text zone) stays in its final state with a full bar.
class AnnouncementCard : public ItemView {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the item view factory")
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(QString body READ body NOTIFY contentChanged)
    Q_PROPERTY(bool hasBody READ hasBody NOTIFY contentChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY contentChanged)
    Q_PROPERTY(QString iconKey READ iconKey NOTIFY contentChanged)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY contentChanged)
    Q_PROPERTY(QColor badgeColor READ badgeColor NOTIFY contentChanged)
    Q_PROPERTY(QColor gradientCenterColor READ gradientCenterColor NOTIFY contentChanged)
    Q_PROPERTY(QColor gradientMiddleColor READ gradientMiddleColor NOTIFY contentChanged)
    Q_PROPERTY(QColor gradientEdgeColor READ gradientEdgeColor NOTIFY contentChanged)
    Q_PROPERTY(double progress READ progress NOTIFY frameChanged)
    Q_PROPERTY(double fadeIn READ fadeIn NOTIFY frameChanged)
    Q_PROPERTY(double scale READ scale NOTIFY frameChanged)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)
    Q_PROPERTY(AnnouncementCardLayout* layout READ layout CONSTANT)
public:
    // About one frame of a 60 Hz display while the card moves in; the bar alone needs fewer frames.
    static constexpr int kIntroFrameMs = 16;
    static constexpr int kBarFrameMs = 33;

    // The values of the animation at a point of its clock (0 to 1).
    struct Frame {
        double progress = 0;
        double fadeIn = 0;
        double scale = 0.94;
    };
    [[nodiscard]] static Frame frameAt(double progress);

    AnnouncementCard(QString identity, AnnouncementContent content, Clock& clock,
                     std::function<void()> onEnded, QObject* parent = nullptr);
    ~AnnouncementCard() override;

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("items/announcement/AnnouncementCardView.qml"));
    }
    // New texts and colours for the same identity; the clock runs on.
    void update(const ItemViewRequest& request) override;
    void setContent(const AnnouncementContent& content);

    [[nodiscard]] const AnnouncementContent& content() const { return m_content; }
    [[nodiscard]] QString title() const { return m_content.title(); }
    [[nodiscard]] QString body() const { return m_content.body(); }
    [[nodiscard]] bool hasBody() const { return !m_content.body().isEmpty(); }
    [[nodiscard]] QString badgeText() const { return m_content.badgeText(); }
    [[nodiscard]] QString iconKey() const;
    [[nodiscard]] QColor textColor() const { return m_content.textColor(); }
    [[nodiscard]] QColor badgeColor() const { return m_content.badgeColor(); }
    // The background's radial gradient: 8 % towards white at the centre, the colour itself, and 45 %
    // towards black at the edge.
    [[nodiscard]] QColor gradientCenterColor() const;
    [[nodiscard]] QColor gradientMiddleColor() const { return m_content.backgroundColor(); }
    [[nodiscard]] QColor gradientEdgeColor() const;

    [[nodiscard]] double progress() const { return m_frame.progress; }
    [[nodiscard]] double fadeIn() const { return m_frame.fadeIn; }
    [[nodiscard]] double scale() const { return m_frame.scale; }
    [[nodiscard]] bool isFinished() const { return m_finished; }
    [[nodiscard]] AnnouncementCardLayout* layout() const { return m_layout; }
    [[nodiscard]] int durationMs() const { return m_content.durationSeconds() * 1000; }

signals:
    void contentChanged();
    void frameChanged();
    void finishedChanged();

private:
    void tick();
    void armEnd();
    void finish();

    AnnouncementContent m_content;
    Clock& m_clock;
    std::function<void()> m_onEnded;
    AnnouncementCardLayout* m_layout;
    ClockTimer* m_frameTimer;
    ClockTimer* m_endTimer;
    qint64 m_startedAtMs;
    Frame m_frame;
    bool m_finished = false;
};

// Mixes `from` by `amount` (0 to 1) towards `to`, alpha included.
[[nodiscard]] QColor mixColor(const QColor& from, const QColor& to, double amount);
