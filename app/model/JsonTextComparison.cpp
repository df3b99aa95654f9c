#include "model/JsonTextComparison.h"

#include <bit>
#include <cmath>
#include <cstdint>

using Json = nlohmann::ordered_json;

namespace {

bool writtenAsNull(const Json& value)
{
    return value.is_null() || (value.is_number_float() && !std::isfinite(value.get<double>()));
}

bool sameInteger(const Json& a, const Json& b)
{
    // is_number_integer() holds for unsigned values too; the parser reads any non-negative integer as one.
    if (!a.is_number_unsigned() && !b.is_number_unsigned())
        return a.get<std::int64_t>() == b.get<std::int64_t>();
    const bool aNegative = !a.is_number_unsigned() && a.get<std::int64_t>() < 0;
    const bool bNegative = !b.is_number_unsigned() && b.get<std::int64_t>() < 0;
    return !aNegative && !bNegative && a.get<std::uint64_t>() == b.get<std::uint64_t>();
}

bool sameFloat(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
        return !std::isfinite(a) && !std::isfinite(b);
    // The shortest text that reads back is unique to each double, -0.0 included.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

} // namespace

bool sameJsonText(const Json& a, const Json& b)
{
    if (a.type() != b.type()) {
        if (a.is_number_integer() && b.is_number_integer())
            return sameInteger(a, b);
        return writtenAsNull(a) && writtenAsNull(b);
    }
    switch (a.type()) {
    case Json::value_t::object: {
        const auto& left = a.get_ref<const Json::object_t&>();
        const auto& right = b.get_ref<const Json::object_t&>();
        if (left.size() != right.size())
            return false;
        for (auto i = left.begin(), j = right.begin(); i != left.end(); ++i, ++j) {
            if (i->first != j->first || !sameJsonText(i->second, j->second))
                return false;
        }
        return true;
    }
    case Json::value_t::array: {
        const auto& left = a.get_ref<const Json::array_t&>();
        const auto& right = b.get_ref<const Json::array_t&>();
        if (left.size() != right.size())
            return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!sameJsonText(left[i], right[i]))
                return false;
        }
        return true;
    }
    case Json::value_t::string:
        return a.get_ref<const std::string&>() == b.get_ref<const std::string&>();
    case Json::value_t::boolean:
        return a.get<bool>() == b.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return sameInteger(a, b);
    case Json::value_t::number_float:
        return sameFloat(a.get<double>(), b.get<double>());
    case Json::value_t::binary:
        return a.get_binary() == b.get_binary();
    case Json::value_t::null:
    case Json::value_t::discarded:
        return true;
    }
    return false;
}
