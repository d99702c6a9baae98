// The request screen's confirm step and dispatching display, as far as the looking state needs
// them: leaving the confirm step dresses the title bar for looking again.

#include "rider/Request/RQRequestViewController.h"

namespace rider {

void RQRequestViewController::goToConfirmScreenWithVehicleViewWithUUID(const std::string&, const std::optional<std::string>&) { }

void RQRequestViewController::transitionFromConfirmStateAnimated(bool, std::function<void(bool)> completion)
{
    if (completion)
        completion(true);
}

void RQRequestViewController::cancelPickupConfirmation() { }

void RQRequestViewController::cancelTitleBarButtonTouchUpInside() { }

void RQRequestViewController::showPromoAlertViewButtonTouchUpInside() { }

void RQRequestViewController::setDispatchProgressViewVisible(bool, std::function<void()> fadeCompletion)
{
    if (fadeCompletion)
        fadeCompletion();
}

void RQRequestViewController::showMobileVerificationViewController() { }

void RQRequestViewController::showAddMoneyPrompt() { }

} // namespace rider
