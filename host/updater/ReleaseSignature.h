#pragma once

#include <QString>

// Whether a package file carries the company's release signature: the only trust anchor that a
// compromised or impersonated server cannot forge (the checksum comes from that same server). The real
// one asks debsig-verify; tests use a fake.
class ReleaseSignature {
public:
    enum class Verdict {
        Trusted,      // signed by the release key this build trusts
        NoTrustedKey, // this build trusts no key, or its policy or keyring is gone
        Missing,      // no origin signature at all
        Untrusted,    // signed, by another key
        Invalid,      // a signature that does not match the file, or a file that cannot be checked
    };
    struct Result {
        Verdict verdict = Verdict::Invalid;
        // The trusted key's fingerprint, or what is wrong.
        QString detail;
    };

    virtual ~ReleaseSignature() = default;

    // Whether a key is set up to check against, before anything is read.
    [[nodiscard]] virtual Result readiness() = 0;
    [[nodiscard]] virtual Result check(const QString& path) = 0;
};
