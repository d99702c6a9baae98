#pragma once

// One leg of a trip: a stretch of driving between two places and what happens at its end. A
// pooled trip has one leg per stop. The places and parties are not in the leg's JSON: it refers to
// them by reference texts into the trip's location and entity maps, which the leg is given when
// it is made. Rebuilt with the trip on every ping; each parse posts "leg-prop-changed-notif".
// Main thread only.
//
//   auto leg = std::make_shared<RQLeg>(trip->entities(), trip->locations());
//   leg->updateWithPingResponse(&element);
//   if (leg->action() && leg->action()->type() == kRQLegActionTypePickup) ...

#include "rider/Models/RQModel.h"
#include "rider/Models/Trip/RQLegAction.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQLocation;

// The places of a trip by the reference texts its legs use.
using RQLocationMap = std::map<std::string, std::shared_ptr<RQLocation>>;

inline constexpr const char* kLegPropChangedNotification = "leg-prop-changed-notif";
inline constexpr const char* kLegPropChangedKey = "leg-prop-changed-key";

class RQLeg final : public platform::ModelBase<RQLeg, RQModel> {
public:
    RQLeg();
    RQLeg(std::optional<RQDisplayEntityMap> entities, std::optional<RQLocationMap> locations);
    ~RQLeg() override;

    static const platform::ModelClass& staticModelClass();

    // "encodedPolyline", "locationStartRef", "locationEndRef" and the first of "actions" (the
    // others are read and dropped). A reference that is missing, mistyped or names nothing of the
    // maps gives no place; no action, or an empty list, gives no action.
    void updateWithPingResponse(const platform::Json* leg) override;

    const std::shared_ptr<RQLocation>& startLocation() const { return m_startLocation; }
    void setStartLocation(std::shared_ptr<RQLocation>);
    const std::shared_ptr<RQLocation>& endLocation() const { return m_endLocation; }
    void setEndLocation(std::shared_ptr<RQLocation>);
    // The route in the encoded polyline format.
    const std::optional<std::string>& encodedPolyline() const { return m_encodedPolyline; }
    void setEncodedPolyline(std::optional<std::string>);
    const std::shared_ptr<RQLegAction>& action() const { return m_action; }
    void setAction(std::shared_ptr<RQLegAction>);
    const std::optional<RQDisplayEntityMap>& entities() const { return m_entities; }
    void setEntities(std::optional<RQDisplayEntityMap>);
    const std::optional<RQLocationMap>& locations() const { return m_locations; }
    void setLocations(std::optional<RQLocationMap>);

private:
    std::shared_ptr<RQLocation> m_startLocation;
    std::shared_ptr<RQLocation> m_endLocation;
    std::optional<std::string> m_encodedPolyline;
    std::shared_ptr<RQLegAction> m_action;
    std::optional<RQDisplayEntityMap> m_entities;
    std::optional<RQLocationMap> m_locations;
};

} // namespace rider
