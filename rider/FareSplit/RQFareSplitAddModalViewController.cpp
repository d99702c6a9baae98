/*
 * Works out from the shared split and rider how many friends may still be invited, and runs the
 * invitation as a navigation stack inside a modal. Loading the view builds the picker from that
 * setup and makes it the root of the stack. The picker answers through its delegate calls: a
 * cancel closes the modal, a completion turns the chosen entries into plain numbers and pushes the
 * confirm screen. That push needs the stack, which exists only once the view has loaded. Instances
 * must come from create(), since the constructor alone does not watch for the end of the trip.
 */
#include "rider/FareSplit/RQFareSplitAddModalViewController.h"

#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/UI/RQNavigationController.h"

#include "platform/foundation/Locale.h"

#include <algorithm>
#include <limits>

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
    // With a maximum of 4, no seat held gives taken 1 and leaves 3 friends; two seats held leave
    // 2. A maximum of 0 fails the comparison and gives 0 instead of an unsigned wrap.
    const std::uint64_t maximum = split->maxFareSplitClientsForTrip();
    setup.maximumNumberOfEntriesToSelect = maximum > taken ? maximum - taken : 0;
    // Clients without a seat are listed too, so this list can be longer than the seats counted
    // above.
    for (const auto& client : clients) {
        if (client && client->mobileDigits())
            setup.alreadySelectedMobileNumbers.push_back(*client->mobileDigits());
    }
    // Without a rider the limit and the chosen numbers still stand; only the recents and the
    // footer stay empty.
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

std::shared_ptr<RQFareSplitAddModalViewController> RQFareSplitAddModalViewController::create()
{
    auto modal = std::make_shared<RQFareSplitAddModalViewController>();
    // Registered here and not in the constructor, because the block needs the shared_ptr that
    // exists only after make_shared returns.
    modal->m_riderObserver = platform::NotificationCenter::defaultCenter().addObserver(kRiderPropChangedNotification, nullptr,
        platform::weakBlock(modal, [](RQFareSplitAddModalViewController& self, const platform::Notification& n) {
            self._clientPropertiesChanged(n);
        }));
    return modal;
}

RQFareSplitAddModalViewController::RQFareSplitAddModalViewController() = default;
RQFareSplitAddModalViewController::~RQFareSplitAddModalViewController() = default;

// Each call reads the split and rider afresh; a picker made earlier keeps the values it was given.
std::shared_ptr<platform::ViewController> RQFareSplitAddModalViewController::addressBookSelectionViewController()
{
    const auto setup = RQFareSplitPickerSetupForTrip();
    auto picker = RQAddressBookSelectionViewController::create();
    // The setup counts in 64 bits and the picker takes an unsigned. Without the clamp a narrowing
    // cast keeps only the low bits, so with a 32-bit unsigned 4294967296 would become 0.
    picker->setMaximumNumberOfEntriesToSelect(static_cast<unsigned>(
        std::min<std::uint64_t>(setup.maximumNumberOfEntriesToSelect, std::numeric_limits<unsigned>::max())));
    picker->setAlreadySelectedMobileNumbers(setup.alreadySelectedMobileNumbers);
    picker->setFareSplitRecents(setup.fareSplitRecents);
    picker->setTitle(localized("fare_split_invite_friends_title"));
    picker->setRightButtonTitle(localized("send_button_title"));
    // The picker holds its delegate weakly, so the modal can own the picker through the stack
    // without a reference cycle.
    picker->setDelegate(std::static_pointer_cast<RQAddressBookSelectionViewDelegate>(sharedAs<RQFareSplitAddModalViewController>()));
    // An empty text leaves the picker's optional footer unset.
    if (!setup.footerString.empty())
        picker->setFooterString(setup.footerString);
    return picker;
}

void RQFareSplitAddModalViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    setTitleBarHidden(true);
    m_navigation = RQNavigationController::create(addressBookSelectionViewController(), RQNavigationController::kBackgroundPicture);
    m_navigation->setNavigationBarHidden(true);
    addChildViewController(m_navigation);
    const auto& navigationView = m_navigation->view();
    navigationView->setFrame(view()->bounds());
    navigationView->setAutoresizingMask(platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    view()->addSubview(navigationView);
    m_navigation->didMoveToParentViewController(sharedAs<platform::ViewController>());
}

void RQFareSplitAddModalViewController::addressBookSelectionViewDidCancel(RQAddressBookSelectionViewController&)
{
    // Only the picker's cancel records this event; closing at the end of the trip does not.
    RQSharedAnalyticsRider()->registerEvent(RQAnalyticsEventComponents::tapEventWithName("fare_split_cancel"));
    closeModalViewController();
}

void RQFareSplitAddModalViewController::addressBookSelectionViewDidCompleteWithSelectedAddressBookEntries(
    RQAddressBookSelectionViewController&, const std::vector<std::shared_ptr<RQAddressBookEntry>>& entries)
{
    std::vector<std::string> numbers;
    for (const auto& entry : entries) {
        if (!entry)
            continue;
        // One entry adds a number for each usable record, so two records give two numbers. A
        // record whose number is absent or not a string adds none.
        for (const auto& record : entry->phoneNumbers()) {
            const platform::Json* number = platform::jsonFind(record, kRQAddressBookEntryPhoneNumberUnformattedKey);
            if (number && number->is_string())
                numbers.push_back(number->get<std::string>());
        }
    }
    auto confirm = RQFareSplitConfirmFriendsViewController::create();
    confirm->setMobileNumbers(std::move(numbers));
    confirm->setPresentingModalViewController(sharedAs<RQModalViewController>());
    m_navigation->pushViewController(confirm, platform::Animated::Yes);
}

void RQFareSplitAddModalViewController::_clientPropertiesChanged(const platform::Notification&)
{
    // The trip is over: nothing is left to split.
    const auto rider = RQSharedRider();
    // The notification's content is ignored and the shared rider read instead. A missing rider
    // leaves the modal open.
    if (rider && !rider->isOnTrip())
        closeModalViewController();
}

} // namespace rider
