/*
 * Merges two sets of provisioning values, checks the text of each value and describes a set in
 * words. An empty field means "not given" throughout. The checks return empty both for blank and
 * for refused text, and only a refusal writes `problem`, so the caller must pass it in empty to
 * tell them apart.
 */
#include "state/Provisioning.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

Provisioning Provisioning::overriddenBy(const Provisioning& other) const
{
    // An empty field in `other` keeps this object's value, so an override can replace a value but
    // not erase it.
    Provisioning merged = *this;
    if (!other.serverBaseUrl.isEmpty())
        merged.serverBaseUrl = other.serverBaseUrl;
    if (!other.pairingCode.isEmpty())
        merged.pairingCode = other.pairingCode;
    if (!other.settingsPin.isEmpty())
        merged.settingsPin = other.settingsPin;
    return merged;
}

QString Provisioning::checkedServerBaseUrl(const QString& text, QString& problem)
{
    QString address = text.trimmed();
    while (address.endsWith(u'/'))
        address.chop(1);
    if (address.isEmpty())
        return {};
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http" && url.scheme() != u"https") || url.host().isEmpty()) {
        problem = QStringLiteral("the server address is not an http:// or https:// address with a host");
        return {};
    }
    return address;
}

QString Provisioning::checkedPairingCode(const QString& text, QString& problem)
{
    const QString code = text.trimmed().toUpper();
    if (code.isEmpty())
        return {};
    // Matched after trimming and upper-casing, so " ab-12 " is accepted as "AB-12".
    static const QRegularExpression allowed(QStringLiteral("^[A-Z0-9-]{1,10}$"));
    if (!allowed.match(code).hasMatch()) {
        problem = QStringLiteral("the pairing code may hold only letters, digits and \"-\", at most 10");
        return {};
    }
    return code;
}

QString Provisioning::checkedSettingsPin(const QString& text, QString& problem)
{
    const QString pin = text.trimmed();
    if (pin.isEmpty())
        return {};
    static const QRegularExpression digits(QStringLiteral("^[0-9]{4}$"));
    if (!digits.match(pin).hasMatch()) {
        problem = QStringLiteral("the settings PIN must be exactly 4 digits");
        return {};
    }
    return pin;
}

QString Provisioning::summary() const
{
    QStringList given;
    if (!serverBaseUrl.isEmpty())
        given << QStringLiteral("server ") + serverBaseUrl;
    // The code and the PIN are mentioned without their values, unlike the address.
    if (!pairingCode.isEmpty())
        given << QStringLiteral("a pairing code");
    if (!settingsPin.isEmpty())
        given << QStringLiteral("a settings PIN");
    return given.isEmpty() ? QStringLiteral("nothing") : given.join(QStringLiteral(", "));
}
