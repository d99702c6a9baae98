/*
 * Builds the packet of a network monitoring event. networkAdditions gathers the entries first and
 * the base constructor merges them behind location and time, so making an event also advances the
 * counter kept in the user defaults.
 */
#include "rider/Analytics/RQNetworkDataEvent.h"

#include "platform/foundation/UserDefaults.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"

namespace rider {

namespace {

platform::Json networkAdditions(const RQNetworkEventValues& values, const std::optional<std::string>& appName,
    const platform::Json& appInfo)
{
    auto packet = platform::Json::object();
    // Another method leaves the key out of the packet.
    if (values.method == kRQNetworkMethodGET)
        packet["method"] = "GET";
    else if (values.method == kRQNetworkMethodPOST)
        packet["method"] = "POST";
    RQSetIfNotEmpty(packet, "hostname", values.hostname);
    RQSetIfNotEmpty(packet, "path", values.path);
    RQSetIfNotEmpty(packet, "message_type", values.messageType);
    RQSetIfNotEmpty(packet, "api_command_path", values.apiCommandPath);
    packet["status_code"] = values.statusCode;
    switch (values.responseType) {
    case kRQNetworkResponseTypeResponse:
        packet["response_type"] = "response";
        break;
    case kRQNetworkResponseTypeTimeout:
        packet["response_type"] = "timeout";
        break;
    case kRQNetworkResponseTypeNoService:
        packet["response_type"] = "no_service";
        break;
    default:
        break;
    }
    if (values.responseTimeMs)
        packet["response_time_ms"] = *values.responseTimeMs;
    // Merged after the request's entries and before the rest: an equal key here replaces
    // "status_code", for example, but is itself replaced by the "device", "app_name" or "counter"
    // set below.
    if (appInfo.is_object()) {
        for (const auto& [key, value] : appInfo.items())
            packet[key] = value;
    }
    if (auto device = RQNetworkDataEvent::formattedDevice(); !device.empty())
        packet["device"] = std::move(device);
    if (appName)
        packet["app_name"] = *appName;

    auto& defaults = platform::UserDefaults::standard();
    auto counter = defaults.objectForKey(kRQNetworkCounterDefaultsKey);
    // The packet carries the stored value, and the next one is stored. With nothing stored, the
    // first packet has no "counter" and 0 is saved; the second carries 0 and saves 1, the third
    // carries 1. A number that does not convert counts as 0.
    if (counter && counter->is_number() && !counter->is_boolean()) {
        auto value = platform::jsonInt64(*counter).value_or(0);
        packet["counter"] = value;
        defaults.setInteger(value + 1, kRQNetworkCounterDefaultsKey);
    } else {
        defaults.setInteger(0, kRQNetworkCounterDefaultsKey);
    }
    defaults.synchronize();
    return packet;
}

} // namespace

RQNetworkDataEvent::RQNetworkDataEvent(const RQNetworkEventValues& values,
    const std::optional<std::string>& appName, const platform::Json& appInfo)
    : RQDataEvent(networkAdditions(values, appName, appInfo))
{
}

RQNetworkDataEvent::~RQNetworkDataEvent() = default;

// Hides the base function of the same name, not overrides it, as both are static: callers choose
// by class name.
platform::Json RQNetworkDataEvent::formattedDevice()
{
    auto block = RQDataEvent::formattedDevice();
    auto device = RQSharedDeviceUtilitiesRider();
    auto info = device->deviceInfo();
    // An entry missing from the device information leaves its key out of the block.
    auto copyFromInfo = [&](const char* infoKey, const char* key) {
        if (const auto* value = platform::jsonFind(info, infoKey))
            block[key] = *value;
    };
    copyFromInfo("deviceCarrier", "carrier");
    RQSetIfNotEmpty(block, "carrier_mnc", device->carrierMNC());
    RQSetIfNotEmpty(block, "carrier_mcc", device->carrierMCC());
    copyFromInfo("deviceCurrentRadioAccessTechnology", "currentRadioAccessTechnology");
    copyFromInfo("deviceSignalStrength", "signalStrength");
    return block;
}

} // namespace rider
