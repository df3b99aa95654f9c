#pragma once

#include <QByteArray>
#include <QString>

// Whether the machine has anywhere to play sound: an ALSA card, or a PulseAudio or PipeWire server.
// Without one, GStreamer's automatic audio sink tries every backend again for every video and the
// siren (ALSA and OpenAL print a dozen lines each time, Qt adds "cannot play" and "Failed to connect"),
// and nothing is heard anyway. The player then says so in one line and sends sound to GStreamer's silent
// audio sink, which keeps the pictures on time. Must run before GStreamer is set up (the decoder limit
// sets it up). Log tag "[Audio]".
class SoundOutputCheck {
public:
    struct Facts {
        bool alsaCard = false;
        bool soundServer = false;
    };

    // `cardsFile`: /proc/asound/cards; `runtimeDir`: XDG_RUNTIME_DIR (or /run/user/UID); `pulseServer`:
    // PULSE_SERVER.
    [[nodiscard]] static Facts look(const QString& cardsFile, const QString& runtimeDir,
                                    const QString& pulseServer);
    [[nodiscard]] static bool hasOutput(const Facts& facts) { return facts.alsaCard || facts.soundServer; }
    // The ranks that make GStreamer's automatic audio sink choose the silent one.
    [[nodiscard]] static QByteArray silentSinkRanks();

    // Looks at this machine; without an output (and unless GST_PLUGIN_FEATURE_RANK is the operator's),
    // makes sound silent and logs it. True when there is an output.
    static bool apply();
};
