#pragma once

#include "items/ItemViewKind.h"
#include "ui/ModuleUrl.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

struct ItemViewRequest;

// One content view of the player (an announcement, a picture, a video, a web page, a split screen, the
// live stream): the C++ object that holds the view's state, drawn by the QML file at viewUrl, which
// receives it as its required property `view`. A view lives as long as its identity key stays on
// screen; the content layer creates and discards views by that key only.
class ItemView : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Built by the item view factory")
    Q_PROPERTY(QString identity READ identity CONSTANT)
    Q_PROPERTY(ItemViewKind::Value kind READ kind CONSTANT)
    Q_PROPERTY(QUrl viewUrl READ viewUrl CONSTANT)
    Q_PROPERTY(bool fadesIn READ fadesIn CONSTANT)
    Q_PROPERTY(int fadeDurationMs READ fadeDurationMs CONSTANT)
    Q_PROPERTY(bool retiring READ isRetiring NOTIFY retiringChanged)
    Q_PROPERTY(bool discarded READ isDiscarded NOTIFY discardedChanged)
    Q_PROPERTY(bool held READ isHeld NOTIFY heldChanged)
public:
    // The playlist's cross-fade: the new view fades in while the old one fades out, linearly.
    static constexpr int kCrossFadeMs = 250;

    ItemView(ItemViewKind::Value kind, QString identity, QObject* parent = nullptr);
    ~ItemView() override;

    [[nodiscard]] const QString& identity() const { return m_identity; }
    [[nodiscard]] ItemViewKind::Value kind() const { return m_kind; }
    [[nodiscard]] virtual QUrl viewUrl() const = 0;

    // A redraw with the same identity: the view keeps running and takes what may have changed (texts,
    // colours). The default ignores it.
    virtual void update(const ItemViewRequest& request);

    // The view's item was given another turn while the view stayed on screen (a playlist of one item
    // comes round again): a view that failed tries once more, one that plays goes on. The default
    // ignores it.
    virtual void beginTurn();

    // Whether the view fades in when it appears (the playlist's cross-fade) or is placed directly.
    [[nodiscard]] bool fadesIn() const { return m_fadesIn; }
    void setFadesIn(bool fadesIn) { m_fadesIn = fadesIn; }
    [[nodiscard]] static int fadeDurationMs() { return kCrossFadeMs; }

    // The view is fading out and will be discarded; it may still call its end action meanwhile.
    [[nodiscard]] bool isRetiring() const { return m_retiring; }
    void retire();

    // The view is about to be torn down: its drawing lets go of what it borrowed while it is still on
    // screen (a video output goes back to its pool).
    [[nodiscard]] bool isDiscarded() const { return m_discarded; }
    void markDiscarded();

    // Made ahead of its turn (a synchronised group's next item): it loads, but stays hidden and does
    // not start until the content layer lets it go at its moment. Held from its creation on.
    [[nodiscard]] bool isHeld() const { return m_held; }
    void hold();
    void releaseHold();

    // Item views alive in the process, for the soak benchmark and leak checks.
    [[nodiscard]] static int liveCount();

signals:
    void retiringChanged();
    void discardedChanged();
    void heldChanged();

protected:
    // The hold ended: a view that waited to start starts now. The default does nothing.
    virtual void onHoldReleased();

private:
    ItemViewKind::Value m_kind;
    QString m_identity;
    bool m_fadesIn = false;
    bool m_retiring = false;
    bool m_discarded = false;
    bool m_held = false;
};
