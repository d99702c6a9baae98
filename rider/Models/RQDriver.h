#pragma once

// The driver of the current trip, parsed from the trip's "driver": a person with a display name,
// a partner company and a position. The map shows it as an annotation at `coordinate`. It
// announces nothing: the trip makes a new one on every parse that brings a driver and announces
// the change of its "driver". Main thread only.
//
//   if (auto driver = trip->driver(); driver && driver->status() == kRQDriverStatusArrived) ...

#include "platform/location/Location.h"
#include "rider/Models/RQPerson.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQLocation;

// The driver's status numbers.
inline constexpr std::int32_t kRQDriverStatusNone = 0;
inline constexpr std::int32_t kRQDriverStatusAccepted = 1; // On the way to the pickup.
inline constexpr std::int32_t kRQDriverStatusArrived = 2; // Waiting at the pickup.
inline constexpr std::int32_t kRQDriverStatusDrivingClient = 3;

// The company name every driver shows while the developer setting fakeDriverCompany is on.
inline constexpr const char* kRQFakeDriverCompanyName = "Sample Partner Fleet";

class RQDriver final : public platform::ModelBase<RQDriver, RQPerson> {
public:
    RQDriver();
    ~RQDriver() override;

    static const platform::ModelClass& staticModelClass();

    // "Accepted" 1, "Arrived" 2, "DrivingClient" 3; any other text and none give 0.
    static std::shared_ptr<platform::ValueTransformer> driverStatusJSONTransformer();
    std::shared_ptr<platform::ValueTransformer> statusJSONTransformer() const override;

    // The person's keys, then "name", "displayCompany", "partnerCompany" and "location" (moved
    // into the map's system). A "location" that is no dictionary keeps the earlier location.
    void updateWithPingResponse(const platform::Json* driver) override;

    // Where the map puts the driver: the location's coordinate, or 0, 0 without a location.
    platform::Coordinate2D coordinate() const;

    const std::optional<std::string>& name() const { return m_name; }
    void setName(std::optional<std::string>);
    const std::shared_ptr<RQLocation>& location() const { return m_location; }
    void setLocation(std::shared_ptr<RQLocation>);
    bool displayCompany() const { return m_displayCompany; }
    void setDisplayCompany(bool);
    const std::optional<std::string>& partnerCompany() const { return m_partnerCompany; }
    void setPartnerCompany(std::optional<std::string>);

private:
    std::optional<std::string> m_name;
    std::shared_ptr<RQLocation> m_location;
    bool m_displayCompany { false };
    std::optional<std::string> m_partnerCompany;
};

} // namespace rider
