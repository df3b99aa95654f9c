/*
 * Copies the leader's geometry to the follower whenever either one changes. Setting an item drops
 * the old connections, watches both items anew and aligns them at once, before the change is
 * announced.
 */
#include "ui/PlacementFollower.h"

PlacementFollower::~PlacementFollower()
{
    // Cut here because the members are destroyed before QObject's own destructor would disconnect,
    // and follow() reads them.
    for (const QMetaObject::Connection& watch : m_watches)
        disconnect(watch);
}

void PlacementFollower::setLeader(QQuickItem* leader)
{
    if (leader == m_leader)
        return;
    m_leader = leader;
    rewatch();
    emit leaderChanged();
}

void PlacementFollower::setFollower(QQuickItem* follower)
{
    if (follower == m_follower)
        return;
    m_follower = follower;
    rewatch();
    emit followerChanged();
}

void PlacementFollower::rewatch()
{
    for (const QMetaObject::Connection& watch : m_watches)
        disconnect(watch);
    m_watches.clear();
    // A null item is skipped; follow() then does nothing until both are set.
    for (QQuickItem* item : {m_leader.data(), m_follower.data()}) {
        if (!item)
            continue;
        // The follower is watched too, so a move made by something else is undone.
        for (auto signal : {&QQuickItem::xChanged, &QQuickItem::yChanged, &QQuickItem::widthChanged,
                            &QQuickItem::heightChanged, &QQuickItem::rotationChanged})
            m_watches.push_back(connect(item, signal, this, &PlacementFollower::follow));
    }
    follow();
}

void PlacementFollower::follow()
{
    if (!m_leader || !m_follower)
        return;
    // Each setter is a no-op for an equal value, so the change signals this sends settle at once.
    m_follower->setRotation(m_leader->rotation());
    m_follower->setPosition(m_leader->position());
    m_follower->setSize(m_leader->size());
}
