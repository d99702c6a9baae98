#pragma once

// Fare splits for screen tests: participants as the ping names them, and a split fed to the shared
// model the way the ping controller feeds it (inside one bulk update, so it is announced).

#include "platform/foundation/Json.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQModel.h"
#include "rider/Models/RQTripRider.h"

#include <memory>
#include <string>

namespace tavo::test {

// One participant of the ping's "clients": a status word, a short name and digits ("" leaves
// each out), and the flags.
inline platform::Json splitter(const std::string& status, const std::string& name, const std::string& digits,
    bool isSelf = false, bool isInitiator = false)
{
    platform::Json client = { { "status", status }, { "isSelf", isSelf }, { "isInitiator", isInitiator },
        { "mobileCountryIso2", "US" } };
    if (!name.empty())
        client["name"] = name;
    if (!digits.empty())
        client["mobileDigits"] = digits;
    return client;
}

inline std::shared_ptr<rider::RQFareSplitRider> participant(const platform::Json& client)
{
    auto made = std::make_shared<rider::RQFareSplitRider>();
    made->updateWithPingResponse(&client);
    return made;
}

// The split as a ping carries it; an empty list ends it.
inline void pingSplit(const platform::Json& clients)
{
    const platform::Json fareSplit = { { "clients", clients } };
    rider::RQModel::beginBulkUpdates();
    rider::RQFareSplit::sharedInstance()->updateWithPingResponse(&fareSplit);
    rider::RQModel::endBulkUpdates();
}

// The rider's trip is on product 5, which takes `maxFareSplits` splitters, initiator included.
inline void tripOnProductAllowing(int maxFareSplits)
{
    const platform::Json city = { { "vehicleViews", { { "5", { { "id", 5 }, { "maxFareSplits", maxFareSplits } } } } } };
    rider::RQSharedCityRider()->updateWithPingResponse(&city);
    rider::RQTripRider::sharedInstance()->setVehicleViewId(platform::Json(5));
}

} // namespace tavo::test
