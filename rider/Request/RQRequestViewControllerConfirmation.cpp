// The request screen's confirm step and dispatching display, as far as the looking state needs
// them: leaving the confirm step dresses the title bar for looking again.

#include "rider/Request/RQRequestViewController.h"

namespace rider {

void RQRequestViewController::goToConfirmScreenWithVehicleViewWithUUID(const std::string&, const std::optional<std::string>&) { }

void RQRequestViewController::transitionFromConfirmStateAnimated(bool animated, std::function<void(bool)> completion)
{
    m_state.isConfirmingRequest = false;
    // The bar stays bare while the side menu shows; the next set-up dresses it.
    if (!isShowingMenu())
        setupTitleBarForLooking(animated);
    if (completion)
        completion(true);
}

void RQRequestViewController::cancelPickupConfirmation()
{
    transitionFromConfirmStateAnimated(true, nullptr);
}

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
