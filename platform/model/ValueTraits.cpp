#include "platform/model/ValueTraits.h"

#include <functional>

namespace platform::detail {

std::size_t hashCombine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

std::size_t jsonHash(const Json& value)
{
    if (jsonIsNumber(value)) {
        // jsonEqual compares numbers by value (true equals 1), so equal numbers must hash alike.
        double number = *jsonDouble(value);
        return std::hash<double>()(number == 0.0 ? 0.0 : number);
    }
    switch (value.type()) {
    case Json::value_t::string:
        return std::hash<std::string>()(value.get_ref<const std::string&>());
    case Json::value_t::array: {
        std::size_t seed = value.size();
        for (const auto& element : value)
            seed = hashCombine(seed, jsonHash(element));
        return seed;
    }
    case Json::value_t::object: {
        // Keys are kept sorted, so the order is stable.
        std::size_t seed = value.size();
        for (auto it = value.begin(); it != value.end(); ++it)
            seed = hashCombine(hashCombine(seed, std::hash<std::string>()(it.key())), jsonHash(it.value()));
        return seed;
    }
    case Json::value_t::null:
        return kNoneHash;
    default:
        return std::hash<std::string>()(jsonCompact(value));
    }
}

} // namespace platform::detail
