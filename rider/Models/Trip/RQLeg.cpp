/*
 * Parses one leg of a trip and resolves its place references against the maps it holds. A parse
 * opens an update level, sets the route, the places and the action through the setters, then
 * closes the level with the callback that posts the leg's notification. The maps have to be in
 * place before the parse: places are looked up during it and the entity map is handed to each
 * action, so setting a map later resolves nothing again.
 */
#include "rider/Models/Trip/RQLeg.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQDisplayEntity.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQTypeValidationReporter.h"

namespace rider {

namespace {

// Gives the map's own object, not a copy: two legs that name the same reference share one
// RQLocation.
std::shared_ptr<RQLocation> locationForReference(
    const platform::Json* leg, const char* key, const std::string& callerClass, const std::optional<RQLocationMap>& map)
{
    // Read before the map is tested, so the field goes through validation even when the leg has no
    // map.
    auto reference = validatedString(leg, key, callerClass, std::nullopt);
    if (!reference || !map)
        return nullptr;
    auto it = map->find(*reference);
    return it == map->end() ? nullptr : it->second;
}

} // namespace

RQLeg::RQLeg() = default;
RQLeg::RQLeg(std::optional<RQDisplayEntityMap> entities, std::optional<RQLocationMap> locations)
    : m_entities(std::move(entities))
    , m_locations(std::move(locations))
{
}
RQLeg::~RQLeg() = default;

const platform::ModelClass& RQLeg::staticModelClass()
{
    static const auto cls = classBuilder("RQLeg")
                                .property("startLocation", &RQLeg::m_startLocation)
                                .property("endLocation", &RQLeg::m_endLocation)
                                .property("encodedPolyline", &RQLeg::m_encodedPolyline)
                                .property("action", &RQLeg::m_action)
                                .property("entities", &RQLeg::m_entities)
                                .property("locations", &RQLeg::m_locations)
                                .build();
    return *cls;
}

void RQLeg::setStartLocation(std::shared_ptr<RQLocation> v) { setProperty(m_startLocation, std::move(v)); }
void RQLeg::setEndLocation(std::shared_ptr<RQLocation> v) { setProperty(m_endLocation, std::move(v)); }
void RQLeg::setEncodedPolyline(std::optional<std::string> v) { setProperty(m_encodedPolyline, std::move(v)); }
void RQLeg::setAction(std::shared_ptr<RQLegAction> v) { setProperty(m_action, std::move(v)); }
void RQLeg::setEntities(std::optional<RQDisplayEntityMap> v) { setProperty(m_entities, std::move(v)); }
void RQLeg::setLocations(std::optional<RQLocationMap> v) { setProperty(m_locations, std::move(v)); }

void RQLeg::updateWithPingResponse(const platform::Json* leg)
{
    // Paired with endUpdates() at the end. An early return added in between would leave the level
    // open and the notification unposted.
    beginUpdates();
    RQModel::updateWithPingResponse(leg);
    setEncodedPolyline(validatedString(leg, "encodedPolyline", className(), std::nullopt));
    setStartLocation(locationForReference(leg, "locationStartRef", className(), m_locations));
    setEndLocation(locationForReference(leg, "locationEndRef", className(), m_locations));

    // The service may list more than one action; the leg's own is the first.
    std::shared_ptr<RQLegAction> first;
    // Without a list the loop is skipped and the action is set to null below, which clears one
    // left by an earlier parse.
    if (const platform::Json* actions = validatedArray(leg, "actions", className())) {
        for (std::size_t i = 0; i < actions->size(); ++i) {
            const platform::Json& element = (*actions)[i];
            // An element that is no dictionary still stands for an action, one of no type for
            // nobody, so the next one does not take its place.
            if (!element.is_object() && !element.is_null()) {
                // Null is not reported, though it takes its place as an action all the same. For
                // [3, {"type": "Pickup"}] the report names "actions.0" and the leg's action is the
                // one of type None made for the 3, not the pickup.
                RQReportTypeValidationError(className(), platform::jsonClassName(element), "NSDictionary",
                    "actions." + std::to_string(i));
            }
            // Each action gets the leg's entity map at construction, because it looks up its party
            // while it is being parsed.
            auto action = std::make_shared<RQLegAction>(m_entities);
            action->updateWithPingResponse(element.is_object() ? &element : nullptr);
            if (!first)
                first = std::move(action);
        }
    }
    setAction(std::move(first));

    endUpdates([](RQModel& model, const RQChangeMap& changes) {
        postChangeNotification(
            model, kLegPropChangedNotification, kLegPropChangedKey, NotificationSender::Model, changes);
    });
}

} // namespace rider
