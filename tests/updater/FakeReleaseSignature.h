#pragma once

#include "ReleaseSignature.h"

#include <QHash>
#include <QStringList>

// The release signature as the helper's tests see it: a verdict per path (a file nobody described is
// unsigned), and a build that trusts a key or none.
class FakeReleaseSignature : public ReleaseSignature {
public:
    Result readiness() override
    {
        if (!keyTrusted)
            return {Verdict::NoTrustedKey, QStringLiteral("this build trusts no release key")};
        return {Verdict::Trusted, QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567")};
    }
    Result check(const QString& path) override
    {
        checked << path;
        if (const Result ready = readiness(); ready.verdict != Verdict::Trusted)
            return ready;
        const Verdict verdict = verdicts.value(path, Verdict::Missing);
        return {verdict, verdict == Verdict::Trusted ? readiness().detail : QStringLiteral("not signed so")};
    }

    bool keyTrusted = true;
    QHash<QString, Verdict> verdicts;
    QStringList checked;
};
