/*
 * Builds the JSON of an analytics packet and the device and location blocks that go with it.
 * Constructing an event takes the current location and time, then lays the caller's additions over
 * them. The device block is not part of that: formattedDevice() supplies it separately and shares
 * one cached copy for the run. Values that are unknown or empty are left out of the blocks instead
 * of being sent as placeholders.
 */
#include "rider/Analytics/RQDataEvent.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/location/Location.h"
#include "platform/ui/Accessibility.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQUUID.h"

#include <cmath>

namespace rider {

namespace {

// The device block of this run, built on first use.
struct FormattedDeviceOfRun {
    std::optional<platform::Json> block;
};

// Rounds to the nearest millisecond instead of truncating: 12.3456 seconds gives 12345.6 and so
// 12346.
std::int64_t roundedMilliseconds(double seconds) { return std::llround(seconds * 1000.0); }

} // namespace

void RQSetIfNotEmpty(platform::Json& object, const char* key, const std::optional<std::string>& text)
{
    // A missing or empty text leaves the object as it was, including a value already under the
    // key.
    if (text && !text->empty())
        object[key] = *text;
}

RQDataEvent::RQDataEvent(const platform::Json& packetAdditions)
    : m_formattedPacket(platform::Json::object())
{
    // Without a usable location the key is absent, not null.
    if (auto location = formattedUserLocation())
        m_formattedPacket["location"] = std::move(*location);
    m_formattedPacket["epoch_ms"] = roundedMilliseconds(platform::Clock::current().secondsSince1970());
    // Additions come last, so one named "location" or "epoch_ms" replaces the value set above.
    // Anything but an object, null included, adds nothing.
    if (packetAdditions.is_object()) {
        for (const auto& [key, value] : packetAdditions.items())
            m_formattedPacket[key] = value;
    }
}

RQDataEvent::~RQDataEvent() = default;

platform::Json RQDataEvent::formattedDevice()
{
    auto run = platform::SharedInstances::get<FormattedDeviceOfRun>();
    // Later calls return a copy of the first result, so a screen reader or language switched
    // during the run does not show in it.
    if (run->block)
        return *run->block;
    auto block = platform::Json::object();
    block["os"] = "ios";
    block["voiceover"] = platform::Accessibility::isScreenReaderRunning();
    RQSetIfNotEmpty(block, "id", RQUUID::UUID());
    auto device = RQSharedDeviceUtilitiesRider();
    auto info = device->deviceInfo();
    // The type is checked first because get<std::string>() throws on a JSON value that is not a
    // string.
    if (const auto* os = platform::jsonFind(info, "deviceOS"); os && os->is_string())
        RQSetIfNotEmpty(block, "os_version", os->get<std::string>());
    RQSetIfNotEmpty(block, "model", device->model());
    RQSetIfNotEmpty(block, "language", RQPreferredLanguageCode());
    RQSetIfNotEmpty(block, "region_iso2", platform::Locale::current().countryCode());
    run->block = block;
    return block;
}

void RQDataEvent::resetFormattedDeviceForTesting() { platform::SharedInstances::get<FormattedDeviceOfRun>()->block.reset(); }

std::optional<platform::Json> RQDataEvent::formattedUserLocation()
{
    const auto& currentLocation = RQApplicationHooks::shared().currentLocation;
    // The hook may be unset, which counts the same as having no location.
    auto location = currentLocation ? currentLocation() : std::nullopt;
    if (!location)
        return std::nullopt;
    return formattedLocation(*location);
}

std::optional<platform::Json> RQDataEvent::formattedLocation(const platform::Location& location)
{
    // An invalid coordinate discards the whole block, even if speed or time could be read.
    if (!platform::isValidCoordinate(location.coordinate()))
        return std::nullopt;
    auto block = platform::Json::object();
    block["lat"] = location.coordinate().latitude;
    block["lng"] = location.coordinate().longitude;
    // A negative accuracy, speed or course means unknown and is omitted; 0 is a real reading and
    // is kept, such as a speed of 0 when standing still.
    if (location.horizontalAccuracy() >= 0)
        block["horizontal_accuracy"] = location.horizontalAccuracy();
    if (location.verticalAccuracy() >= 0)
        block["vertical_accuracy"] = location.verticalAccuracy();
    if (location.speed() >= 0)
        block["speed"] = location.speed();
    if (location.course() >= 0)
        block["course"] = location.course();
    // A negative vertical accuracy says the altitude is unknown; a negative altitude is a valid
    // one below sea level.
    if (location.verticalAccuracy() >= 0)
        block["altitude"] = location.altitude();
    // This is the time of the fix itself, which can be earlier than the packet's "epoch_ms".
    block["gps_time_ms"] = roundedMilliseconds(location.timestamp());
    return block;
}

} // namespace rider
