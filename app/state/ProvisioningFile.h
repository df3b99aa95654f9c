#pragma once

#include "state/Provisioning.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// A provisioning file: one JSON object of text members, every one optional,
//
//     { "server_base_url": "https://signage.example.com", "pairing_code": "SC-BDXV", "settings_pin": "1234" }
//
// It is only ever read. A file that is not such an object, or holds a value the rules refuse, is taken
// as a whole or not at all: half a provisioning would pair a display with the wrong server.
class ProvisioningFile {
public:
    static inline const QString kFileName = QStringLiteral("provisioning.json");
    static constexpr qint64 kMaxBytes = 64 * 1024;

    enum class Status { Absent, Read, Malformed };

    struct Result {
        Status status = Status::Absent;
        Provisioning settings;
        // Why the file was refused; never a value from it, which may be a secret.
        QString problem;
        // Members it does not know (a misspelt key reads as "not given").
        QStringList unknownKeys;
    };

    [[nodiscard]] static Result read(const QString& path);
    [[nodiscard]] static Result parse(const QByteArray& bytes);
};
