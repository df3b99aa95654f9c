#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class ManagementSimulator;
struct RecordedRequest;

// A release of the player that the simulator offers, as a signage company's server would: the check
// answers that it is there, and (silently) every heartbeat answer carries the "ota_update" command until
// the display reports the operation "completed" or "failed". The package is served below "/files/"
// with ranges, optionally slowly.
class ReleaseOffer : public QObject {
    Q_OBJECT
public:
    struct Release {
        QByteArray bytes;
        QString fileName;
        QString versionName;
        qint64 versionCode = 0;
        qint64 releaseId = 1;
        qint64 operationId = 1;
        QString sha256; // empty: computed from the bytes
        // Sent in heartbeat answers; without it only the check offers the release.
        bool silent = true;
        bool force = false;
        // 0: as fast as the network goes.
        int bytesPerSecond = 0;
    };

    // A Debian package file: version name and build number from its "Version" field ("1.0.0-5").
    [[nodiscard]] static std::optional<Release> fromPackage(const QString& path, QString& error);

    ReleaseOffer(ManagementSimulator& simulator, Release release, QObject* parent = nullptr);

    [[nodiscard]] QString downloadPath() const { return QStringLiteral("/files/") + m_release.fileName; }
    [[nodiscard]] nlohmann::ordered_json command() const;
    [[nodiscard]] bool isWithdrawn() const { return m_withdrawn; }

signals:
    // Every OTA progress report, as received.
    void reportReceived(const nlohmann::ordered_json& body);

private:
    void onRequest(const RecordedRequest& request);

    ManagementSimulator& m_simulator;
    Release m_release;
    bool m_withdrawn = false;
};
