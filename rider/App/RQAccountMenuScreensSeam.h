#pragma once

// The screens of later work that the account menu and the about screen open: promotion code
// entry, invitations, support, the legal pages and the employee settings, and whether the regional
// notices page applies. The composition fills each seam once its class exists; until then the
// menu pushes a labelled stand-in named after the class (an empty seam is logged), so every row
// works and a test sees what was opened.
//
//   auto& seams = RQAccountMenuScreensSeam::shared();
//   auto screen = seams.makeShareViewController ? seams.makeShareViewController() : nullptr;
//
// Main thread only.

#include "platform/foundation/Seam.h"

#include <memory>

namespace platform {
class ViewController;
}

namespace rider {

class RQSupportServer;

struct RQAccountMenuScreensSeam : platform::SeamHolder<RQAccountMenuScreensSeam> {
    using Screen = std::shared_ptr<platform::ViewController>;

    platform::Seam<Screen()> makePromoCodeViewController { "RQAccountMenuScreensSeam.makePromoCodeViewController" };
    platform::Seam<Screen()> makeShareViewController { "RQAccountMenuScreensSeam.makeShareViewController" };
    // The support home screen on a support client for the rider where the rider is.
    platform::Seam<Screen(std::shared_ptr<RQSupportServer>)> makeSupportViewController {
        "RQAccountMenuScreensSeam.makeSupportViewController"
    };
    // The older paged help screens.
    platform::Seam<Screen()> makeOldSupportViewController { "RQAccountMenuScreensSeam.makeOldSupportViewController" };
    // The legal pages of `infoType` (RQLegalInfoType bits).
    platform::Seam<Screen(unsigned infoType)> makeLegalViewController { "RQAccountMenuScreensSeam.makeLegalViewController" };
    platform::Seam<Screen()> makeDeveloperViewController { "RQAccountMenuScreensSeam.makeDeveloperViewController" };
    // Whether the regional "other notices" page applies to the rider.
    platform::Seam<bool()> otherNoticesShouldShow { "RQAccountMenuScreensSeam.otherNoticesShouldShow" };
};

} // namespace rider
