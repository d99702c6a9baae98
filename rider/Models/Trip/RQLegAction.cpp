/*
 * Turns one action dictionary into a type number and a party. The type text goes through a mapping
 * transformer, and the party is looked up by reference in the entity map, which must therefore be
 * set before the parse. Both are set inside one update level, whose closing callback posts the
 * action's notification.
 */
#include "rider/Models/Trip/RQLegAction.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQDisplayEntity.h"
#include "rider/Models/RQValueMapping.h"

namespace rider {

RQLegAction::RQLegAction() = default;
RQLegAction::RQLegAction(std::optional<RQDisplayEntityMap> entityMap)
    : m_entityMap(std::move(entityMap))
{
}
RQLegAction::~RQLegAction() = default;

const platform::ModelClass& RQLegAction::staticModelClass()
{
    static const auto cls = classBuilder("RQLegAction")
                                .property("type", &RQLegAction::m_type)
                                .property("displayEntity", &RQLegAction::m_displayEntity)
                                .property("entityMap", &RQLegAction::m_entityMap)
                                .build();
    return *cls;
}

std::shared_ptr<platform::ValueTransformer> RQLegAction::typeJSONTransformer()
{
    // The null row gives an absent type a number of its own, so the lookup in
    // updateWithPingResponse() needs no separate case for it.
    static const auto transformer = platform::ValueTransformer::valueMapping({
        { platform::Json(nullptr), kRQLegActionTypeNone },
        { "Pickup", kRQLegActionTypePickup },
        { "Dropoff", kRQLegActionTypeDropoff },
    });
    return transformer;
}

void RQLegAction::setType(std::uint64_t v) { setProperty(m_type, v); }
void RQLegAction::setDisplayEntity(std::shared_ptr<RQDisplayEntity> v) { setProperty(m_displayEntity, std::move(v)); }
void RQLegAction::setEntityMap(std::optional<RQDisplayEntityMap> v) { setProperty(m_entityMap, std::move(v)); }

void RQLegAction::updateWithPingResponse(const platform::Json* action)
{
    // Must be matched by the endUpdates() below on every path, since that call is what hands the
    // collected changes to the notification.
    beginUpdates();
    RQModel::updateWithPingResponse(action);

    // A type that is no text is looked up as null.
    auto type = validatedString(action, "type", className(), std::nullopt);
    setType(RQMappedNumber(*typeJSONTransformer(), type)); // kRQLegActionTypeNone for a type it does not know.

    // Stays null unless the lookup succeeds, and is set either way, so a party from an earlier
    // parse does not survive a reference that no longer matches.
    std::shared_ptr<RQDisplayEntity> entity;
    // The reference is read even when there is no map. With a map holding only "e1", {"type":
    // "Pickup", "entityRef": "e1"} gives type 1 and that party; "e9" gives type 1 and no party.
    if (auto reference = validatedString(action, "entityRef", className(), std::nullopt); reference && m_entityMap) {
        if (auto it = m_entityMap->find(*reference); it != m_entityMap->end())
            entity = it->second;
    }
    setDisplayEntity(std::move(entity));

    endUpdates([](RQModel& model, const RQChangeMap& changes) {
        postChangeNotification(model, kLegActionPropChangedNotification, kLegActionPropChangedKey,
            NotificationSender::Model, changes);
    });
}

} // namespace rider
