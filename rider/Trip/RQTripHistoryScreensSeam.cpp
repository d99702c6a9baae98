/*
 * Builds the support screen of a trip through the shared seam when a maker is set there. Otherwise
 * it calls the placeholder maker without a check, so that one must be set, and
 * completionViewController goes unused.
 */
#include "rider/Trip/RQTripHistoryScreensSeam.h"

namespace rider {

std::shared_ptr<platform::ViewController> RQMakeSupportTripDetailViewController(const std::shared_ptr<RQTripReceipt>& receipt,
    const std::shared_ptr<RQSupportServer>& server, const std::shared_ptr<platform::ViewController>& completionViewController)
{
    auto& seams = RQTripHistoryScreensSeam::shared();
    if (seams.makeSupportTripDetailViewController)
        return seams.makeSupportTripDetailViewController.function()(receipt, server, completionViewController);
    return seams.makePlaceholderViewController("RQSupportTripDetailViewController", receipt, server);
}

} // namespace rider
