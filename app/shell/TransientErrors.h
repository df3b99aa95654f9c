#pragma once

#include <QStringView>

struct CaughtError;

// Which errors an unattended display may shrug off: a flaky network or a broken media file is logged and
// suppressed; anything else reaches the operator.
[[nodiscard]] bool isTransientError(const CaughtError& error);

// True when an error text says that a pooled HTTP connection went out of step with its requests, so the
// pool must be dropped before the next request.
[[nodiscard]] bool isPoolPoisoningText(QStringView text);
