#include "rider/App/RQPlaceholderScreens.h"

namespace rider {

RQWelcomeVideoViewController::RQWelcomeVideoViewController()
    : RQPlaceholderWithDelegate("RQWelcomeVideoViewController")
{
}

RQLoginViewController::RQLoginViewController(std::optional<std::string> email, bool showFacebookButton)
    : RQPlaceholderWithDelegate("RQLoginViewController")
    , m_email(std::move(email))
    , m_showFacebookButton(showFacebookButton)
{
}

RQCreateAccountViewController::RQCreateAccountViewController()
    : RQPlaceholderWithDelegate("RQCreateAccountViewController")
{
}

RQVerifyAccountViewController::RQVerifyAccountViewController(RQAccountInfo accountInfo)
    : RQPlaceholderWithDelegate("RQVerifyAccountViewController")
    , m_accountInfo(std::move(accountInfo))
{
}

RQAlipayVerificationViewController::RQAlipayVerificationViewController()
    : RQPlaceholderWithDelegate("RQAlipayVerificationViewController")
{
}

RQOTPVerificationViewController::RQOTPVerificationViewController(std::optional<std::string> paymentProfileUUID)
    : RQPlaceholderWithDelegate("RQOTPVerificationViewController")
    , m_paymentProfileUUID(std::move(paymentProfileUUID))
{
}

RQRequestViewController::RQRequestViewController()
    : RQRequestViewController("RQRequestViewController")
{
}

RQRequestViewController::RQRequestViewController(std::string className)
    : RQPlaceholderWithDelegate(std::move(className))
{
}

void RQRequestViewController::layoutForState(bool animated)
{
    m_calls.push_back("layoutForState " + std::to_string(animated ? 1 : 0));
}

void RQRequestViewController::didUpdateModelWithPing()
{
    m_calls.push_back("didUpdateModelWithPing");
}

void RQRequestViewController::showPendingModal()
{
    m_calls.push_back("showPendingModal");
}

void RQRequestViewController::setShouldShowAddMoneyPrompt(bool show)
{
    m_shouldShowAddMoneyPrompt = show;
    m_calls.push_back("setShouldShowAddMoneyPrompt " + std::to_string(show ? 1 : 0));
}

void RQRequestViewController::setPickupLocationAndUpdateMapWithLocation(std::shared_ptr<RQLocation>)
{
    m_calls.push_back("setPickup");
}

void RQRequestViewController::setDestination(std::shared_ptr<RQLocation>)
{
    m_calls.push_back("setDestination");
}

void RQRequestViewController::goToConfirmScreenWithVehicleViewWithUUID(
    const std::string& uuid, const std::optional<std::string>&)
{
    m_calls.push_back("goToConfirm " + uuid);
}

RQNewRequestViewController::RQNewRequestViewController()
    : RQRequestViewController("RQNewRequestViewController")
{
}

} // namespace rider
