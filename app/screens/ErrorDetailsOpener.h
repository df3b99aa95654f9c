#pragma once

#include "server/RequestFailure.h"

#include <QString>
#include <functional>
#include <optional>

class Screen;

// How an operator screen opens the error details dialog over itself: title, message, the technical
// details (a request failure, or else a text) and the retry action, if any.
using ErrorDetailsOpener = std::function<void(Screen& over, const QString& title, const QString& message,
                                              const std::optional<RequestFailure>& failure,
                                              const QString& detailsText, std::function<void()> retry)>;
