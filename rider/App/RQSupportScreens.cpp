/*
 * Plugs the support screens into two seams, so the account menu and the trip history can open them
 * without depending on their classes.
 */
#include "rider/App/RQSupportScreens.h"

#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/Support/RQSupportTripDetailViewController.h"
#include "rider/Support/RQSupportViewController.h"
#include "rider/Trip/RQTripHistoryScreensSeam.h"

namespace rider {

void RQInstallSupportScreens()
{
    // Both factories create a new screen per call and return it as a plain view controller.
    // Calling the installer again simply replaces them.
    RQAccountMenuScreensSeam::shared().makeSupportViewController = [](std::shared_ptr<RQSupportServer> server) {
        return std::static_pointer_cast<platform::ViewController>(RQSupportViewController::create(std::move(server)));
    };
    // The completion view controller is handed through unchanged.
    RQTripHistoryScreensSeam::shared().makeSupportTripDetailViewController
        = [](const std::shared_ptr<RQTripReceipt>& receipt, const std::shared_ptr<RQSupportServer>& server,
              const std::shared_ptr<platform::ViewController>& completionViewController) {
              return std::static_pointer_cast<platform::ViewController>(
                  RQSupportTripDetailViewController::create(receipt, server, completionViewController));
          };
}

} // namespace rider
