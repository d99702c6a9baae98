/*
 * Shows a page read from the application's own bundle, handing its HTML to the base class as a
 * string instead of loading an address.
 */
#include "rider/Legal/RQJapanTravelAgencyLicenseInfoViewController.h"

#include "rider/Models/RQLocalizationRider.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"

namespace rider {

std::shared_ptr<RQJapanTravelAgencyLicenseInfoViewController> RQJapanTravelAgencyLicenseInfoViewController::create()
{
    return std::make_shared<RQJapanTravelAgencyLicenseInfoViewController>();
}

void RQJapanTravelAgencyLicenseInfoViewController::viewDidLoad()
{
    RQWebViewController::viewDidLoad();
    setUpTitleBar(localizedCapitals("other_licenses"), false);
    auto html = platform::Bundle::main().readResource("japan-travel-agency-license-information", "html");
    // A missing resource is logged and not fatal: value_or() turns it into an empty string, so the
    // screen still opens with its title above an empty page.
    if (!html)
        platform::log("RQJapanTravelAgencyLicenseInfoViewController: the licence information page is missing");
    loadHTMLString(html.value_or(std::string()), std::nullopt);
}

} // namespace rider
