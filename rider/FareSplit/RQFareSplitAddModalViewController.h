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

} // namespace rider
