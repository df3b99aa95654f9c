#pragma once

#include <QString>

#include <exception>
#include <stdexcept>

// An error that reached one of the global handlers, in a form the classification can read.
struct CaughtError {
    QString typeName;    // the error's class, e.g. "SocketError"; empty when unknown
    QString text;        // its message
    QString stackTrace;  // where it happened, when known

    [[nodiscard]] static CaughtError fromException(std::exception_ptr error);
};

// Errors of our network and image stack, thrown where an asynchronous failure cannot be handed back as a
// value. Their class names are what the transient test looks for.
class PlayerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    [[nodiscard]] virtual const char* typeName() const noexcept { return "PlayerError"; }
};

#define VELQUOR_DECLARE_ERROR(Name)                                                                        \
    class Name : public PlayerError {                                                                      \
    public:                                                                                                \
        using PlayerError::PlayerError;                                                                    \
        [[nodiscard]] const char* typeName() const noexcept override { return #Name; }                   \
    };

VELQUOR_DECLARE_ERROR(TimeoutError)
VELQUOR_DECLARE_ERROR(SocketError)
VELQUOR_DECLARE_ERROR(TlsError)
VELQUOR_DECLARE_ERROR(TlsHandshakeError)
VELQUOR_DECLARE_ERROR(HttpProtocolError)
VELQUOR_DECLARE_ERROR(ImageCodecError)
VELQUOR_DECLARE_ERROR(NetworkImageLoadError)
VELQUOR_DECLARE_ERROR(RequestFailureError)

#undef VELQUOR_DECLARE_ERROR
