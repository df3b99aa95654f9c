#include "DebianVersionOrder.h"

#include <QRegularExpression>

bool DebianVersionOrder::isVersion(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[0-9][A-Za-z0-9.+~:-]*$)"));
    return pattern.match(text).hasMatch();
}

std::optional<int> DebianVersionOrder::compare(const QString& a, const QString& b, const Dpkg& dpkg)
{
    if (!isVersion(a) || !isVersion(b))
        return std::nullopt;
    const auto holds = [&](const char* relation) {
        return dpkg({QStringLiteral("--compare-versions"), a, QString::fromLatin1(relation), b});
    };
    if (holds("eq"))
        return 0;
    return holds("gt") ? 1 : -1;
}
