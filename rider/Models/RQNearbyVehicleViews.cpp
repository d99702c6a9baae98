/*
 * Turns the answer's table of nearby vehicles into one entry object per key and tells observers
 * when it is done. The table's parse drops the old entries, lets each new entry parse its own ETA,
 * texts and vehicle paths, then closes its update level with a block that posts the notification.
 * Inside a bulk update that post waits for the outermost end, though the new entries can already
 * be read.
 */
#include "rider/Models/RQNearbyVehicleViews.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQModelLists.h"
#include "rider/Models/RQVehiclePathPoint.h"

namespace rider {

namespace {

// The path every product shows while an employee has enabled every product.
constexpr const char* kFakeVehiclePathKey = "fakeVehiclePath";

} // namespace

RQNearbyVehicleView::RQNearbyVehicleView() = default;
RQNearbyVehicleView::~RQNearbyVehicleView() = default;

const platform::ModelClass& RQNearbyVehicleView::staticModelClass()
{
    static const auto cls = classBuilder("RQNearbyVehicleView")
                                .property("ETA", &RQNearbyVehicleView::m_ETA)
                                .property("ETAString", &RQNearbyVehicleView::m_ETAString)
                                .property("shortETAString", &RQNearbyVehicleView::m_shortETAString)
                                .property("sorryMessage", &RQNearbyVehicleView::m_sorryMessage)
                                .build();
    return *cls;
}

void RQNearbyVehicleView::setETA(std::optional<double> v) { setProperty(m_ETA, v); }
void RQNearbyVehicleView::setETAString(std::optional<std::string> v) { setProperty(m_ETAString, std::move(v)); }
void RQNearbyVehicleView::setShortETAString(std::optional<std::string> v) { setProperty(m_shortETAString, std::move(v)); }
void RQNearbyVehicleView::setSorryMessage(std::optional<std::string> v) { setProperty(m_sorryMessage, std::move(v)); }
void RQNearbyVehicleView::setVehiclePaths(std::optional<VehiclePaths> v) { m_vehiclePaths = std::move(v); }

// Leaves the numeric ETA, the apology and the paths as they were.
void RQNearbyVehicleView::clearETAStrings()
{
    setETAString(std::nullopt);
    setShortETAString(std::nullopt);
}

void RQNearbyVehicleView::updateWithPingResponse(const platform::Json* entry)
{
    RQModel::updateWithPingResponse(entry);
    // Each setter runs on every parse with none as its fallback, so parsing an entry again keeps
    // no value from the previous answer.
    setETA(validatedDouble(entry, "minEta", className(), std::nullopt));
    setShortETAString(validatedString(entry, "etaStringShort", className(), std::nullopt));
    setETAString(validatedString(entry, "etaString", className(), std::nullopt));
    setSorryMessage(validatedString(entry, "sorryMsg", className(), std::nullopt));

    VehiclePaths paths;
    if (const platform::Json* vehicles = validatedDictionary(entry, "vehiclePaths", className())) {
        // Read once per entry, so all its paths are shifted by the same rule.
        const auto shiftRule = RQCoordinateShiftRule::current();
        for (auto it = vehicles->begin(); it != vehicles->end(); ++it) {
            const platform::Json* points = validatedArray(vehicles, it.key(), className());
            if (!points)
                continue;
            // The key carries the vehicle's id into error reports: a third point of vehicle "a1"
            // that is no dictionary is reported under "vehiclePaths.a1.2", and the other points
            // are kept.
            auto path = RQModelsFromDictionaries<RQVehiclePathPoint>(
                *points, className(), "vehiclePaths." + it.key(), shiftRule);
            if (!path.empty())
                paths.emplace(it.key(), std::move(path));
        }
    }
    // Must follow the loop: real paths take precedence over the placeholder, which has a key but
    // no points.
    if (paths.empty() && RQDeveloperOverrides()->enableAllCarTypesAndDisableSurge())
        paths.emplace(kFakeVehiclePathKey, PathPoints {});
    setVehiclePaths(paths.empty() ? std::nullopt : std::optional<VehiclePaths>(std::move(paths)));
}

RQNearbyVehicleViews::RQNearbyVehicleViews() = default;
RQNearbyVehicleViews::~RQNearbyVehicleViews() = default;

// The entries are not registered as a property, so the recorder's changes say nothing about them.
const platform::ModelClass& RQNearbyVehicleViews::staticModelClass()
{
    static const auto cls = classBuilder("RQNearbyVehicleViews").build();
    return *cls;
}

std::shared_ptr<RQNearbyVehicleView> RQNearbyVehicleViews::nearbyVehicleView(const std::string& vehicleViewID) const
{
    auto it = m_properties.find(vehicleViewID);
    return it == m_properties.end() ? nullptr : it->second;
}

// Ids come in the map's text order, not numeric order: "10" precedes "8".
std::vector<std::string> RQNearbyVehicleViews::nearbyVehicleViewIds() const
{
    std::vector<std::string> ids;
    ids.reserve(m_properties.size());
    for (const auto& [id, entry] : m_properties)
        ids.push_back(id);
    return ids;
}

void RQNearbyVehicleViews::postNotificationOfChange()
{
    platform::NotificationCenter::defaultCenter().post(kNearbyVehicleViewNotification, sharedAs<RQNearbyVehicleViews>());
}

void RQNearbyVehicleViews::updateWithPingResponse(const platform::Json* nearbyVehicles)
{
    beginUpdates();
    RQModel::updateWithPingResponse(nearbyVehicles);

    // Entries handed out earlier live on with their old values while someone holds them; look them
    // up again after a parse.
    m_properties.clear();
    if (nearbyVehicles && nearbyVehicles->is_object()) {
        for (auto it = nearbyVehicles->begin(); it != nearbyVehicles->end(); ++it) {
            auto entry = std::make_shared<RQNearbyVehicleView>();
            // The entry is stored whatever its value holds, so a key with an unusable value still
            // counts among the ids.
            entry->updateWithPingResponse(validatedDictionary(nearbyVehicles, it.key(), className()));
            m_properties.emplace(it.key(), std::move(entry));
        }
    }

    // Ignores the change map, which would be empty even after a rebuild. Two parses within one
    // bulk update queue two blocks, so observers hear twice and both times find the later table.
    endUpdates([](RQModel& model, const RQChangeMap&) {
        static_cast<RQNearbyVehicleViews&>(model).postNotificationOfChange();
    });
}

} // namespace rider
