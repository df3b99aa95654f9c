#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

class ManagementSimulator;

// The demo screen the simulator serves: a playlist of generated pictures, a short video (when the media
// directory holds one, see scripts/make-sample-media.sh) and an announcement, with clock and ticker.
// Drawing the pictures needs a QGuiApplication (fonts).
class SampleContent {
public:
    static inline const QString kVideoFileName = QStringLiteral("sample-video.mp4");

    // A picture with shapes and a caption, encoded as "PNG" or "JPEG".
    [[nodiscard]] static QByteArray generatedImage(int index, const QSize& size, const char* format);

    // The screen configuration for media at the given server paths; an empty videoPath leaves the video out.
    [[nodiscard]] static nlohmann::ordered_json
    screenConfiguration(int revision, const QStringList& imagePaths, const QString& videoPath);

    // Registers the pictures in memory, looks for the video in `mediaDirectory`, and sets the configuration.
    // Returns the media paths it serves.
    static QStringList install(ManagementSimulator& simulator, const QString& mediaDirectory,
                               int revision = 1);
};
