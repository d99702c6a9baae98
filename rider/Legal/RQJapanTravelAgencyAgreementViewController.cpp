/*
 * A web page with a fixed title and address, both set once in viewDidLoad() after the base class
 * has loaded its view, so the title is not refreshed by an override here.
 */
#include "rider/Legal/RQJapanTravelAgencyAgreementViewController.h"

#include "rider/Models/RQLocalizationRider.h"

namespace rider {

std::shared_ptr<RQJapanTravelAgencyAgreementViewController> RQJapanTravelAgencyAgreementViewController::create()
{
    return std::make_shared<RQJapanTravelAgencyAgreementViewController>();
}

std::string RQJapanTravelAgencyAgreementViewController::contentURL()
{
    return webSiteURL("/tokyo/travelagreement");
}

void RQJapanTravelAgencyAgreementViewController::viewDidLoad()
{
    RQWebViewController::viewDidLoad();
    setUpTitleBar(localizedCapitals("japan_travel_agency_agreement_title"));
    loadURL(contentURL());
}

} // namespace rider
