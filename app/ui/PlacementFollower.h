#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <vector>

// Keeps one item on another's place, size and turn, also when something else moves it: the window's
// overlay (where dialogs live) follows the turned scene, although Qt puts the overlay back over the
// window whenever the window changes. Their parents must lie on each other, as the window's root and
// its content item do.
class PlacementFollower : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* leader READ leader WRITE setLeader NOTIFY leaderChanged)
    Q_PROPERTY(QQuickItem* follower READ follower WRITE setFollower NOTIFY followerChanged)
public:
    using QObject::QObject;
    ~PlacementFollower() override;

    [[nodiscard]] QQuickItem* leader() const { return m_leader; }
    void setLeader(QQuickItem* leader);
    [[nodiscard]] QQuickItem* follower() const { return m_follower; }
    void setFollower(QQuickItem* follower);

signals:
    void leaderChanged();
    void followerChanged();

private:
    void rewatch();
    void follow();

    QPointer<QQuickItem> m_leader;
    QPointer<QQuickItem> m_follower;
    std::vector<QMetaObject::Connection> m_watches;
};
