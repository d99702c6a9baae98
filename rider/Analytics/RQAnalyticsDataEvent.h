#pragma once

// The packet of an analytics event: type, name, blob and value, each only when non-empty, and the
// value's position when given, on top of the location and creation time every packet has.
//
//   RQAnalyticsDataEvent event("tap", "request_button", std::nullopt, std::nullopt, std::nullopt);
//
// Main thread only.

#include "rider/Analytics/RQDataEvent.h"

#include <cstdint>
#include <optional>
#include <string>

namespace rider {

class RQAnalyticsDataEvent : public RQDataEvent {
public:
    RQAnalyticsDataEvent(const std::optional<std::string>& type, const std::optional<std::string>& name,
        const std::optional<std::string>& blob, const std::optional<std::string>& value,
        std::optional<std::int64_t> valuePosition);
    ~RQAnalyticsDataEvent() override;
};

} // namespace rider
