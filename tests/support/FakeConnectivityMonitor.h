/*
 * Holds a link type that tests set by hand, storing a change before signalling it and staying
 * silent when the type is the same.
 */
#pragma once

#include "platform/ConnectivityMonitor.h"

class FakeConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    using ConnectivityMonitor::ConnectivityMonitor;

    [[nodiscard]] LinkType linkType() const override { return m_type; }
    void setLinkType(LinkType type)
    {
        if (type == m_type)
            return;
        m_type = type;
        emit linkTypeChanged(type);
    }

private:
    LinkType m_type = LinkType::Ethernet;
};
