/*
 * Reads single values out of server JSON under two sets of rules. Lenient readers convert what
 * they can and otherwise return the fallback; strict ones throw ModelTypeError on a wrong type.
 * Both find members through memberOf, which passes null pointers along, so lookups can be chained
 * without checks in between. Returned pointers refer into the caller's document and hold only
 * while that document lives unchanged.
 */
#include "model/ValueCoercion.h"

#include "model/ModelTypeError.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

constexpr qint64 maxInteger = std::numeric_limits<qint64>::max();
constexpr qint64 minInteger = std::numeric_limits<qint64>::min();

qint64 truncateReal(double value, qint64 fallback)
{
    // NaN compares false with everything, so it would slip past both limit checks and reach the
    // cast.
    if (std::isnan(value)) {
        return fallback;
    }
    // 2^63 is exactly representable; anything at or beyond it does not fit and would be undefined to cast.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit) {
        return maxInteger;
    }
    if (value <= -limit) {
        return minInteger;
    }
    // The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(value);
}

} // namespace

const Json* memberOf(const Json& object, std::string_view key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const Json* memberOf(const Json* object, std::string_view key)
{
    return object ? memberOf(*object, key) : nullptr;
}

const Json* asObject(const Json* value)
{
    return value && value->is_object() ? value : nullptr;
}

const Json* objectMember(const Json* object, std::string_view key)
{
    return asObject(memberOf(object, key));
}

std::optional<QString> textForm(const Json* value)
{
    if (!value || value->is_null()) {
        return std::nullopt;
    }
    // Strings are taken directly because jsonText would put quotes around them and escape
    // characters.
    if (value->is_string()) {
        return QString::fromStdString(value->get_ref<const std::string&>());
    }
    return QString::fromStdString(jsonText(value));
}

QString textMember(const Json* object, std::string_view key, const QString& fallback)
{
    // Only absent or null gives the fallback; an empty string is a value and is returned as it is.
    return textForm(memberOf(object, key)).value_or(fallback);
}

std::optional<qint64> strictInteger(const nlohmann::ordered_json& value)
{
    // Must come before the next test, since is_number_integer is also true for unsigned numbers.
    // Read as signed, 2^63 would turn negative; here it becomes 2^63 - 1.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return static_cast<qint64>(std::min<std::uint64_t>(number, std::numeric_limits<qint64>::max()));
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

std::optional<qint64> parseIntegerText(QStringView text)
{
    const QStringView digits = text.trimmed();
    qsizetype pos = 0;
    bool negative = false;
    if (pos < digits.size() && (digits[pos] == u'+' || digits[pos] == u'-')) {
        negative = digits[pos] == u'-';
        ++pos;
    }
    // Nothing is left to read: the text was empty, blank or a lone sign.
    if (pos == digits.size()) {
        return std::nullopt;
    }
    // Accumulate the magnitude unsigned so that the most negative value still fits.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : static_cast<std::uint64_t>(maxInteger);
    std::uint64_t magnitude = 0;
    for (; pos < digits.size(); ++pos) {
        const char16_t c = digits[pos].unicode();
        // Only ASCII digits pass, so "1.5", "1 000" and digits of other scripts make the whole
        // text malformed.
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - u'0');
        // Tests for overflow before multiplying. With the positive limit 9223372036854775807 and
        // magnitude 922337203685477580, digit 7 still passes, while digit 8 lowers the quotient to
        // 922337203685477579 and is refused.
        if (magnitude > (limit - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        // A magnitude of 2^63 has no positive qint64 counterpart to negate, so the minimum is
        // returned directly.
        return magnitude == (std::uint64_t{1} << 63) ? minInteger : -static_cast<qint64>(magnitude);
    }
    return static_cast<qint64>(magnitude);
}

qint64 integerValue(const Json* value, qint64 fallback)
{
    if (!value) {
        return fallback;
    }
    switch (value->type()) {
    case Json::value_t::null:
        return fallback;
    case Json::value_t::number_integer:
        return value->get<std::int64_t>();
    case Json::value_t::number_unsigned: {
        const auto number = value->get<std::uint64_t>();
        return number > static_cast<std::uint64_t>(maxInteger) ? maxInteger : static_cast<qint64>(number);
    }
    case Json::value_t::number_float:
        return truncateReal(value->get<double>(), fallback);
    default:
        // Strings, booleans, arrays and objects end up here. The text "12" gives 12, but "12.7"
        // gives the fallback although the number 12.7 gives 12; true becomes the text "true" and
        // also falls back.
        return parseIntegerText(textForm(value).value_or(QString())).value_or(fallback);
    }
}

qint64 integerMember(const Json* object, std::string_view key, qint64 fallback)
{
    return integerValue(memberOf(object, key), fallback);
}

bool isTruthy(const Json* value)
{
    if (!value) {
        return false;
    }
    switch (value->type()) {
    case Json::value_t::boolean:
        return value->get<bool>();
    case Json::value_t::number_integer:
        return value->get<std::int64_t>() == 1;
    case Json::value_t::number_unsigned:
        return value->get<std::uint64_t>() == 1;
    case Json::value_t::number_float:
        return value->get<double>() == 1.0;
    // Null has no text form and ends up false. An array such as [1] is compared as "[1]" and is
    // false too.
    default: {
        const QString text = textForm(value).value_or(QString()).trimmed().toLower();
        return text == u"true" || text == u"1" || text == u"yes";
    }
    }
}

bool strictBoolMember(const Json* object, std::string_view key, bool fallback, const QString& memberPath)
{
    const Json* value = memberOf(object, key);
    if (!value || value->is_null()) {
        return fallback;
    }
    // Unlike isTruthy, nothing is converted: 1 and "yes" are both refused.
    if (!value->is_boolean()) {
        throw ModelTypeError(memberPath, QStringLiteral("a boolean"));
    }
    return value->get<bool>();
}

double strictNumberMember(const Json* object, std::string_view key, double fallback,
                          const QString& memberPath)
{
    const Json* value = memberOf(object, key);
    if (!value || value->is_null()) {
        return fallback;
    }
    if (!value->is_number()) {
        throw ModelTypeError(memberPath, QStringLiteral("a number"));
    }
    return value->get<double>();
}

bool nestingExceeds(const Json& value, int limit)
{
    // Work list of values still to visit, each with its level. It lives on the heap, so deep input
    // cannot exhaust the call stack.
    std::vector<std::pair<const Json*, int>> pending{{&value, 1}};
    while (!pending.empty()) {
        // The pair is copied out first because pop_back destroys the element.
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // Plain values add no level: an object holding only numbers has depth 1. With a limit of
        // 1, an array inside that object sits at level 2 and gives true, even when empty.
        if (!node->is_structured()) {
            continue;
        }
        if (depth > limit) {
            return true;
        }
        for (const Json& child : *node) {
            pending.emplace_back(&child, depth + 1);
        }
    }
    return false;
}

std::string jsonText(const Json* value)
{
    if (!value) {
        return "null";
    }
    // The replace handler writes the Unicode replacement character for invalid UTF-8, where the
    // default handler would throw. Encoding recurses once per level, so the depth of the value
    // must be bounded beforehand.
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}
