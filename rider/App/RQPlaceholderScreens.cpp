#include "rider/App/RQPlaceholderScreens.h"

#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

namespace rider {

RQPlaceholderScreen::RQPlaceholderScreen(std::string className)
    : m_className(std::move(className))
{
    setTitle(m_className);
}

void RQPlaceholderScreen::viewDidLoad()
{
    RQViewController::viewDidLoad();
    setTitleBarHidden(true);
    view()->setBackgroundColor(RQColor::tavoGrey20());
    m_nameLabel = platform::Label::create();
    m_nameLabel->setText(m_className);
    m_nameLabel->setFont(RQFont::h1());
    m_nameLabel->setTextColor(RQColor::tavoBlack100());
    m_nameLabel->setTextAlignment(platform::TextAlignment::Center);
    view()->addSubview(m_nameLabel);
}

void RQPlaceholderScreen::viewWillLayoutSubviews()
{
    RQViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    m_nameLabel->setFrame({ 0, bounds.size.height / 2 - 20, bounds.size.width, 40 });
}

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

RQNewRequestViewController::RQNewRequestViewController()
    : RQRequestViewController("RQNewRequestViewController")
{
}

} // namespace rider
