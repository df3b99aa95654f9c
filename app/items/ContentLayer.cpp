#include "items/ContentLayer.h"

#include "foundation/Log.h"
#include "items/ItemView.h"
#include "items/ItemViewFactory.h"
#include "items/ItemViewModel.h"
#include "items/ItemViewRequest.h"
#include "model/ScreenConditions.h"
#include "model/ScreenConfig.h"
#include "platform/ClockTimer.h"

#include <QMetaEnum>

ContentLayer::ContentLayer(const ItemViewFactory& factory, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_factory(factory)
    , m_clock(clock)
    , m_views(new ItemViewModel(this))
{
}

ContentLayer::~ContentLayer()
{
    discardAll();
}

namespace {

// What an operator follows on the journal: each item as it comes on screen.
void logShown(const ItemViewRequest& request)
{
    const QString kind =
        QString::fromLatin1(QMetaEnum::fromType<ItemViewKind::Value>().valueToKey(request.kind));
    if (!request.item) {
        Log::write(u"ContentLayer", QStringLiteral("Showing the live stream (%1)").arg(kind));
        return;
    }
    Log::write(u"ContentLayer", QStringLiteral("Showing %1 item %2").arg(kind).arg(request.item->id()));
}

} // namespace

QString ContentLayer::emptyNotice()
{
    return QStringLiteral("لا توجد وسائط مجدولة للعرض حالياً");
}

void ContentLayer::show(const ScreenConfig& config, const std::optional<PlaylistItem>& currentItem,
                        const QString& serverBaseUrl, const std::function<void()>& onEnded,
                        const std::function<qint64()>& turnElapsedMs)
{
    if (isLiveStreamShown(config)) {
        const ItemViewRequest request = liveViewRequestFor(*config.liveIndicator());
        setMode(Live);
        if (m_current && m_current->identity() == request.identity) {
            m_current->update(request);
            return;
        }
        logShown(request);
        present(m_factory.create(request, this), false);
        return;
    }

    if (!currentItem) {
        discardAll();
        setMode(EmptyNotice);
        return;
    }

    ItemViewRequest request = itemViewRequestFor(*currentItem, serverBaseUrl, onEnded);
    request.turnElapsedMs = turnElapsedMs;
    // Coming back from the live stream (or from nothing) places the item directly.
    const bool crossFade = m_mode == Playlist && m_current;
    setMode(Playlist);
    if (m_current && m_current->identity() == request.identity) {
        m_current->update(request);
        return;
    }
    logShown(request);
    if (m_held && m_held->identity() == request.identity) {
        // Made ahead: its turn has come.
        ItemView* view = std::exchange(m_held, nullptr);
        retireCurrent(crossFade);
        m_current = view;
        view->update(request);
        view->releaseHold();
        emit currentViewChanged(view);
        return;
    }
    // One made for a turn that did not come (the playlist changed meanwhile).
    if (m_held)
        discard(m_held);
    present(m_factory.create(request, this), crossFade);
}

void ContentLayer::prepare(ItemViewRequest request)
{
    if (m_mode != Playlist || (request.kind != ItemViewKind::Image && request.kind != ItemViewKind::Video))
        return;
    if ((m_held && m_held->identity() == request.identity) ||
        (m_current && m_current->identity() == request.identity))
        return;
    if (m_held)
        discard(m_held);
    request.held = true;
    ItemView* view = m_factory.create(request, this);
    view->hold();
    // It comes in as any next item would: fading in over the one before.
    view->setFadesIn(true);
    m_held = view;
    m_views->append(view);
}

void ContentLayer::retireCurrent(bool crossFade)
{
    if (!m_current)
        return;
    ItemView* outgoing = std::exchange(m_current, nullptr);
    if (!crossFade) {
        discard(outgoing);
        return;
    }
    outgoing->retire();
    // The timer belongs to the outgoing view, so it goes with the view whatever happens first.
    ClockTimer::singleShot(m_clock, ItemView::kCrossFadeMs, outgoing,
                           [this, outgoing] { discard(outgoing); });
}

void ContentLayer::present(ItemView* view, bool crossFade)
{
    if (crossFade && m_current)
        retireCurrent(true);
    else
        discardAll();
    view->setFadesIn(crossFade);
    m_current = view;
    m_views->append(view);
    emit currentViewChanged(view);
}

void ContentLayer::discard(ItemView* view)
{
    if (view == m_current)
        m_current = nullptr;
    if (view == m_held)
        m_held = nullptr;
    view->markDiscarded();
    m_views->remove(view);
    // Deferred: the QML delegate that draws the view is torn down by the model change first.
    view->deleteLater();
}

void ContentLayer::discardAll()
{
    const QList<ItemView*> views = m_views->views();
    for (ItemView* view : views)
        discard(view);
    m_current = nullptr;
    m_held = nullptr;
}

void ContentLayer::beginTurn()
{
    // The live stream is no playlist item: its turns pass underneath.
    if (m_mode == Playlist && m_current)
        m_current->beginTurn();
}

void ContentLayer::clear()
{
    discardAll();
    setMode(Nothing);
}

void ContentLayer::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
}
