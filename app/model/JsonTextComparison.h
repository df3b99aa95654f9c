#pragma once

#include <nlohmann/json.hpp>

// Whether two values would be written as the same JSON text (dump() without indent), found without
// writing either: member order counts, 1 and 1.0 differ, an integer and an unsigned of one value are the
// same, as are a null and a number that is not finite (both written "null"). Exact for strings of valid
// UTF-8, which is all that JSON text reads into; strings are compared byte for byte, so two different
// invalid ones that a replacing dump would write alike compare as different.
[[nodiscard]] bool sameJsonText(const nlohmann::ordered_json& a, const nlohmann::ordered_json& b);
