/*
 * Reads loosely typed JSON members; numbers and texts share one path through `textForm`, while
 * booleans are tested by their JSON type.
 */
#include "server/UpdateValues.h"

#include "model/ValueCoercion.h"

using Json = nlohmann::ordered_json;

namespace UpdateValues {

std::optional<qint64> integer(const Json* value)
{
    const std::optional<QString> form = textForm(value);
    return form ? parseIntegerText(*form) : std::nullopt;
}

std::optional<QString> text(const Json* value)
{
    return textForm(value);
}

bool isTrue(const Json* value)
{
    return value && value->is_boolean() && value->get<bool>();
}

bool flag(const Json* value, bool fallback)
{
    if (!value || value->is_null())
        return fallback;
    // Booleans are answered here, so `isTruthy` decides only for numbers, texts, arrays and
    // objects.
    if (value->is_boolean())
        return value->get<bool>();
    return isTruthy(value);
}

} // namespace UpdateValues
