#pragma once

#include "adapters/VideoDecoderRegistry.h"

#include <QList>
#include <QString>
#include <utility>

// Which decoder plays the videos: a hardware one where the display computer has it (VA-API on Intel
// and AMD graphics, V4L2 on boards with a video decoding unit, NVDEC), so the processor is left the
// rest; the software decoder otherwise (libav, as on a machine without one). Hardware decoders are
// registered by their plugins only where a device answered, and GStreamer's decoding bin takes the
// highest rank that opens: those present are put above the software ones, in the order of the table
// below. VELQUOR_VIDEO_DECODER=software keeps them out, =hardware or =auto is the default. The decoder a
// video opens with is logged when it changes. Log tag "[Video]".
class VideoDecoderChoice {
public:
    // GStreamer's ranks.
    static constexpr int kPrimary = 256;
    static constexpr int kNone = 0;

    struct Decision {
        // Rank changes to make, by decoder name.
        QList<std::pair<QString, int>> ranks;
        // The hardware decoders put first, in order; empty when the software ones decode.
        QStringList hardware;
        QString reason;
    };

    // The rule: `override` is the environment's value (empty for none; an unknown value is ignored and
    // said so).
    [[nodiscard]] static Decision decide(const QList<VideoDecoderRegistry::Decoder>& decoders,
                                         const QString& override);
    // "hardware, VA-API", "hardware, V4L2", ... or "software", for the log.
    [[nodiscard]] static QString describe(const VideoDecoderRegistry::Decoder& decoder);

    // Decides from `registry` and the environment, sets the ranks and logs the choice.
    static Decision apply(VideoDecoderRegistry& registry);
    // Logs, from now on, the decoder each video opens with whenever it differs from the one before.
    // False when GStreamer could not be set up.
    static bool logDecodersInUse();
};
