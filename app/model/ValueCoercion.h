#pragma once

#include <QString>
#include <QStringView>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The lenient reading rules for server JSON. "Absent" is a null pointer: a missing member, or a value
// where an object was required. JSON null counts as absent wherever a rule says so.

// The member `key` of `object`, or nullptr when `object` is not an object or has no such member.
[[nodiscard]] const nlohmann::ordered_json* memberOf(const nlohmann::ordered_json& object,
                                                     std::string_view key);
[[nodiscard]] const nlohmann::ordered_json* memberOf(const nlohmann::ordered_json* object,
                                                     std::string_view key);

// Object coercion: the value itself when it is an object, else nullptr.
[[nodiscard]] const nlohmann::ordered_json* asObject(const nlohmann::ordered_json* value);
[[nodiscard]] const nlohmann::ordered_json* objectMember(const nlohmann::ordered_json* object,
                                                         std::string_view key);

// Text coercion: nothing for absent or null; texts as they are; numbers, booleans, arrays and objects in
// their JSON text (integers without a decimal point, reals as the shortest text that reads back).
[[nodiscard]] std::optional<QString> textForm(const nlohmann::ordered_json* value);
[[nodiscard]] QString textMember(const nlohmann::ordered_json* object, std::string_view key,
                                 const QString& fallback);

// Decimal integer text: optional sign, surrounding blanks allowed; nothing when malformed or out of range.
[[nodiscard]] std::optional<qint64> parseIntegerText(QStringView text);

// A JSON integer as a 64-bit value (saturating); nothing for any other type.
[[nodiscard]] std::optional<qint64> strictInteger(const nlohmann::ordered_json& value);

// Integer coercion: integers as they are, reals truncated towards zero, anything else through its text
// form. Values beyond the 64-bit range saturate, so a huge duration stays huge instead of wrapping.
[[nodiscard]] qint64 integerValue(const nlohmann::ordered_json* value, qint64 fallback);
[[nodiscard]] qint64 integerMember(const nlohmann::ordered_json* object, std::string_view key,
                                   qint64 fallback);

// Truthy coercion: true, the number 1, or a text form that is "true", "1" or "yes" (trimmed, any case).
[[nodiscard]] bool isTruthy(const nlohmann::ordered_json* value);

// Strict members: absent or null gives the fallback, the right JSON type is taken, any other type throws
// ModelTypeError naming memberPath.
[[nodiscard]] bool strictBoolMember(const nlohmann::ordered_json* object, std::string_view key, bool fallback,
                                    const QString& memberPath);
[[nodiscard]] double strictNumberMember(const nlohmann::ordered_json* object, std::string_view key,
                                        double fallback, const QString& memberPath);

// Whether arrays and objects nest deeper than `limit` levels (the value itself is level 1). Walks without
// recursion, so it is safe on any parsed document.
[[nodiscard]] bool nestingExceeds(const nlohmann::ordered_json& value, int limit);

// Compact JSON text in stored member order; "null" for absent. Never throws, also not on texts that
// were built in code with broken UTF-8.
[[nodiscard]] std::string jsonText(const nlohmann::ordered_json* value);
