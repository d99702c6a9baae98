#pragma once

// The current trip as every application of the service needs it. The base parses nothing: the
// application's trip fills these properties from the ping's "trip" together with its own. An
// abstract base: the only trip that exists is the application's subclass, which the application's
// hook hands out as the shared instance. Main thread only.

#include "platform/foundation/Json.h"
#include "rider/Models/RQModel.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQFeedbackType;
class RQLocation;
class RQVehicle;
class RQVehicleView;

class RQTrip : public platform::ModelBase<RQTrip, RQModel> {
public:
    using FeedbackTypes = std::vector<std::shared_ptr<RQFeedbackType>>;
    using Date = std::chrono::system_clock::time_point;

    // The application's trip (RQApplicationHooks::sharedTrip). Without the hook, throws
    // RQException (NSObjectNotAvailableException): only the application's subclass has an instance.
    static std::shared_ptr<RQTrip> sharedInstance();
    // Always throws RQException (NSObjectNotAvailableException); the subclass destroys its own.
    [[noreturn]] static void destroySharedInstance();

    ~RQTrip() override;

    static const platform::ModelClass& staticModelClass();

    const std::optional<FeedbackTypes>& feedbackTypes() const { return m_feedbackTypes; }
    void setFeedbackTypes(std::optional<FeedbackTypes>);
    // Declared as a text; the application's trip stores the minutes as a number here, or "".
    const std::optional<platform::Json>& ETA() const { return m_ETA; }
    void setETA(std::optional<platform::Json>);
    const std::optional<std::string>& shortETA() const { return m_shortETA; }
    void setShortETA(std::optional<std::string>);
    const std::optional<std::string>& tripId() const { return m_tripId; }
    void setTripId(std::optional<std::string>);
    const std::optional<std::string>& uuid() const { return m_uuid; }
    void setUuid(std::optional<std::string>);
    const std::optional<Date>& date() const { return m_date; }
    void setDate(std::optional<Date>);
    // The application's trip may answer these from its legs instead of the stored values.
    virtual std::shared_ptr<RQLocation> pickupLocation() const { return m_pickupLocation; }
    void setPickupLocation(std::shared_ptr<RQLocation>);
    virtual std::shared_ptr<RQLocation> dropoffLocation() const { return m_dropoffLocation; }
    void setDropoffLocation(std::shared_ptr<RQLocation>);
    virtual std::shared_ptr<RQLocation> destinationLocation() const { return m_destinationLocation; }
    void setDestinationLocation(std::shared_ptr<RQLocation>);
    const std::shared_ptr<RQVehicle>& vehicle() const { return m_vehicle; }
    void setVehicle(std::shared_ptr<RQVehicle>);
    // The trip's product.
    const std::shared_ptr<RQVehicleView>& vehicleView() const { return m_vehicleView; }
    void setVehicleView(std::shared_ptr<RQVehicleView>);
    // Declared as a text; the application's trip stores the number the ping sends here.
    const std::optional<platform::Json>& vehicleViewId() const { return m_vehicleViewId; }
    void setVehicleViewId(std::optional<platform::Json>);

protected:
    RQTrip();

private:
    std::optional<FeedbackTypes> m_feedbackTypes;
    std::optional<platform::Json> m_ETA;
    std::optional<std::string> m_shortETA;
    std::optional<std::string> m_tripId;
    std::optional<std::string> m_uuid;
    std::optional<Date> m_date;
    std::shared_ptr<RQLocation> m_pickupLocation;
    std::shared_ptr<RQLocation> m_dropoffLocation;
    std::shared_ptr<RQLocation> m_destinationLocation;
    std::shared_ptr<RQVehicle> m_vehicle;
    std::shared_ptr<RQVehicleView> m_vehicleView;
    std::optional<platform::Json> m_vehicleViewId;
};

} // namespace rider
