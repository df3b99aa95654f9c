#pragma once

#include "items/ItemViewModel.h"
#include "items/ItemViewRequest.h"
#include "model/PlaylistItem.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class Clock;
class ItemView;
class ItemViewFactory;
class ScreenConfig;

// The content layer of the player: the live stream, the view of the current playlist item, or the
// notice that nothing is scheduled. Views are kept and discarded by identity key only: a redraw whose
// item has the same key keeps the view running; a new key cross-fades to a fresh view over 250 ms,
// after which the old view is discarded. Switching between the live stream and the playlist is
// immediate.
//
// In a synchronised group the next picture or video is made ahead (prepare): held and hidden, it loads
// while the current item plays, and the redraw at its turn only lets it go, so its cross-fade starts on
// the group's moment rather than after a decode or an open.
class ContentLayer : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("items/ItemView.h")
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the player screen")
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(ItemViewModel* views READ views CONSTANT)
    Q_PROPERTY(QString emptyNotice READ emptyNotice CONSTANT)
public:
    enum Mode { Nothing, EmptyNotice, Playlist, Live };
    Q_ENUM(Mode)

    ContentLayer(const ItemViewFactory& factory, Clock& clock, QObject* parent = nullptr);
    ~ContentLayer() override;

    // One redraw: what `config` shows with `currentItem` (nothing for an empty playlist). `onEnded` is
    // what a view that finishes calls (the player's advancePlaylist).
    // `turnElapsedMs`: in a synchronised group, the time the item's turn has run on the group's clock.
    void show(const ScreenConfig& config, const std::optional<PlaylistItem>& currentItem,
              const QString& serverBaseUrl, const std::function<void()>& onEnded,
              const std::function<qint64()>& turnElapsedMs = {});
    // Makes the view of `request` ahead of its turn, held until a show() asks for its identity. Only
    // pictures and videos, and only while the playlist is on screen; a newer one replaces it.
    void prepare(ItemViewRequest request);
    // The current playlist item was given a turn (its timer armed): the view that shows it hears so, so
    // that one kept from the last turn (the same item again) can try again what failed.
    void beginTurn();
    // Discards every view at once (the player closes).
    void clear();

    [[nodiscard]] Mode mode() const { return m_mode; }
    [[nodiscard]] ItemViewModel* views() const { return m_views; }
    [[nodiscard]] ItemView* currentView() const { return m_current; }
    [[nodiscard]] ItemView* heldView() const { return m_held; }
    [[nodiscard]] static QString emptyNotice();

signals:
    void modeChanged();
    void currentViewChanged(ItemView* view);

private:
    void setMode(Mode mode);
    void present(ItemView* view, bool crossFade);
    // Retires the current view (fading out when `crossFade`, else at once), leaving the held one.
    void retireCurrent(bool crossFade);
    void discard(ItemView* view);
    void discardAll();

    const ItemViewFactory& m_factory;
    Clock& m_clock;
    ItemViewModel* m_views;
    ItemView* m_current = nullptr;
    ItemView* m_held = nullptr;
    Mode m_mode = Nothing;
};
