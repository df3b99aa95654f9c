#pragma once

#include "server/UpdateInstallStep.h"

#include <QList>

// An install step that installs nothing: it says whether it could, how it admits commands, and records
// what it was asked to start.
class FakeUpdateInstallStep : public UpdateInstallStep {
public:
    [[nodiscard]] std::optional<QString> unavailableReason() const override { return unavailable; }
    [[nodiscard]] Admission admit(const UpdateInstallRequest&) const override { return admission; }
    void start(const UpdateInstallRequest& request, ApiService&) override { started.append(request); }
    void settlePending(qint64 operationId, qint64 releaseId, qint64 targetCode, ApiService&) override
    {
        settled.append({operationId, releaseId, targetCode});
    }

    std::optional<QString> unavailable;
    Admission admission = Admission::Start;
    QList<UpdateInstallRequest> started;
    QList<QList<qint64>> settled;
};
