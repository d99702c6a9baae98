#include "platform/foundation/Json.h"

#include <cmath>

namespace platform {

std::optional<Json> parseJson(std::string_view text, bool requireContainer)
{
    Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    if (requireContainer && !value.is_object() && !value.is_array())
        return std::nullopt;
    return value;
}

const Json* jsonFind(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const char* jsonClassName(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::string:
        return "NSString";
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "NSNumber";
    case Json::value_t::array:
        return "NSArray";
    case Json::value_t::object:
        return "NSDictionary";
    case Json::value_t::null:
        return "NSNull";
    default:
        return "NSObject";
    }
}

std::optional<std::int64_t> jsonInt64(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::boolean:
        return v.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
        return v.get<std::int64_t>();
    case Json::value_t::number_unsigned:
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    case Json::value_t::number_float: {
        double d = v.get<double>();
        if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d <= -9.2233720368547758e18)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> jsonDouble(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::boolean:
        return v.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::number_integer:
        return static_cast<double>(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return static_cast<double>(v.get<std::uint64_t>());
    case Json::value_t::number_float:
        return v.get<double>();
    default:
        return std::nullopt;
    }
}

std::optional<bool> jsonBool(const Json& v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (auto d = jsonDouble(v))
        return *d != 0.0;
    return std::nullopt;
}

bool jsonEqual(const Json& a, const Json& b)
{
    if (jsonIsNumber(a) && jsonIsNumber(b)) {
        bool aInt = !a.is_number_float();
        bool bInt = !b.is_number_float();
        if (aInt && bInt) {
            // Compare integers exactly: doubles lose precision above 2^53.
            if (a.is_number_unsigned() || b.is_number_unsigned()) {
                auto au = a.is_number_unsigned() ? a.get<std::uint64_t>() : static_cast<std::uint64_t>(*jsonInt64(a));
                auto bu = b.is_number_unsigned() ? b.get<std::uint64_t>() : static_cast<std::uint64_t>(*jsonInt64(b));
                bool aNeg = !a.is_number_unsigned() && *jsonInt64(a) < 0;
                bool bNeg = !b.is_number_unsigned() && *jsonInt64(b) < 0;
                return aNeg == bNeg && au == bu;
            }
            return *jsonInt64(a) == *jsonInt64(b);
        }
        return *jsonDouble(a) == *jsonDouble(b);
    }
    if (a.type() != b.type())
        return false;
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonEqual(a[i], b[i]))
                return false;
        }
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !jsonEqual(it.value(), *other))
                return false;
        }
        return true;
    }
    return a == b;
}

std::string jsonCompact(const Json& v)
{
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string jsonPretty(const Json& v)
{
    return v.dump(2, ' ', false, Json::error_handler_t::replace);
}

} // namespace platform
