/*
 * Picks the alert's title, then builds and shows the alert before handing it back.
 */
#include "rider/App/RQShowNetworkErrorAlert.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQAlertController.h"

namespace rider {

std::shared_ptr<RQAlertController> RQShowNetworkErrorAlert(const std::optional<std::string>& message)
{
    // An empty message counts as no message, which keeps the alert from appearing with a blank
    // title.
    auto title = message && !message->empty() ? *message
                                              : RQSharedLocalizationRider()->localizationForStringKey("network_error");
    auto alert = RQAlertController::alertControllerWithTitle(title, "", 0);
    alert->show();
    return alert;
}

} // namespace rider
