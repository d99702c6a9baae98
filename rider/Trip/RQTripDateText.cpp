#include "rider/Trip/RQTripDateText.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/DateFormatter.h"

namespace rider {

std::string RQTripDateText(const std::optional<std::chrono::system_clock::time_point>& date)
{
    if (!date)
        return {};
    // Never destroyed: a list may still format while the program's statics go away.
    static auto* formatter = new platform::RelativeDateFormatter(platform::Locale::current().identifier());
    const double seconds = std::chrono::duration<double>(date->time_since_epoch()).count();
    return formatter->stringFromDate(seconds, platform::Clock::current().secondsSince1970());
}

} // namespace rider
