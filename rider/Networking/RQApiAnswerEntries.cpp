/*
 * Reads single entries of a service answer without trusting their type: a missing entry or one of
 * the wrong type gives nullopt instead of an exception.
 */
#include "rider/Networking/RQApiAnswerEntries.h"

#include "platform/foundation/Json.h"

#include <charconv>
#include <system_error>

namespace rider {

std::optional<std::string> RQApiAnswerText(const platform::Json* object, const char* key)
{
    const auto* value = object ? platform::jsonFind(*object, key) : nullptr;
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

std::optional<std::int64_t> RQApiAnswerInteger(const platform::Json* value)
{
    if (!value)
        return std::nullopt;
    if (value->is_string()) {
        const auto& text = value->get_ref<const std::string&>();
        std::int64_t number = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        // The whole text must be digits with at most a leading minus: "406" gives 406, while "",
        // "406x" and a number beyond 64 bits give nullopt.
        return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
    }
    return platform::jsonInt64(*value);
}

} // namespace rider
