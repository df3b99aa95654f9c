/*
 * Builds a release from a Debian package and makes the simulator offer it. The constructor does
 * all the scripting at once: a download route, the check-update body and, for a silent release,
 * the install command. From then on it only listens: progress reports arrive through the
 * simulator's request signal, and the first one that ends this operation withdraws the offer. The
 * simulator is held by reference, so it has to outlive the offer.
 */
#include "ReleaseOffer.h"

#include "ManagementSimulator.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using Json = nlohmann::ordered_json;

// Fills `error` whenever it returns nothing and leaves it alone on success. Version "1.0.0-5"
// gives name "1.0.0", version code and release id 5, and operation id 1005. The checksum stays
// empty here, which makes the constructor compute it.
std::optional<ReleaseOffer::Release> ReleaseOffer::fromPackage(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read ") + path;
        return std::nullopt;
    }
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), QStringLiteral("--"),
                                            QFileInfo(path).absoluteFilePath(), QStringLiteral("Version")});
    if (!dpkg.waitForFinished(15000) || dpkg.exitCode() != 0) {
        error = QStringLiteral("not a Debian package: ") + path;
        return std::nullopt;
    }
    const QString version = QString::fromUtf8(dpkg.readAllStandardOutput().trimmed());
    // The last dash counts, so "1.0.0-rc1-5" has build 5. Without a dash `ok` stays false and the
    // version is refused below.
    const qsizetype dash = version.lastIndexOf(u'-');
    bool ok = false;
    const qint64 build = dash < 0 ? 0 : version.mid(dash + 1).toLongLong(&ok);
    if (!ok || build < 1) {
        error = QStringLiteral("no build number in version ") + version;
        return std::nullopt;
    }
    Release release;
    release.bytes = file.readAll();
    release.fileName = QFileInfo(path).fileName();
    release.versionName = version.left(dash);
    release.versionCode = build;
    release.releaseId = build;
    release.operationId = 1000 + build;
    return release;
}

ReleaseOffer::ReleaseOffer(ManagementSimulator& simulator, Release release, QObject* parent)
    : QObject(parent)
    , m_simulator(simulator)
    , m_release(std::move(release))
{
    // Has to come before the check answer and command() are built, since both embed the checksum.
    // A checksum given by the caller is kept without comparing it to the bytes.
    if (m_release.sha256.isEmpty())
        m_release.sha256 = QString::fromLatin1(
            QCryptographicHash::hash(m_release.bytes, QCryptographicHash::Sha256).toHex());
    // The handler captures copies rather than `this`, so it does not depend on the offer's
    // lifetime.
    const QByteArray bytes = m_release.bytes;
    const int rate = m_release.bytesPerSecond;
    simulator.setRouteHandler(
        "GET", downloadPath(), [&simulator, bytes, rate](const RecordedRequest& request) {
            SimulatedResponse response = simulator.serveBytes(
                request, bytes, QByteArrayLiteral("application/vnd.debian.binary-package"));
            // A rate of 50000 gives 5000 bytes every 100 ms. The minimum of 1 matters for rates
            // below 10, because a chunk size of 0 would turn pacing off.
            if (rate > 0) {
                // Ten pieces a second.
                response.trickleChunkBytes = std::max(1, rate / 10);
                response.trickleIntervalMs = 100;
            }
            return response;
        });
    Json latest = {{"release_id", m_release.releaseId},
                   {"version_name", m_release.versionName.toStdString()},
                   {"version_code", m_release.versionCode},
                   {"download_url", downloadPath().toStdString()},
                   {"release_notes", "Built from the tree by the simulator."},
                   {"sha256", m_release.sha256.toStdString()},
                   {"file_size_bytes", qint64(m_release.bytes.size())},
                   {"supports_range_resume", true}};
    simulator.setCheckUpdateResponse({{"success", true},
                                      {"has_update", true},
                                      {"should_force_update", m_release.force},
                                      {"latest_release", latest}});
    if (m_release.silent)
        simulator.setOtaUpdate(command());
    connect(&simulator, &ManagementSimulator::requestReceived, this, &ReleaseOffer::onRequest);
}

Json ReleaseOffer::command() const
{
    return {{"action", "install"},
            {"operation_id", m_release.operationId},
            {"release_id", m_release.releaseId},
            {"silent_install", true},
            {"package_name", "com.velquor.player"},
            {"version_name", m_release.versionName.toStdString()},
            {"version_code", m_release.versionCode},
            {"download_url", downloadPath().toStdString()},
            {"sha256", m_release.sha256.toStdString()},
            {"checksum_algorithm", "sha256"},
            {"file_size_bytes", qint64(m_release.bytes.size())},
            {"supports_range_resume", true},
            {"is_force", m_release.force},
            {"max_retries", 3}};
}

void ReleaseOffer::onRequest(const RecordedRequest& request)
{
    if (request.path != ManagementSimulator::kOtaProgressPath)
        return;
    const Json body = request.jsonBody();
    // Emitted before the withdrawal below, so a directly connected slot still sees isWithdrawn()
    // as false for the final report.
    emit reportReceived(body);
    // value() throws on anything but an object, hence the check; a missing key gives an empty
    // stage or operation 0.
    const std::string stage = body.is_object() ? body.value("stage", std::string()) : std::string();
    const qint64 operation = body.is_object() ? body.value("operation_id", qint64(0)) : 0;
    // A server stops sending the command once the display has reported how it ended.
    if (!m_withdrawn && operation == m_release.operationId && (stage == "completed" || stage == "failed")) {
        // Set once, so later reports are still emitted but change nothing. The download route
        // stays in place.
        m_withdrawn = true;
        m_simulator.setOtaUpdate(std::nullopt);
        m_simulator.setCheckUpdateResponse({{"success", true}, {"has_update", false}});
    }
}
