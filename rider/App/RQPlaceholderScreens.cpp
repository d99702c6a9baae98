#include "rider/App/RQPlaceholderScreens.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"

namespace rider {

RQWelcomeVideoViewController::RQWelcomeVideoViewController()
    : RQPlaceholderWithDelegate("RQWelcomeVideoViewController")
{
}

void RQWelcomeVideoViewController::viewDidLoad()
{
    RQPlaceholderWithDelegate::viewDidLoad();
    constexpr unsigned kLoginButtonStyle = 10;
    auto login = RQButton::buttonWithStyle(kLoginButtonStyle);
    login->setTitle(localizedCapitals("log_in"), platform::ControlState::Normal);
    login->setAccessibilityIdentifier("welcome.login");
    login->addTarget(this,
        [](RQWelcomeVideoViewController& self, platform::Control&) {
            auto protector = self.shared_from_this();
            if (auto delegate = self.delegate())
                delegate->didSelectLogin(self);
        },
        platform::ControlEvent::TouchUpInside);
    view()->addSubview(login);
    m_loginButton = login;
}

void RQWelcomeVideoViewController::viewWillLayoutSubviews()
{
    RQPlaceholderWithDelegate::viewWillLayoutSubviews();
    const auto& bounds = view()->bounds();
    m_loginButton->setFrame({ 9, bounds.height() - 9 - RQButton::height(), bounds.width() - 18, RQButton::height() });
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

} // namespace rider
