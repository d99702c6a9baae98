/*
 * Loads the privacy policy into the base class's web view and titles the bar. The base
 * viewDidLoad() has to run first, as it puts the web view on the screen and connects the title
 * bar.
 */
#include "rider/Legal/RQPrivacyViewController.h"

#include "rider/Models/RQLocalizationRider.h"

namespace rider {

std::shared_ptr<RQPrivacyViewController> RQPrivacyViewController::create()
{
    return std::make_shared<RQPrivacyViewController>();
}

std::string RQPrivacyViewController::localizedScreenName()
{
    return localized("privacy_policy");
}

std::string RQPrivacyViewController::contentURL()
{
    return legalPageURL("/legal/%@/privacy?plain=true");
}

void RQPrivacyViewController::viewDidLoad()
{
    RQWebViewController::viewDidLoad();
    loadURL(contentURL());
    updateStrings();
}

void RQPrivacyViewController::updateStrings()
{
    // Touches the title bar alone, so calling it again does not reload the page.
    setUpTitleBar(localizedCapitals("privacy_policy"));
}

} // namespace rider
