#pragma once

// The fare split invitation: a modal holding a navigation stack whose root is the contact picker,
// set up for the trip's split (as many friends as seats are left, the numbers already in the split
// shown as chosen, the rider's recent splitters first, the split's fee as a note). Sending the
// chosen numbers pushes the outcome screen, which invites them; cancel closes the modal, and so
// does the end of the trip. Main thread only.
//
//   auto modal = RQFareSplitAddModalViewController::create();
//   modal->setModalDelegate(requestScreen);
//   requestScreen->presentViewController(modal, platform::Animated::Yes);

#include "rider/FareSplit/RQAddressBookEntry.h"
#include "rider/FareSplit/RQAddressBookSelectionViewController.h"
#include "rider/FareSplit/RQFareSplitConfirmFriendsViewController.h"
#include "rider/UI/RQModalViewController.h"

#include "platform/foundation/NotificationCenter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rider {

// How the trip's split sets the picker up.
struct RQFareSplitPickerSetup {
    // The product's maximum less the seats taken (and less the rider's own while no one holds a
    // seat yet), never below 0: a product without splitters allows no friend at all.
    std::uint64_t maximumNumberOfEntriesToSelect { 0 };
    // Every participant's digits, whatever its status.
    std::vector<std::string> alreadySelectedMobileNumbers;
    // One entry per recent splitter of the rider, in order.
    std::vector<std::shared_ptr<RQAddressBookEntry>> fareSplitRecents;
    // The split's fee text; empty for none.
    std::string footerString;
};
RQFareSplitPickerSetup RQFareSplitPickerSetupForTrip();

class RQNavigationController;

class RQFareSplitAddModalViewController final : public RQModalViewController,
                                                public RQAddressBookSelectionViewDelegate,
                                                public RQFareSplitInvitationStack {
public:
    static std::shared_ptr<RQFareSplitAddModalViewController> create();
    RQFareSplitAddModalViewController();
    ~RQFareSplitAddModalViewController() override;

    std::optional<std::string> analyticsImpressionEventName() const override { return "fare_split"; }
    // None before the view has loaded.
    const std::shared_ptr<RQNavigationController>& navigation() const { return m_navigation; }

    // A new picker set up for the trip's split (RQFareSplitPickerSetupForTrip), answering here.
    std::shared_ptr<platform::ViewController> addressBookSelectionViewController() override;

    void viewDidLoad() override;

    // RQAddressBookSelectionViewDelegate
    void addressBookSelectionViewDidCancel(RQAddressBookSelectionViewController&) override;
    void addressBookSelectionViewDidCompleteWithSelectedAddressBookEntries(
        RQAddressBookSelectionViewController&, const std::vector<std::shared_ptr<RQAddressBookEntry>>&) override;

private:
    void _clientPropertiesChanged(const platform::Notification&);

    std::shared_ptr<RQNavigationController> m_navigation;
    platform::ObserverToken m_riderObserver;
};

} // namespace rider
