#pragma once

#include <QUrl>

// The port a URL reaches: the written one, else its scheme's default (80 for http, 443 for https), -1
// for other schemes without a port.
[[nodiscard]] int effectivePort(const QUrl& url);

// Whether two addresses belong to one origin: the same scheme, host and effective port. A secret meant
// for one server (the device token) may go to the other only when this holds.
[[nodiscard]] bool isSameOrigin(const QUrl& a, const QUrl& b);
