#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

class ManagementSimulator;

// The demo screen the simulator serves, one item of every kind: generated pictures, a short video (when
// the media directory holds one, see scripts/make-sample-media.sh), a web page it serves itself, a page
// given as HTML, a split screen of a picture, the video, a text and the page, and an announcement, with
// clock and ticker. Drawing the pictures needs a QGuiApplication (fonts).
class SampleContent {
public:
    static inline const QString kVideoFileName = QStringLiteral("sample-video.mp4");
    static inline const QString kWebPagePath = QStringLiteral("/media/sample-page.html");

    // A page with a heading on a gradient from `colour`.
    [[nodiscard]] static QByteArray webPage(const QString& heading, const QString& colour);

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
