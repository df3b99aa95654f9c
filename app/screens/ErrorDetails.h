#pragma once

#include "server/RequestFailure.h"

#include <QString>
#include <optional>
#include <variant>

// What went wrong, for the technical part of the error details dialog: nothing, a request failure, or
// a text (a stack trace, or what a screen chooses to pass).
class ErrorDetails {
public:
    // Longer answers are cut in the details text; the full body stays in the failure.
    static constexpr int kMaxResponseDataChars = 4000;

    ErrorDetails() = default;
    ErrorDetails(RequestFailure failure) // NOLINT(google-explicit-constructor): a failure is details
        : m_value(std::move(failure))
    {
    }
    ErrorDetails(QString text) // NOLINT(google-explicit-constructor): so is a text
        : m_value(std::move(text))
    {
    }
    // The failure when there is one, else the text (an empty text counts as no details).
    [[nodiscard]] static ErrorDetails from(const std::optional<RequestFailure>& failure, const QString& text);

    [[nodiscard]] bool isEmpty() const;
    [[nodiscard]] const RequestFailure* failure() const { return std::get_if<RequestFailure>(&m_value); }

    // The technical details as shown and copied.
    [[nodiscard]] QString technicalText() const;

private:
    std::variant<std::monostate, RequestFailure, QString> m_value;
};
