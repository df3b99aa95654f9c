/*
 * Decides whether a package file is signed by the one release key, by running debsig-verify and
 * turning its exit status into a verdict. readiness looks for a well-formed fingerprint and for a
 * policy and a keyring filed under it, and check goes no further without them. check then lays out
 * a policies folder that holds a single link, to the release key's policy, and points the tool at
 * it. Each call rebuilds that folder, so two checks with the same work folder must not overlap.
 */
#include "DebsigReleaseSignature.h"

#include "DebianPackageSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// debsig-verify's exit statuses.
constexpr int kNoSignature = 10;
constexpr int kUnknownOrigin = 11;
constexpr int kNoPolicy = 12;
constexpr int kRejected = 13;
// It hashes the whole package through gpg: seconds even for a large one on a slow box.
constexpr int kVerifyTimeoutMs = 5 * 60 * 1000;

// The fingerprint is also used as a folder name, so the pattern keeps slashes and dots out of the
// paths built from it. Lower-case digits are refused.
bool isFingerprint(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^([0-9A-F]{40}|[0-9A-F]{64})$)"));
    return pattern.match(text).hasMatch();
}

bool holdsFile(const QString& folder, const QStringList& patterns)
{
    return !QDir(folder).entryList(patterns, QDir::Files | QDir::Readable).isEmpty();
}

QString lastLine(const QByteArray& output)
{
    // Splitting empty output still gives one empty element, so constLast is valid even when the
    // tool said nothing.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    return QString::fromLocal8Bit(lines.constLast().trimmed());
}

} // namespace

DebsigReleaseSignature::DebsigReleaseSignature(QString fingerprint, QString workFolder)
    : DebsigReleaseSignature(std::move(fingerprint), std::move(workFolder), Locations{})
{
}

DebsigReleaseSignature::DebsigReleaseSignature(QString fingerprint, QString workFolder, Locations locations)
    : m_fingerprint(std::move(fingerprint))
    , m_workFolder(std::move(workFolder))
    , m_locations(std::move(locations))
{
}

ReleaseSignature::Result DebsigReleaseSignature::readiness()
{
    if (m_fingerprint.isEmpty())
        return {
            Verdict::NoTrustedKey,
            QStringLiteral("this build trusts no release key (built without VELQUOR_UPDATE_SIGNING_KEY)")};
    if (!isFingerprint(m_fingerprint))
        return {Verdict::NoTrustedKey, QStringLiteral("the release key's fingerprint is malformed")};
    const QString policy = m_locations.policies + u'/' + m_fingerprint;
    if (!holdsFile(policy, {QStringLiteral("*.pol")}))
        return {Verdict::NoTrustedKey, QStringLiteral("no policy for the release key in ") + policy};
    const QString keyring = m_locations.keyrings + u'/' + m_fingerprint;
    if (!holdsFile(keyring, {QStringLiteral("*.pgp"), QStringLiteral("*.gpg")}))
        return {Verdict::NoTrustedKey, QStringLiteral("no keyring for the release key in ") + keyring};
    // Trusted means here only that the key's policy and keyring are in place; no package has been
    // looked at yet.
    return {Verdict::Trusted, m_fingerprint};
}

ReleaseSignature::Result DebsigReleaseSignature::check(const QString& path)
{
    if (const Result ready = readiness(); ready.verdict != Verdict::Trusted)
        return ready;
    // debsig-verify takes no "--": the path must not read as an option.
    if (!path.startsWith(u'/'))
        return {Verdict::Invalid, QStringLiteral("not a spool path")};

    // Only the release key's policy is in sight: a package signed by a key that some other policy
    // of this machine trusts finds no policy folder here.
    const QString view = m_workFolder + QStringLiteral("/debsig-policies");
    QDir().mkpath(view);
    // QDir::System is needed to list a link whose target is gone, which would otherwise stay and
    // block the new link.
    for (const QFileInfo& entry :
         QDir(view).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        // Removes a link itself, not the folder it leads to. A real folder cannot be removed this
        // way and ends the check.
        if (!QFile::remove(entry.absoluteFilePath()))
            return {Verdict::Invalid, QStringLiteral("cannot clear ") + entry.absoluteFilePath()};
    }
    // QFile::link does not replace an existing name, hence the clearing above.
    if (!QFile::link(m_locations.policies + u'/' + m_fingerprint, view + u'/' + m_fingerprint))
        return {Verdict::Invalid, QStringLiteral("cannot lay out the trusted policy in ") + view};

    const DebianPackageSystem::Result result =
        DebianPackageSystem::run(m_locations.program,
                                 {QStringLiteral("--policies-dir"), view, QStringLiteral("--keyrings-dir"),
                                  m_locations.keyrings, path},
                                 kVerifyTimeoutMs);
    const QString said = lastLine(result.output);
    switch (result.exitCode) {
    case 0:
        return {Verdict::Trusted, m_fingerprint};
    case kNoSignature:
        return {Verdict::Missing, QStringLiteral("the package carries no origin signature")};
    case kUnknownOrigin:
    case kNoPolicy:
        return {
            Verdict::Untrusted,
            QStringLiteral("the package is not signed by the release key %1: %2").arg(m_fingerprint, said)};
    case kRejected:
        return {Verdict::Invalid, QStringLiteral("the package's signature does not verify: ") + said};
    // run gives -1 when the tool did not start, ran out of time or crashed; only in the first case
    // is there no output to quote for certain.
    case -1:
        return {Verdict::Invalid, QStringLiteral("debsig-verify could not be run") +
                                      (said.isEmpty() ? QString() : QStringLiteral(": ") + said)};
    // Any status not listed counts as Invalid, so exit status 0 is the only way to Trusted.
    default:
        return {Verdict::Invalid, QStringLiteral("the signature cannot be checked: ") + said};
    }
}
