#pragma once

#include "ReleaseSignature.h"

// The origin signature embedded in the package (`debsigs --sign=origin`, the "_gpgorigin" member),
// checked by debsig-verify against the policy and keyring that the package installs for the release
// key named at build time. debsig-verify picks the policy folder by the signer's fingerprint, so any
// other vendor's policy on the machine would do as well: it is pointed at a folder of the helper's own
// that holds only the release key's.
class DebsigReleaseSignature : public ReleaseSignature {
public:
    struct Locations {
        QString policies = QStringLiteral("/etc/debsig/policies");
        QString keyrings = QStringLiteral("/usr/share/debsig/keyrings");
        QString program = QStringLiteral("/usr/bin/debsig-verify");
    };

    // `fingerprint`: the release key's, empty when the build trusts none. `workFolder`: the helper's
    // own (root's only), where the folder of trusted policies is laid out.
    DebsigReleaseSignature(QString fingerprint, QString workFolder);
    DebsigReleaseSignature(QString fingerprint, QString workFolder, Locations locations);

    Result readiness() override;
    Result check(const QString& path) override;

private:
    QString m_fingerprint;
    QString m_workFolder;
    Locations m_locations;
};
