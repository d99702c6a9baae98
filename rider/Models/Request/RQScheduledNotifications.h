#pragma once

// The surge-drop notifications the service has scheduled for the rider, from the ping's
// "scheduledNotifications": one entry per product whose surge drop the rider will be told of. The
// service schedules and sends them (the rider opts in from the surge screen); the client only keeps
// the list, which every processed ping replaces as a whole. Main thread only.
//
//   for (const auto& drop : RQScheduledNotifications::sharedInstance()->surgeDropNotifications())
//       if (drop->vehicleViewID() == 8) ...

#include "rider/Models/RQModel.h"
#include "rider/Models/RQSingleton.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace rider {

class RQSurgeDropScheduledNotification final
    : public platform::ModelBase<RQSurgeDropScheduledNotification, RQModel> {
public:
    RQSurgeDropScheduledNotification();
    ~RQSurgeDropScheduledNotification() override;

    static const platform::ModelClass& staticModelClass();

    // "vehicleViewId"; none when missing or not a number.
    void updateWithPingResponse(const platform::Json* notification) override;

    // The product whose surge drop will be notified.
    const std::optional<std::int64_t>& vehicleViewID() const { return m_vehicleViewID; }
    void setVehicleViewID(std::optional<std::int64_t>);

private:
    std::optional<std::int64_t> m_vehicleViewID;
};

class RQScheduledNotifications final : public platform::ModelBase<RQScheduledNotifications, RQModel>,
                                       public RQSingleton<RQScheduledNotifications> {
public:
    using SurgeDropNotifications = std::vector<std::shared_ptr<RQSurgeDropScheduledNotification>>;

    RQScheduledNotifications();
    ~RQScheduledNotifications() override;

    static const platform::ModelClass& staticModelClass();

    // Replaces the list with the elements of "SurgeDrop", in order (empty when it is missing or
    // not a list). An element that is not a dictionary names no product: it is left out and
    // reported.
    void updateWithPingResponse(const platform::Json* scheduledNotifications) override;

    const SurgeDropNotifications& surgeDropNotifications() const { return m_surgeDropNotifications; }
    void setSurgeDropNotifications(SurgeDropNotifications);

private:
    SurgeDropNotifications m_surgeDropNotifications;
};

} // namespace rider
