/*
 * Loads the terms page into the base class's web view and titles the bar. The base viewDidLoad()
 * runs first, because it places the web view and connects the title bar's back button.
 */
#include "rider/Legal/RQTermsViewController.h"

#include "rider/Models/RQLocalizationRider.h"

namespace rider {

std::shared_ptr<RQTermsViewController> RQTermsViewController::create()
{
    return std::make_shared<RQTermsViewController>();
}

std::string RQTermsViewController::localizedScreenName()
{
    return localized("terms_conditions");
}

std::string RQTermsViewController::contentURL()
{
    return legalPageURL("/legal/%@/terms?plain=true");
}

void RQTermsViewController::viewDidLoad()
{
    RQWebViewController::viewDidLoad();
    loadURL(contentURL());
    updateStrings();
}

void RQTermsViewController::updateStrings()
{
    // Sets only the bar's texts; the loaded page stays.
    setUpTitleBar(localizedCapitals("terms_conditions"));
}

} // namespace rider
