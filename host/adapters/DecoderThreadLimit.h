#pragma once

#include <QString>

// How many threads each software video decoder of GStreamer's may use. libav's decoders take one per
// core unless told otherwise, and every thread holds pictures of its own (3 MB each at 1080p): on a
// machine with many cores that is most of a playing video's memory and buys nothing, since a 1080p30
// picture decodes in a few milliseconds. Two threads keep a slower processor in time (a picture may
// take twice as long to decode as on this one) for a fifth less memory than four; the CPU used is the
// same (docs/rendering.md). The limit goes on every video decoder as a pipeline makes it.
// VELQUOR_DECODER_THREADS=N overrides it (0: the decoder's own choice). Log tag "[Video]".
class DecoderThreadLimit {
public:
    static constexpr int kDefaultMaxThreads = 2;

    struct Decision {
        int maxThreads = kDefaultMaxThreads; // 0: left to the decoders
        QString reason;
    };

    // The rule: `override` is the environment's value (empty for none; anything but a whole number from
    // 0 to 64 is ignored and said so).
    [[nodiscard]] static Decision decide(const QString& override);

    // Sets GStreamer up when it is not yet and puts `maxThreads` on every video decoder made from now on
    // in this process (0 leaves them alone). False when GStreamer could not be set up.
    static bool install(int maxThreads);

    // Decides from the environment, installs and logs.
    static Decision apply();
};
