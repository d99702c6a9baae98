#include "rider/App/RQPlaceholderScreens.h"

namespace rider {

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

} // namespace rider
