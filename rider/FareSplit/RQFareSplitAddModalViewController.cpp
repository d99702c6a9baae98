#include "rider/FareSplit/RQFareSplitAddModalViewController.h"

#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQRider.h"

#include <algorithm>

namespace rider {

RQFareSplitPickerSetup RQFareSplitPickerSetupForTrip()
{
    RQFareSplitPickerSetup setup;
    auto split = RQFareSplit::sharedInstance();
    const auto clients = split->clients().value_or(RQFareSplit::Clients {});
    const auto seats = static_cast<std::uint64_t>(
        std::count_if(clients.begin(), clients.end(), [](const auto& c) { return c && c->clientIsUsingFareSplitSeat(); }));
    // The rider takes a seat too once the split starts. Counted in signed steps: a product that
    // allows fewer splitters than that leaves no friend to pick, never a limit wrapped round.
    const std::uint64_t taken = seats == 0 ? 1 : seats;
    const std::uint64_t maximum = split->maxFareSplitClientsForTrip();
    setup.maximumNumberOfEntriesToSelect = maximum > taken ? maximum - taken : 0;
    for (const auto& client : clients) {
        if (client && client->mobileDigits())
            setup.alreadySelectedMobileNumbers.push_back(*client->mobileDigits());
    }
    const auto rider = RQSharedRider();
    if (!rider)
        return setup;
    for (const auto& splitter : rider->recentFareSplitters().value_or(RQRider::FareSplitters {})) {
        if (!splitter)
            continue;
        setup.fareSplitRecents.push_back(RQAddressBookEntry::entryForRecentFareSplitter(
            splitter->name().value_or(""), splitter->pictureURL().value_or(""), splitter->mobileDigits().value_or("")));
    }
    setup.footerString = rider->fareSplitFeeString().value_or("");
    return setup;
}

} // namespace rider
