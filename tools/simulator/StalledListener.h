#pragma once

#include <QUrl>
#include <vector>

// A port on 127.0.0.1 whose listening socket is never accepted from and whose accept queue is full, so
// a new connection never completes its handshake: the real condition behind a connect time-out.
class StalledListener {
public:
    StalledListener() = default;
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;

    // True once a fresh connection attempt to the port is seen hanging.
    [[nodiscard]] bool start();
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] QUrl baseUrl() const;

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    quint16 m_port = 0;
};
