#pragma once

#include <QString>

class ManagementSimulator;

// Pages for the player's web views, served by a simulator: what the pages did comes back as requests
// the simulator records (a consent button clicked, a camera refused, the page script seen at work), so
// tests assert on the server side, as for every other request.
class WebTestPages {
public:
    static inline const QString kPagePath = QStringLiteral("/web/page.html");
    // A page whose button "Accept" appears a moment after the load; a click asks for kConsentAcceptedPath.
    static inline const QString kConsentPath = QStringLiteral("/web/consent.html");
    static inline const QString kConsentAcceptedPath = QStringLiteral("/web/consent-accepted");
    // A page that asks for the camera; the outcome arrives at kCameraResultPath?state=granted|denied.
    static inline const QString kCameraPath = QStringLiteral("/web/camera.html");
    static inline const QString kCameraResultPath = QStringLiteral("/web/camera-result");
    // A page with a picture that answers 404 and a script from a port where nothing listens.
    static inline const QString kBrokenPartsPath = QStringLiteral("/web/broken-parts.html");
    static inline const QString kMissingPicturePath = QStringLiteral("/web/missing.png");
    // Embedded players below "/embed/"; each reports at kEmbedReportPath?chrome=hidden|shown whether
    // its control bar was hidden by the page script.
    static inline const QString kEmbedReportPath = QStringLiteral("/embed-report");

    // Serves every page above; `closedPortUrl` is where the broken page's script is fetched from.
    static void install(ManagementSimulator& simulator, const QString& closedPortUrl);
    // An embedded player page for the video `id` at "/embed/" + id, looking like the real one (a
    // player box, its control bars and a large play button around a video area).
    static void addEmbed(ManagementSimulator& simulator, const QString& id);

    [[nodiscard]] static QString embedPath(const QString& id) { return QStringLiteral("/embed/") + id; }
};
