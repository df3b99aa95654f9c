#pragma once

#include "adapters/VideoDecoderRegistry.h"

// GStreamer's own registry: every element factory whose class names a video decoder. Sets GStreamer
// up when it is not yet.
class GstVideoDecoderRegistry : public VideoDecoderRegistry {
public:
    [[nodiscard]] QList<Decoder> videoDecoders() const override;
    void setRank(const QString& name, int rank) override;
};
