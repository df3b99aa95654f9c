#pragma once

#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ZoneMediaSlot;

// One place of a split screen's arrangement: where it lies and what it shows, the zone's slot with its
// label, or the placeholder of a missing zone.
class ZoneCell : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("items/zones/ZoneMediaSlot.h")
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the multi-zone layout")
    Q_PROPERTY(int position READ position CONSTANT)
    Q_PROPERTY(QRectF rect READ rect NOTIFY rectChanged)
    Q_PROPERTY(ZoneMediaSlot* slot READ slot NOTIFY slotChanged)
    Q_PROPERTY(QString placeholderText READ placeholderText CONSTANT)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    Q_PROPERTY(bool withSound READ withSound NOTIFY withSoundChanged)
public:
    explicit ZoneCell(int position, QObject* parent = nullptr);

    [[nodiscard]] int position() const { return m_position; }
    [[nodiscard]] QRectF rect() const { return m_rect; }
    void setRect(const QRectF& rect);
    // Null for a placeholder.
    [[nodiscard]] ZoneMediaSlot* slot() const { return m_slot; }
    void setSlot(ZoneMediaSlot* slot);
    // "جزء 3 (فارغ)": the place of a zone the set does not have, counted from 1.
    [[nodiscard]] QString placeholderText() const;
    // The zone's title, or "جزء 3" when it has none.
    [[nodiscard]] QString label() const;
    [[nodiscard]] bool withSound() const { return m_withSound; }
    void setWithSound(bool withSound);

    // The view's intent: the zone here was tapped and wants the sound.
    Q_INVOKABLE void requestSound() { emit soundRequested(m_position); }

signals:
    void soundRequested(int position);
    void rectChanged();
    void slotChanged();
    void labelChanged();
    void withSoundChanged();

private:
    int m_position;
    QRectF m_rect;
    ZoneMediaSlot* m_slot = nullptr;
    bool m_withSound = false;
};
