#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// How the update messages of the server spell their values: numbers arrive as JSON numbers or as texts
// and are read through their text form; flags that default to true stay true unless clearly false.
namespace UpdateValues {

// The member read through its text form as a decimal integer; nothing when absent or not a number.
[[nodiscard]] std::optional<qint64> integer(const nlohmann::ordered_json* value);
[[nodiscard]] std::optional<QString> text(const nlohmann::ordered_json* value);
// True only for JSON true.
[[nodiscard]] bool isTrue(const nlohmann::ordered_json* value);
// Absent or null gives `fallback`; a JSON boolean itself; anything else by the truthy rules.
[[nodiscard]] bool flag(const nlohmann::ordered_json* value, bool fallback);

} // namespace UpdateValues
