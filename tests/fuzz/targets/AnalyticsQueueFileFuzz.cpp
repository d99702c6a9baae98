#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/foundation/Paths.h"
#include "rider/Analytics/RQAnalytics.h"

#include <string>

namespace tavo::fuzz {

int fuzzAnalyticsQueueFile(const std::uint8_t* data, std::size_t size)
{
    startInput();
    const std::string_view bytes = asText(data, size);
    auto bodies = rider::RQAnalytics::queueFileBodies(bytes);
    if (!bodies)
        return 0;

    // What would be posted again is a list of event bodies, and saving those pending at the next
    // termination gives a file that restores the same bodies, keys in the same order.
    rider::RQAnalyticsParameters saved = rider::RQAnalyticsParameters::array();
    for (const auto& body : *bodies) {
        FUZZ_CHECK(body.is_object(), "a restored event body is no object");
        saved.push_back(body);
    }
    const auto path = rider::RQAnalytics::queueFilePath();
    FUZZ_CHECK(static_cast<bool>(platform::writeFileAtomically(path, saved.dump())), "the pending events were not saved");
    auto restored = rider::RQAnalytics::queueFileBodies(platform::readFile(path).value_or(""));
    FUZZ_CHECK(restored && restored->size() == bodies->size(), "saved events do not restore as many");
    for (std::size_t i = 0; i < bodies->size(); ++i)
        FUZZ_CHECK((*restored)[i].dump() == (*bodies)[i].dump(), "a saved event restores changed");
    return 0;
}

} // namespace tavo::fuzz
