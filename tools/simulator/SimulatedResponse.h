#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <nlohmann/json.hpp>

// One scripted answer of the simulator: what it sends, and how badly it behaves while sending it.
// Delays are real milliseconds on the simulator's side; -1 means "never".
struct SimulatedResponse {
    // Where the connection is cut. The abrupt ones reset the socket (RST); AfterBody closes it politely.
    enum class Close { Never, BeforeHeaders, AfterHeaders, MidBody, AfterBody };

    int status = 200;
    QByteArray reason;                            // empty: the usual phrase for the status
    QByteArray contentType = "application/json";  // empty: no Content-Type header at all
    QList<QPair<QByteArray, QByteArray>> headers; // extra headers, sent as given
    QByteArray body;
    qint64 contentLength = -1;       // -1: the real size; anything else is sent as is
    int delayBeforeHeadersMs = 0;    // -1: the answer never comes
    qint64 stallAfterBodyBytes = -1; // where the body pauses (or is cut, with MidBody)
    int delayMidBodyMs = 0;          // pause at that point; -1: the rest never comes
    int trickleChunkBytes = 0;       // slow body: this many bytes ...
    int trickleIntervalMs = 0;       // ... every this many milliseconds, held back while the client
                                     // leaves a megabyte unread, as a real server's writes are
    Close close = Close::Never;
    // A body without Content-Length, sent in chunks ("Transfer-Encoding: chunked").
    bool chunked = false;
    // After the body, filler bytes for ever, in trickle-sized pieces (64 KiB when unset) every trickle
    // interval: a stream or a runaway server. Sent chunked unless contentLength announces a length.
    bool endless = false;
    int repeat = -1; // how many requests it answers; -1: every one
    // Sent piece by piece on the test's word instead of by the clock: nothing goes out until
    // ManagementSimulator::releasePiece(); the first release sends the headers with the first piece of
    // the body (trickleChunkBytes, else all of it), each further release the next piece.
    bool held = false;

    [[nodiscard]] static SimulatedResponse json(int status, const nlohmann::ordered_json& body);
    [[nodiscard]] static SimulatedResponse raw(int status, QByteArray contentType, QByteArray body);
    // Accepts the request and never answers.
    [[nodiscard]] static SimulatedResponse silence();
    // Resets the connection without sending anything.
    [[nodiscard]] static SimulatedResponse reset();
    // A redirect to `location` (absolute or relative), with an empty body.
    [[nodiscard]] static SimulatedResponse redirect(int status, QByteArray location);
    // A body that never ends, of the given type.
    [[nodiscard]] static SimulatedResponse endlessBody(QByteArray contentType);
};
