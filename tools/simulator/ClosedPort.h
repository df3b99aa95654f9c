#pragma once

#include <QtGlobal>

// A port on 127.0.0.1 that nothing listens on (it was free a moment ago): connections are refused.
[[nodiscard]] quint16 closedLoopbackPort();
