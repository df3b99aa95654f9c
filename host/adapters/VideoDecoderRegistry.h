#pragma once

#include <QList>
#include <QString>
#include <cstring>

// The video decoders the media framework can choose from, and the rank that orders its choice (the
// highest usable one decodes): GStreamer's registry in the player, a list of its own in tests.
class VideoDecoderRegistry {
public:
    struct Decoder {
        QString name;
        // The factory's class, e.g. "Codec/Decoder/Video/Hardware".
        QString klass;
        int rank = 0;
    };

    virtual ~VideoDecoderRegistry() = default;

    // Whether an element factory's class ("Codec/Decoder/Video", "Codec/Decoder/Video/Hardware", ...)
    // names a video decoder.
    [[nodiscard]] static bool isVideoDecoderClass(const char* klass)
    {
        return klass && std::strstr(klass, "Decoder") && std::strstr(klass, "Video");
    }

    [[nodiscard]] virtual QList<Decoder> videoDecoders() const = 0;
    // For this process only.
    virtual void setRank(const QString& name, int rank) = 0;
};
