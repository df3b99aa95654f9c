#pragma once

#include <QStringView>

// True when an error text says that a pooled HTTP connection went out of step with its requests, so the
// pool must be dropped before the next request.
[[nodiscard]] bool isPoolPoisoningText(QStringView text);
