#pragma once

struct CaughtError;

// Which errors an unattended display may shrug off: a flaky network or a broken media file is logged and
// suppressed; anything else reaches the operator.
[[nodiscard]] bool isTransientError(const CaughtError& error);
