#pragma once

// What the service says about available vehicles near the pickup place, per product of the city:
// the shortest ETA as a number and as long and short texts, an apology when none is near, and the
// recent paths of the nearby vehicles for the map to animate. One shared table, rebuilt from the
// "nearbyVehicles" of every ping answer, keyed by the product's vehicle view id as text. After
// every parse, changed or not, the table posts "nearby-vehicle-view-notification" with itself as
// sender and no user information; observers read the entries again. Entries are new objects on
// every parse and announce nothing. Main thread only.
//
//   if (auto entry = RQNearbyVehicleViews::sharedInstance()->nearbyVehicleView("8"))
//       label->setText(entry->shortETAString().value_or(""));

#include "rider/Models/RQModel.h"
#include "rider/Models/RQSingleton.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQVehiclePathPoint;

inline constexpr const char* kNearbyVehicleViewNotification = "nearby-vehicle-view-notification";

class RQNearbyVehicleView final : public platform::ModelBase<RQNearbyVehicleView, RQModel> {
public:
    using PathPoints = std::vector<std::shared_ptr<RQVehiclePathPoint>>;
    // Vehicle uuid to its recent path.
    using VehiclePaths = std::map<std::string, PathPoints>;

    RQNearbyVehicleView();
    ~RQNearbyVehicleView() override;

    static const platform::ModelClass& staticModelClass();

    // "minEta", "etaStringShort", "etaString", "sorryMsg" and "vehiclePaths". A vehicle whose path
    // gives no point has no entry; with no entry at all the paths are none, unless an employee
    // enabled every product, which then gets one empty "fakeVehiclePath".
    void updateWithPingResponse(const platform::Json* entry) override;
    // Sets both ETA texts to none, so that stale texts disappear until the next answer.
    void clearETAStrings();

    const std::optional<double>& ETA() const { return m_ETA; }
    void setETA(std::optional<double>);
    const std::optional<std::string>& ETAString() const { return m_ETAString; }
    void setETAString(std::optional<std::string>);
    const std::optional<std::string>& shortETAString() const { return m_shortETAString; }
    void setShortETAString(std::optional<std::string>);
    const std::optional<std::string>& sorryMessage() const { return m_sorryMessage; }
    void setSorryMessage(std::optional<std::string>);
    // Not a property by name: a model's dictionary holds models, not lists of them. Nothing
    // observes an entry (the table is rebuilt and announced as a whole), so nothing is lost.
    const std::optional<VehiclePaths>& vehiclePaths() const { return m_vehiclePaths; }
    void setVehiclePaths(std::optional<VehiclePaths>);

private:
    std::optional<double> m_ETA;
    std::optional<std::string> m_ETAString;
    std::optional<std::string> m_shortETAString;
    std::optional<std::string> m_sorryMessage;
    std::optional<VehiclePaths> m_vehiclePaths;
};

class RQNearbyVehicleViews final : public platform::ModelBase<RQNearbyVehicleViews, RQModel>,
                                   public RQSingleton<RQNearbyVehicleViews> {
public:
    // Vehicle view id (the answer's key text) to its entry.
    using Entries = std::map<std::string, std::shared_ptr<RQNearbyVehicleView>>;

    RQNearbyVehicleViews();
    ~RQNearbyVehicleViews() override;

    static const platform::ModelClass& staticModelClass();

    // The entry of the product with this id; nullptr when it has none.
    std::shared_ptr<RQNearbyVehicleView> nearbyVehicleView(const std::string& vehicleViewID) const;
    // The ids that have an entry.
    std::vector<std::string> nearbyVehicleViewIds() const;
    const Entries& properties() const { return m_properties; }

    // Rebuilds the table from the answer's "nearbyVehicles" (or none, which empties it): one new
    // entry per key. Posts the notification at the end, whatever changed.
    void updateWithPingResponse(const platform::Json* nearbyVehicles) override;
    void postNotificationOfChange();

private:
    Entries m_properties;
};

} // namespace rider
