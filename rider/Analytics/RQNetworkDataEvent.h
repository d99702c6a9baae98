#pragma once

// The packet of a network monitoring event: how a request went ("method", "hostname", "path",
// "message_type", "api_command_path", "status_code", "response_type", "response_time_ms"), the
// application's information, the network device block, the application name and the network
// counter (the user default "network-counter": the counter of the next packet).
//
// Main thread only.

#include "rider/Analytics/RQDataEvent.h"
#include "rider/Networking/RQNetworkMonitoring.h"

#include <optional>
#include <string>

namespace rider {

inline constexpr const char* kRQNetworkCounterDefaultsKey = "network-counter";

class RQNetworkDataEvent : public RQDataEvent {
public:
    // `appInfo` is an object whose entries are merged in (ignored when empty or no object).
    RQNetworkDataEvent(const RQNetworkEventValues& values, const std::optional<std::string>& appName,
        const platform::Json& appInfo);
    ~RQNetworkDataEvent() override;

    // The device block extended with the carrier and radio entries of the device information.
    static platform::Json formattedDevice();
};

} // namespace rider
