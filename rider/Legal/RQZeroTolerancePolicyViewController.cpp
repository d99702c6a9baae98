/*
 * Loads the site's "/report-issue" page into the base class's web view under the policy's title.
 * The base viewDidLoad() comes first, as it places the web view and connects the title bar.
 */
#include "rider/Legal/RQZeroTolerancePolicyViewController.h"

#include "rider/Models/RQLocalizationRider.h"

namespace rider {

std::shared_ptr<RQZeroTolerancePolicyViewController> RQZeroTolerancePolicyViewController::create()
{
    return std::make_shared<RQZeroTolerancePolicyViewController>();
}

std::string RQZeroTolerancePolicyViewController::localizedScreenName()
{
    return localized("zero_tolerance_policy");
}

std::string RQZeroTolerancePolicyViewController::contentURL()
{
    // No country goes into this address, so it is the same for each locale.
    return webSiteURL("/report-issue");
}

void RQZeroTolerancePolicyViewController::viewDidLoad()
{
    RQWebViewController::viewDidLoad();
    setUpTitleBar(localizedCapitals("zero_tolerance_policy"));
    loadURL(contentURL());
}

} // namespace rider
