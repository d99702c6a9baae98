/*
 * Holds the stored properties of a trip and registers them with the model class, while leaving the
 * parsing to a subclass. The shared trip is not created here: sharedInstance asks the
 * application's hook for it and throws when it gets none. All setters hand their value to
 * setProperty, which is the one path by which this code writes the fields.
 */
#include "rider/Models/RQTrip.h"

#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQSingleton.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/Trip/RQFeedbackType.h"

namespace rider {

RQTrip::RQTrip() = default;
RQTrip::~RQTrip() = default;

std::shared_ptr<RQTrip> RQTrip::sharedInstance()
{
    platform::assertMainThread();
    // The hook is tested before the call because it may be unset. A hook that returns null also
    // falls through to the throw below, so a caller that gets a result never has to check it for
    // null.
    if (const auto& hook = RQApplicationHooks::shared().sharedTrip) {
        if (auto trip = hook())
            return trip;
    }
    // No return follows because this function is declared [[noreturn]].
    RQRaiseAbstractSingletonException("RQTrip", "sharedInstance");
}

void RQTrip::destroySharedInstance()
{
    RQRaiseAbstractSingletonException("RQTrip", "destroySharedInstance");
}

const platform::ModelClass& RQTrip::staticModelClass()
{
    // Built on the first call and kept in a static, so the returned reference stays valid
    // afterwards. The names are bound to the stored members, not to the getters: a subclass that
    // overrides pickupLocation() does not change what this table points at.
    static const auto cls = classBuilder("RQTrip")
                                .property("feedbackTypes", &RQTrip::m_feedbackTypes)
                                .property("ETA", &RQTrip::m_ETA)
                                .property("shortETA", &RQTrip::m_shortETA)
                                .property("tripId", &RQTrip::m_tripId)
                                .property("uuid", &RQTrip::m_uuid)
                                .property("date", &RQTrip::m_date)
                                .property("pickupLocation", &RQTrip::m_pickupLocation)
                                .property("dropoffLocation", &RQTrip::m_dropoffLocation)
                                .property("destinationLocation", &RQTrip::m_destinationLocation)
                                .property("vehicle", &RQTrip::m_vehicle)
                                .property("vehicleView", &RQTrip::m_vehicleView)
                                .property("vehicleViewId", &RQTrip::m_vehicleViewId)
                                .build();
    return *cls;
}

void RQTrip::setFeedbackTypes(std::optional<FeedbackTypes> v)
{
    setProperty(m_feedbackTypes, std::move(v));
}
void RQTrip::setETA(std::optional<platform::Json> v)
{
    setProperty(m_ETA, std::move(v));
}
void RQTrip::setShortETA(std::optional<std::string> v)
{
    setProperty(m_shortETA, std::move(v));
}
void RQTrip::setTripId(std::optional<std::string> v)
{
    setProperty(m_tripId, std::move(v));
}
void RQTrip::setUuid(std::optional<std::string> v)
{
    setProperty(m_uuid, std::move(v));
}
void RQTrip::setDate(std::optional<Date> v)
{
    setProperty(m_date, std::move(v));
}
void RQTrip::setPickupLocation(std::shared_ptr<RQLocation> v)
{
    // Writes only the stored value. Where a subclass overrides the virtual getter,
    // pickupLocation() may answer something else; the same holds for the drop-off and destination
    // setters.
    setProperty(m_pickupLocation, std::move(v));
}
void RQTrip::setDropoffLocation(std::shared_ptr<RQLocation> v)
{
    setProperty(m_dropoffLocation, std::move(v));
}
void RQTrip::setDestinationLocation(std::shared_ptr<RQLocation> v)
{
    setProperty(m_destinationLocation, std::move(v));
}
void RQTrip::setVehicle(std::shared_ptr<RQVehicle> v)
{
    setProperty(m_vehicle, std::move(v));
}
void RQTrip::setVehicleView(std::shared_ptr<RQVehicleView> v)
{
    setProperty(m_vehicleView, std::move(v));
}
void RQTrip::setVehicleViewId(std::optional<platform::Json> v)
{
    setProperty(m_vehicleViewId, std::move(v));
}

} // namespace rider
