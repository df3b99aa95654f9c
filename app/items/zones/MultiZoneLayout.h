#pragma once

#include "items/ItemView.h"
#include "items/zones/ZoneArrangement.h"
#include "items/zones/ZoneCell.h"
#include "items/zones/ZoneMediaSlot.h"
#include "media/video/VideoPreload.h"
#include "model/ZoneSet.h"

#include <QList>
#include <QQmlListProperty>
#include <QSizeF>
#include <QVariantList>

// The view of a split-screen item: its zones placed by the layout name (ZoneArrangement), each in a
// ZoneMediaSlot under a small label, placeholders where the set has fewer zones than the arrangement
// has places, and black dividers between. One zone plays with sound: the first at the start, then
// whichever zone was tapped last. A set without zones (a zone list that is missing, empty or not a
// list) shows a notice instead.
//
// A redraw with the same identity keeps the view, its sound choice and every slot whose own identity
// is unchanged, so the zones' videos play on; a slot whose zone changed address or type is built again.
class MultiZoneLayout : public ItemView {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the item view factory")
    Q_PROPERTY(bool hasZones READ hasZones NOTIFY cellsChanged)
    Q_PROPERTY(QString emptyNotice READ emptyNotice CONSTANT)
    Q_PROPERTY(QQmlListProperty<ZoneCell> cells READ cellList NOTIFY cellsChanged)
    Q_PROPERTY(QVariantList dividers READ dividers NOTIFY dividersChanged)
    Q_PROPERTY(int audioZoneIndex READ audioZoneIndex NOTIFY audioZoneIndexChanged)
    // Set by the view: the size of the content area.
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY viewSizeChanged)
public:
    // When the zones' videos open: past the cross-fade, then one slot after the other, so that no frame
    // of the transition waits for more than one player (see bench/zones).
    static constexpr int kFirstOpenDelayMs = VideoPreload::kSettleDelayMs;
    static constexpr int kOpenStaggerMs = 150;

    MultiZoneLayout(QString identity, const ZoneSet& zones, ZoneMediaSlot::Services services,
                    QObject* parent = nullptr);
    ~MultiZoneLayout() override;

    [[nodiscard]] QUrl viewUrl() const override
    {
        return moduleUrl(QStringLiteral("items/zones/MultiZoneLayoutView.qml"));
    }
    // Reads the zones again (their addresses follow the server address) and keeps what is unchanged.
    void update(const ItemViewRequest& request) override;
    void setZoneSet(const ZoneSet& zones);

    // A tap on the zone at `position`: it takes the sound, every other zone goes silent.
    void selectAudioZone(int position);

    [[nodiscard]] const ZoneSet& zoneSet() const { return m_zones; }
    [[nodiscard]] const ZoneArrangement& arrangement() const { return m_arrangement; }
    [[nodiscard]] bool hasZones() const { return !m_cells.isEmpty(); }
    [[nodiscard]] static QString emptyNotice();
    [[nodiscard]] const QList<ZoneCell*>& cells() const { return m_cells; }
    [[nodiscard]] QQmlListProperty<ZoneCell> cellList();
    // The slot at `position`, null for a placeholder or a position the arrangement does not have.
    [[nodiscard]] ZoneMediaSlot* slotAt(int position) const;
    [[nodiscard]] QVariantList dividers() const;
    [[nodiscard]] int audioZoneIndex() const { return m_audioZoneIndex; }
    [[nodiscard]] QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(const QSizeF& size);

signals:
    void cellsChanged();
    void dividersChanged();
    void audioZoneIndexChanged();
    void viewSizeChanged();

private:
    void rebuildCells(int count);
    void discardSlot(ZoneCell* cell);
    void discardAll();
    void placeCells();

    ZoneMediaSlot::Services m_services;
    ZoneSet m_zones;
    ZoneArrangement m_arrangement;
    QList<ZoneCell*> m_cells;
    int m_audioZoneIndex = 0;
    QSizeF m_viewSize;
};
