#pragma once

// What the trip history, the trip details and the receipt popup reach beyond their folder: the
// application's details class, which the history opens (the application's class hook), and the
// support screen of one trip, which the history opens when a trip is chosen to report a problem and
// the details open from their report button. Until the support screens exist the composition lists
// that seam as waiting and the screens push a labelled stand-in of its class instead, which the
// application makes. Main thread only.
//
//   RQTripHistoryScreensSeam::shared().makeTripDetailsViewController = [](auto receipt, auto server) { ... };

#include "platform/foundation/Seam.h"

#include <memory>
#include <string>

namespace platform {
class ViewController;
}

namespace rider {

class RQSupportServer;
class RQTripReceipt;

struct RQTripHistoryScreensSeam : platform::SeamHolder<RQTripHistoryScreensSeam> {
    // The details screen of one past trip, of the application's class.
    platform::Seam<std::shared_ptr<platform::ViewController>(
        const std::shared_ptr<RQTripReceipt>&, const std::shared_ptr<RQSupportServer>&)>
        makeTripDetailsViewController { "RQTripHistoryScreensSeam.makeTripDetailsViewController" };
    // The support screen of one past trip; `completionViewController` is the screen it returns to
    // once the report is sent.
    platform::Seam<std::shared_ptr<platform::ViewController>(const std::shared_ptr<RQTripReceipt>&,
        const std::shared_ptr<RQSupportServer>&, const std::shared_ptr<platform::ViewController>& completionViewController)>
        makeSupportTripDetailViewController { "RQTripHistoryScreensSeam.makeSupportTripDetailViewController" };
    // A labelled stand-in for a screen of the class named, shown where its seam still waits; a
    // stand-in of a support screen of one trip shows that trip's receipt as the support screens do.
    platform::Seam<std::shared_ptr<platform::ViewController>(const std::string& className,
        const std::shared_ptr<RQTripReceipt>&, const std::shared_ptr<RQSupportServer>&)>
        makePlaceholderViewController { "RQTripHistoryScreensSeam.makePlaceholderViewController" };
};

// The support screen of `receipt`, or its labelled stand-in while the support screens wait.
std::shared_ptr<platform::ViewController> RQMakeSupportTripDetailViewController(const std::shared_ptr<RQTripReceipt>&,
    const std::shared_ptr<RQSupportServer>&, const std::shared_ptr<platform::ViewController>& completionViewController);

} // namespace rider
