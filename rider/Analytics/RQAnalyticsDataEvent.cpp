/*
 * Gathers the optional parts of an analytics event into one JSON object inside the constructor's
 * initializer, so the RQDataEvent base receives them already complete.
 */
#include "rider/Analytics/RQAnalyticsDataEvent.h"

namespace rider {

namespace {

platform::Json analyticsAdditions(const std::optional<std::string>& type, const std::optional<std::string>& name,
    const std::optional<std::string>& blob, const std::optional<std::string>& value,
    std::optional<std::int64_t> valuePosition)
{
    auto additions = platform::Json::object();
    for (const auto& [key, text] : { std::pair { "type", &type }, std::pair { "name", &name },
             std::pair { "blob", &blob }, std::pair { "value", &value } }) {
        // Absent and empty text are treated alike: type "tap" with name "" writes only "type". The
        // loop holds pointers, so the first star reaches the optional and the second its string.
        if (*text && !(*text)->empty())
            additions[key] = **text;
    }
    // Presence is tested, not the number, so position 0 is still written.
    if (valuePosition)
        additions["value_position"] = *valuePosition;
    return additions;
}

} // namespace

RQAnalyticsDataEvent::RQAnalyticsDataEvent(const std::optional<std::string>& type,
    const std::optional<std::string>& name, const std::optional<std::string>& blob,
    const std::optional<std::string>& value, std::optional<std::int64_t> valuePosition)
    : RQDataEvent(analyticsAdditions(type, name, blob, value, valuePosition))
{
}

RQAnalyticsDataEvent::~RQAnalyticsDataEvent() = default;

} // namespace rider
