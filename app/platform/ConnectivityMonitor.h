#pragma once

#include <QObject>
#include <QString>

// Which kind of network link the display has, watched for changes.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    enum class LinkType { None, Ethernet, Wifi, Mobile, Other };
    Q_ENUM(LinkType)

    using QObject::QObject;

    [[nodiscard]] virtual LinkType linkType() const = 0;

signals:
    void linkTypeChanged(ConnectivityMonitor::LinkType type);
};
