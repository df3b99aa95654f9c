#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The order of two Debian versions as dpkg sees it, the one rule the player and its install helper
// share for "newer": `dpkg --compare-versions`, asked whether they are equal and then whether the
// first is greater. Each side runs dpkg its own way.
struct DebianVersionOrder {
    // Runs dpkg with these arguments; true when it exited 0.
    using Dpkg = std::function<bool(const QStringList& arguments)>;

    // A version as dpkg writes one: a digit first, then letters, digits and ". + ~ : -" (so never an
    // option either).
    [[nodiscard]] static bool isVersion(const QString& text);
    // -1, 0 or 1 as `a` comes before, with or after `b`; nothing for a text that is no version.
    [[nodiscard]] static std::optional<int> compare(const QString& a, const QString& b, const Dpkg& dpkg);
};
