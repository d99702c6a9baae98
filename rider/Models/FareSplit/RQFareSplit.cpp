/*
 * Keeps the list of people sharing the current trip's fare and answers questions about it. Each
 * ping rebuilds the list from scratch: every object in "clients" becomes a new participant that
 * parses itself, and the finished list replaces the old one within a single update. The queries
 * read that stored list and cache nothing, while the seat limit is looked up afresh from the
 * application's trip and the rider's city, so it can change without a new list.
 */
#include "rider/Models/FareSplit/RQFareSplit.h"

#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQTrip.h"
#include "rider/Models/RQVehicleViewRider.h"

#include <algorithm>

namespace rider {

namespace {

RQModel::ChangeBlock changeBlock()
{
    return RQModel::standardChangeBlock(
        kFareSplitPropChangedNotification, kFareSplitPropChangedKey, RQModel::NotificationSender::Model);
}

// The product id of the application's current trip, as the unsigned decimal text the city keys its
// products by; none without a trip or an id.
std::optional<std::string> currentTripVehicleViewKey()
{
    const auto& sharedTrip = RQApplicationHooks::shared().sharedTrip;
    auto trip = sharedTrip ? sharedTrip() : nullptr;
    if (!trip || !trip->vehicleViewId())
        return std::nullopt;
    auto id = platform::jsonInt64(*trip->vehicleViewId());
    if (!id)
        return std::nullopt;
    // The cast turns a negative id into its unsigned 64-bit equivalent, so -1 becomes
    // "18446744073709551615" and not "-1". The text has to equal the city's key exactly, or
    // maxFareSplitClientsForTrip finds no product and gives 0.
    return std::to_string(static_cast<std::uint64_t>(*id));
}

} // namespace

RQFareSplit::RQFareSplit() = default;
RQFareSplit::~RQFareSplit() = default;

const platform::ModelClass& RQFareSplit::staticModelClass()
{
    static const auto cls = classBuilder("RQFareSplit").property("clients", &RQFareSplit::m_clients).build();
    return *cls;
}

void RQFareSplit::setClients(std::optional<Clients> v) { setProperty(m_clients, std::move(v)); }

void RQFareSplit::updateWithPingResponse(const platform::Json* fareSplit)
{
    beginUpdates();
    RQModel::updateWithPingResponse(fareSplit);

    std::optional<Clients> clients;
    // Anything but an object is passed on as nullptr, for which validatedArray gives nullptr
    // without a report, so the list ends as none.
    const platform::Json* split = fareSplit && fareSplit->is_object() ? fareSplit : nullptr;
    if (const platform::Json* elements = validatedArray(split, "clients", className())) {
        for (const auto& element : *elements) {
            // A participant that is no object has nothing to show.
            if (!element.is_object())
                continue;
            // Created only at the first object element, so an empty array, or one like [1, null],
            // leaves none and not an empty list.
            if (!clients)
                clients.emplace().reserve(elements->size());
            auto participant = std::make_shared<RQFareSplitRider>();
            participant->updateWithPingResponse(&element);
            clients->push_back(std::move(participant));
        }
    }
    setClients(std::move(clients));

    endUpdates(changeBlock());
}

void RQFareSplit::clear()
{
    beginUpdates();
    setClients(std::nullopt);
    endUpdates(changeBlock());
}

bool RQFareSplit::fareSplitIsOccurring() const { return m_clients && !m_clients->empty(); }

bool RQFareSplit::fareSplitIsFull() const
{
    std::uint64_t seats = 0;
    if (m_clients)
        seats = static_cast<std::uint64_t>(std::count_if(m_clients->begin(), m_clients->end(),
            [](const auto& client) { return client->clientIsUsingFareSplitSeat(); }));
    // Participants with Accepted, Pending and Declined hold 2 seats: full at a limit of 2, not at
    // 3. With a limit of 0 this is true even without participants, since 0 >= 0.
    return seats >= maxFareSplitClientsForTrip();
}

std::uint64_t RQFareSplit::maxFareSplitClientsForTrip() const
{
    auto key = currentTripVehicleViewKey();
    if (!key)
        return 0;
    const auto& vehicleViews = RQSharedCityRider()->vehicleViews();
    if (!vehicleViews)
        return 0;
    auto found = vehicleViews->find(*key);
    if (found == vehicleViews->end())
        return 0;
    auto product = std::dynamic_pointer_cast<RQVehicleViewRider>(found->second);
    // Negative limits are turned away before the cast below; -1 would otherwise become a huge
    // unsigned number and the split would never count as full.
    if (!product || !product->maxFareSplit() || *product->maxFareSplit() < 0)
        return 0;
    return static_cast<std::uint64_t>(*product->maxFareSplit());
}

bool RQFareSplit::selfIsFareSplitInitiator() const
{
    return m_clients && std::any_of(m_clients->begin(), m_clients->end(), [](const auto& client) {
        return client->isSelf() && client->isInitiator();
    });
}

std::shared_ptr<RQFareSplitRider> RQFareSplit::fareSplitClientSelf() const
{
    if (!m_clients)
        return nullptr;
    auto found = std::find_if(m_clients->begin(), m_clients->end(), [](const auto& client) { return client->isSelf(); });
    return found == m_clients->end() ? nullptr : *found;
}

std::shared_ptr<RQFareSplitRider> RQFareSplit::fareSplitClientInitiator() const
{
    if (!m_clients)
        return nullptr;
    auto found = std::find_if(
        m_clients->begin(), m_clients->end(), [](const auto& client) { return client->isInitiator(); });
    return found == m_clients->end() ? nullptr : *found;
}

} // namespace rider
