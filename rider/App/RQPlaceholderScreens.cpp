#include "rider/App/RQPlaceholderScreens.h"

namespace rider {

RQLoginViewController::RQLoginViewController(std::optional<std::string> email, bool showFacebookButton)
    : RQPlaceholderWithDelegate("RQLoginViewController")
    , m_email(std::move(email))
    , m_showFacebookButton(showFacebookButton)
{
}

} // namespace rider
