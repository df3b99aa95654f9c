/*
 * Turns the bytes of a JSON file into a Result: read() settles whether there is a regular file of
 * acceptable size, and parse() walks the members of its object. Each refusal goes through
 * malformed(), which builds a fresh Result, so settings accepted before the bad member are dropped
 * with it. Nothing is logged here; the caller gets the reason in `problem`.
 */
#include "state/ProvisioningFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace {

const QString kServerKey = QStringLiteral("server_base_url");
const QString kCodeKey = QStringLiteral("pairing_code");
const QString kPinKey = QStringLiteral("settings_pin");

ProvisioningFile::Result malformed(const QString& problem)
{
    ProvisioningFile::Result result;
    result.status = ProvisioningFile::Status::Malformed;
    result.problem = problem;
    return result;
}

// Where the parser stopped, as an editor shows it.
QString position(const QByteArray& bytes, int offset)
{
    const QByteArray before = bytes.left(offset);
    const qsizetype line = before.count('\n') + 1;
    const qsizetype column = offset - (before.lastIndexOf('\n') + 1) + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

} // namespace

ProvisioningFile::Result ProvisioningFile::read(const QString& path)
{
    const QFileInfo info(path);
    // A missing file is no refusal: it gives Absent, the default status.
    if (path.isEmpty() || !info.exists())
        return {};
    if (!info.isFile())
        return malformed(QStringLiteral("not a file"));
    if (info.size() > kMaxBytes)
        return malformed(QStringLiteral("larger than %1 bytes").arg(kMaxBytes));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return malformed(QStringLiteral("cannot be read: ") + file.errorString());
    return parse(file.read(kMaxBytes + 1));
}

ProvisioningFile::Result ProvisioningFile::parse(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return malformed(
            QStringLiteral("not JSON (%1 at %2)").arg(error.errorString(), position(bytes, error.offset)));
    if (!document.isObject())
        return malformed(QStringLiteral("not a JSON object"));

    Result result;
    result.status = Status::Read;
    const QJsonObject root = document.object();
    QString problem;
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QString& key = it.key();
        if (key != kServerKey && key != kCodeKey && key != kPinKey) {
            result.unknownKeys << key;
            continue;
        }
        // A null counts as not given, like a missing member.
        if (it.value().isNull())
            continue;
        // A PIN as a number would lose a leading zero; every value is text.
        if (!it.value().isString())
            return malformed(QStringLiteral("\"%1\" is not text (write it in double quotes)").arg(key));
        const QString text = it.value().toString();
        if (key == kServerKey)
            result.settings.serverBaseUrl = Provisioning::checkedServerBaseUrl(text, problem);
        else if (key == kCodeKey)
            result.settings.pairingCode = Provisioning::checkedPairingCode(text, problem);
        else
            result.settings.settingsPin = Provisioning::checkedSettingsPin(text, problem);
        // `problem` is shared by all rounds, so it has to stay empty for the loop to go on; the
        // first bad value ends it.
        if (!problem.isEmpty())
            return malformed(QStringLiteral("\"%1\": %2").arg(key, problem));
    }
    return result;
}
