/*
 * Gives the confirm step a factory that creates a fare quote flow from the step's input on each
 * call and names the step as the receiver of the flow's answers.
 */
#include "rider/App/RQFareEstimateScreens.h"

#include "rider/Request/RQConfirmScreenSeam.h"
#include "rider/Request/RQFareQuoteFlowViewController.h"

namespace rider {

void RQInstallFareEstimateScreens()
{
    RQConfirmScreenSeam::shared().makeFareQuoteFlowViewController
        = [](const RQConfirmScreenSeam::FareQuoteInput& input, RQConfirmScreenSeam::Answers answers) {
              auto flow = RQFareQuoteFlowViewController::create(input.locationSearch, input.token, input.paymentInfo,
                  input.vehicleViewID, input.fareID, input.showAcceptSurgeButton, input.pickupLocation, input.dropoffLocation);
              // The step is held weakly. If it is already gone, the flow is still returned, only
              // without delegates.
              if (auto confirm = answers.lock()) {
                  flow->setFareEstimateDelegate(std::static_pointer_cast<RQFareEstimateViewControllerDelegate>(confirm));
                  flow->setModalDelegate(std::static_pointer_cast<RQModalViewControllerDelegate>(confirm));
              }
              return std::static_pointer_cast<platform::ViewController>(flow);
          };
}

} // namespace rider
