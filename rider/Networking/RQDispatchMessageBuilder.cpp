/*
 * Builds JSON objects by merging layers in a fixed order, where a later write replaces an equal
 * key. Dispatch messages and REST calls sent outside the channel draw on one cache of device
 * entries, held as a shared instance and so common to all builders, while user ids, sources and
 * the speed and course switch belong to each builder. The cache fills on first use from whichever
 * sources are set by then, so sources must be set before the first message or call. Both users of
 * the cache assert the main thread.
 */
#include "rider/Networking/RQDispatchMessageBuilder.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQLocalization.h"

#include <utility>

namespace rider {

namespace {

// What the messages of one run say about the device, gathered once: a shared instance, so the
// next run (and the next test) gathers it again.
struct RunDeviceEntries {
    // The two fill separately: a first REST call asks the device information source itself and
    // leaves this one empty.
    std::optional<platform::Json> deviceInfo;
    std::optional<platform::Json> apiCommandEntries;
};

RunDeviceEntries& runDeviceEntries()
{
    return *platform::SharedInstances::get<RunDeviceEntries>();
}

std::int64_t nowMilliseconds()
{
    return platform::Clock::current().millisecondsSince1970();
}

} // namespace

RQDispatchMessageBuilder::RQDispatchMessageBuilder()
    : m_userIds(std::make_unique<platform::Json>(platform::Json::object()))
{
}

RQDispatchMessageBuilder::~RQDispatchMessageBuilder() = default;

void RQDispatchMessageBuilder::setUserIds(platform::Json userIds)
{
    *m_userIds = std::move(userIds);
}

void RQDispatchMessageBuilder::setDeviceInfoSource(std::function<platform::Json()> source)
{
    m_deviceInfoSource = std::move(source);
}

void RQDispatchMessageBuilder::setDeviceIdsSource(std::function<platform::Json()> source)
{
    m_deviceIdsSource = std::move(source);
}

void RQDispatchMessageBuilder::setLocaleFileMD5Source(std::function<std::string()> source)
{
    m_localeFileMD5Source = std::move(source);
}

platform::Json RQDispatchMessageBuilder::deviceIds() const
{
    return m_deviceIdsSource ? m_deviceIdsSource() : RQSharedDeviceUtilitiesRider()->deviceIds();
}

platform::Json RQDispatchMessageBuilder::addCommonDispatchEntriesToParameters(
    const platform::Json* parameters, const std::optional<RQDispatchLocation>& location) const
{
    platform::assertMainThread();
    auto message = platform::Json::object();
    if (m_userIds->is_object() && !m_userIds->empty())
        message["userIds"] = *m_userIds;

    auto& entries = runDeviceEntries();
    if (!entries.deviceInfo)
        entries.deviceInfo
            = m_deviceInfoSource ? m_deviceInfoSource() : RQSharedDeviceUtilitiesRider()->deviceInfo();
    // A source's result that is not an object stays cached for the run but adds nothing to the
    // message.
    if (entries.deviceInfo->is_object())
        message.update(*entries.deviceInfo);
    // Written after the device information, so it replaces a "deviceIds" found there, yet the
    // caller's parameters can still replace it.
    message["deviceIds"] = deviceIds();

    if (parameters && parameters->is_object())
        message.update(*parameters);

    // Common entries go last so that no caller can send a stale time or a made-up place. Without
    // a location every location value reads 0, as an absent location's values do.
    RQDispatchLocation where = location.value_or(RQDispatchLocation { 0, 0, 0, 0, 0, 0, 0 });
    message["localeFileMD5"] = m_localeFileMD5Source ? m_localeFileMD5Source() : std::string();
    message["latitude"] = where.latitude;
    message["longitude"] = where.longitude;
    message["epoch"] = nowMilliseconds();
    // Without a location both entries are sent as 0, since a course of 0 passes the test below.
    if (m_useLocationSpeedCourse) {
        message["speed"] = where.speed;
        if (where.course >= 0) // A negative course means the course is not known.
            message["course"] = where.course;
    }
    message["altitude"] = where.altitude;
    // Zero is left out like a negative value, so a missing location adds latitude, longitude and
    // altitude of 0 but no accuracies.
    if (where.verticalAccuracy > 0)
        message["verticalAccuracy"] = where.verticalAccuracy;
    if (where.horizontalAccuracy > 0)
        message["horizontalAccuracy"] = where.horizontalAccuracy;

    if (const auto* type = platform::jsonFind(message, "messageType"); type && *type == "ApiCommand") {
        const auto* apiParameters = platform::jsonFind(message, "apiParameters");
        // The right side runs first and copies what the pointer refers to, so the old entry is
        // read before it is replaced.
        message["apiParameters"] = addCommonApiEntriesToParameters(apiParameters);
    }
    return message;
}

platform::Json RQDispatchMessageBuilder::addCommonApiEntriesToParameters(const platform::Json* parameters)
{
    // Works on a copy; anything but an object is dropped and the result starts empty.
    auto result = parameters && parameters->is_object() ? *parameters : platform::Json::object();
    result["_LOCALE_"] = RQPreferredLanguageCode();
    result["epoch"] = nowMilliseconds();
    return result;
}

std::string RQDispatchMessageBuilder::formatPathForApiCommand(
    const std::string& path, platform::Json& parameters, const std::string&, Coordinate coordinate) const
{
    platform::assertMainThread();
    auto& entries = runDeviceEntries();
    if (!entries.apiCommandEntries) {
        auto info = m_deviceInfoSource ? m_deviceInfoSource() : RQSharedDeviceUtilitiesRider()->deviceInfo();
        auto entry = [&](const char* key) {
            // A key the device information lacks is sent as null rather than left out.
            const auto* value = platform::jsonFind(info, key);
            return value ? *value : platform::Json();
        };
        entries.apiCommandEntries = platform::Json {
            { "_LOCALE_", RQPreferredLanguageCode() },
            { "deviceId", entry("deviceId") },
            { "deviceIds", deviceIds() },
            { "version", entry("version") },
        };
    }
    // A copy, so that one call's parameters and coordinate do not stay in the cache for the next.
    auto result = *entries.apiCommandEntries;
    if (parameters.is_object())
        result.update(parameters);
    // The default coordinate of 0, 0 counts as a place and is sent; for kInvalidCoordinate the
    // caller's own "latitude" and "longitude", if given, stay.
    if (coordinate.latitude != kInvalidCoordinate.latitude
        && coordinate.longitude != kInvalidCoordinate.longitude) {
        result["latitude"] = coordinate.latitude;
        result["longitude"] = coordinate.longitude;
    }
    parameters = std::move(result);
    return path;
}

} // namespace rider
