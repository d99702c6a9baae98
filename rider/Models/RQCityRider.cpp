/*
 * Adds a default product id and a display order to the base city and works out which product to
 * select first. A ping is handled inside one update level: the base fills the products, the two
 * rider properties follow, and the page caches are rebuilt from the result. The order holds ids
 * alone, so orderedVehicleViews() looks them up in the base's map, and initialVehicleViewId()
 * weighs that list against the default and the rider's saved choice.
 */
#include "rider/Models/RQCityRider.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQPersonUserDefaults.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQVehicleView.h"
#include "rider/Models/StringAdditions.h"
#include "rider/Models/Request/RQHTMLCache.h"

#include <algorithm>

namespace rider {

namespace {

bool containsID(const std::vector<platform::Json>& ids, const platform::Json& id)
{
    return std::any_of(ids.begin(), ids.end(), [&](const platform::Json& each) { return platform::jsonEqual(each, id); });
}

// The product id the signed-in rider chose last; none without a signed-in rider.
std::optional<platform::Json> savedVehicleViewID()
{
    auto person = RQPersonWithCredentials::existingSharedInstance();
    if (!person)
        return std::nullopt;
    return RQPersonUserDefaults::objectForKey(kRQVehicleViewIdRiderSetting, person->uuid(), person->legacyIdentifier());
}

} // namespace

RQCityRider::RQCityRider() = default;
RQCityRider::~RQCityRider() = default;

const platform::ModelClass& RQCityRider::staticModelClass()
{
    static const auto cls = classBuilder("RQCityRider")
                                .property("defaultVehicleViewID", &RQCityRider::m_defaultVehicleViewID)
                                .property("vehicleViewOrder", &RQCityRider::m_vehicleViewOrder)
                                .build();
    return *cls;
}

std::shared_ptr<RQCityRider> RQCityRider::sharedInstance()
{
    platform::assertMainThread();
    return platform::SharedInstances::get<RQCityRider>();
}

void RQCityRider::destroySharedInstance()
{
    platform::assertMainThread();
    platform::SharedInstances::destroy<RQCityRider>();
}

std::shared_ptr<RQCityRider> RQSharedCityRider()
{
    return RQCityRider::sharedInstance();
}

void RQCityRider::setDefaultVehicleViewID(std::optional<std::int64_t> v) { setProperty(m_defaultVehicleViewID, v); }
void RQCityRider::setVehicleViewOrder(std::optional<std::vector<platform::Json>> v)
{
    setProperty(m_vehicleViewOrder, std::move(v));
}

void RQCityRider::clear()
{
    RQCity::clear();
    setDefaultVehicleViewID(std::nullopt);
    setVehicleViewOrder(std::nullopt);
}

void RQCityRider::updateWithPingResponse(const platform::Json* city)
{
    // Opened before the base's parse so that its changes and the ones set below share one level;
    // it must stay paired with the endUpdates() at the end.
    beginUpdates();
    RQCity::updateWithPingResponse(city);

    setDefaultVehicleViewID(validatedInt64(city, "defaultVehicleViewId", className(), 0));
    std::optional<std::vector<platform::Json>> order;
    if (const platform::Json* ids = validatedArray(city, "vehicleViewsOrder", className()))
        order.emplace(ids->begin(), ids->end());
    // When validatedArray gives nothing, the order becomes none, so an earlier ping's order does
    // not linger.
    setVehicleViewOrder(std::move(order));

    // Has to follow the base's parse, since both caches are built from the products that parse has
    // just set.
    auto cache = RQHTMLCache::sharedInstance();
    cache->updateSurgeHTMLCache(vehicleViews());
    cache->updateConfirmHTMLCache(vehicleViews());

    // The base queued the city's change block; it announces both levels' changes at once.
    endUpdates();
}

RQCityRider::VehicleViewList RQCityRider::orderedVehicleViews() const
{
    VehicleViewList ordered;
    if (!m_vehicleViewOrder || !vehicleViews())
        return ordered;
    // The map is keyed by text, so each id is converted before the lookup. With products "1" and
    // "3", the order 3, 9, 1 gives the products 3 and 1; an id listed twice gives its product
    // twice.
    for (const auto& id : *m_vehicleViewOrder) {
        auto found = vehicleViews()->find(RQTextOfValue(id));
        if (found != vehicleViews()->end())
            ordered.push_back(found->second);
    }
    return ordered;
}

std::optional<platform::Json> RQCityRider::initialVehicleViewId() const
{
    std::optional<platform::Json> candidate;
    if (m_defaultVehicleViewID)
        candidate = platform::Json(*m_defaultVehicleViewID);

    const auto ordered = orderedVehicleViews();
    // Without an order the list is empty, so the saved choice is not even read and the default
    // stands. With products 1 and 2 on offer, default 1 and saved 2, the candidate becomes 2.
    if (ordered.size() >= 2) {
        const auto saved = savedVehicleViewID();
        if (saved && platform::jsonIsNumber(*saved)) {
            const bool offered = std::any_of(ordered.begin(), ordered.end(), [&](const auto& vehicleView) {
                return vehicleView->identifier() && platform::jsonEqual(*vehicleView->identifier(), *saved);
            });
            if (offered)
                candidate = saved;
        }
    }

    // Checked against the order's ids, not the products found for them. A ping without a default
    // leaves 0 as the candidate, so the order 5, 7 yields 5.
    if (m_vehicleViewOrder && !m_vehicleViewOrder->empty() && !(candidate && containsID(*m_vehicleViewOrder, *candidate)))
        candidate = m_vehicleViewOrder->front();
    return candidate;
}

} // namespace rider
