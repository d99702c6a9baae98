#pragma once

// What happens at the end of a leg of a shared trip: a rider is picked up or dropped off. The
// party is named by a reference into the trip's entity map, which the action is given when it is
// made. Rebuilt with the trip on every ping; each parse posts "leg-action-prop-changed-notif".
// Main thread only.
//
//   auto action = std::make_shared<RQLegAction>(trip->entities());
//   action->updateWithPingResponse(&element);   // {"type": "Pickup", "entityRef": "e1"}

#include "rider/Models/RQModel.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQDisplayEntity;

// The parties of a trip by the reference texts its legs use.
using RQDisplayEntityMap = std::map<std::string, std::shared_ptr<RQDisplayEntity>>;

inline constexpr const char* kLegActionPropChangedNotification = "leg-action-prop-changed-notif";
inline constexpr const char* kLegActionPropChangedKey = "leg-action-prop-changed-key";

// The action types.
inline constexpr std::uint64_t kRQLegActionTypeNone = 0;
inline constexpr std::uint64_t kRQLegActionTypePickup = 1;
inline constexpr std::uint64_t kRQLegActionTypeDropoff = 2;

class RQLegAction final : public platform::ModelBase<RQLegAction, RQModel> {
public:
    RQLegAction();
    explicit RQLegAction(std::optional<RQDisplayEntityMap> entityMap);
    ~RQLegAction() override;

    static const platform::ModelClass& staticModelClass();

    // "Pickup" 1, "Dropoff" 2; null, and any other text, 0.
    static std::shared_ptr<platform::ValueTransformer> typeJSONTransformer();

    // "type" and "entityRef"; a missing, null or unknown value leaves the type 0 or no party.
    void updateWithPingResponse(const platform::Json* action) override;

    std::uint64_t type() const { return m_type; }
    void setType(std::uint64_t);
    // The party the action is for; none when the reference names nobody of the map.
    const std::shared_ptr<RQDisplayEntity>& displayEntity() const { return m_displayEntity; }
    void setDisplayEntity(std::shared_ptr<RQDisplayEntity>);
    const std::optional<RQDisplayEntityMap>& entityMap() const { return m_entityMap; }
    void setEntityMap(std::optional<RQDisplayEntityMap>);

private:
    std::uint64_t m_type { kRQLegActionTypeNone };
    std::shared_ptr<RQDisplayEntity> m_displayEntity;
    std::optional<RQDisplayEntityMap> m_entityMap;
};

} // namespace rider
