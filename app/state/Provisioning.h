#pragma once

#include <QString>

// What a display may be given before its first start, so that nobody needs a keyboard at it: the
// server address and, optionally, the pairing code and the settings PIN. A display that is not paired
// takes them as if a technician had typed them; a paired one has no use for them.
struct Provisioning {
    // Empty: not given.
    QString serverBaseUrl;
    QString pairingCode;
    QString settingsPin;

    [[nodiscard]] bool isEmpty() const
    {
        return serverBaseUrl.isEmpty() && pairingCode.isEmpty() && settingsPin.isEmpty();
    }
    // These settings, with every one that `other` gives taken from it instead.
    [[nodiscard]] Provisioning overriddenBy(const Provisioning& other) const;

    // The rules every source is held to, each giving the value as it is used (empty when the text is
    // empty) or setting `problem` for a value nobody could have meant:
    // an http or https address with a host;
    [[nodiscard]] static QString checkedServerBaseUrl(const QString& text, QString& problem);
    // a code as the pairing screen's field takes it: letters, digits and "-", at most 10, in upper case;
    [[nodiscard]] static QString checkedPairingCode(const QString& text, QString& problem);
    // exactly four digits.
    [[nodiscard]] static QString checkedSettingsPin(const QString& text, QString& problem);

    // For the log: what was given, never the code or the PIN themselves.
    [[nodiscard]] QString summary() const;
};
