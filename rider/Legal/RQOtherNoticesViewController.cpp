/*
 * Decides which regional notices apply and builds their rows. currentRegion() reduces the rider's
 * location and city to three flags, and both shouldShow() and noticesForRegion() work from those
 * flags alone, so they agree for the same Region. Asking shouldShow() and then making a list reads
 * the region twice, and the answers can differ if the location or city changes in between.
 */
#include "rider/Legal/RQOtherNoticesViewController.h"

#include "rider/Legal/RQDisclaimerViewController.h"
#include "rider/Legal/RQJapanTravelAgencyAgreementViewController.h"
#include "rider/Legal/RQJapanTravelAgencyLicenseInfoViewController.h"
#include "rider/Models/Location/RQRegions.h"
#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocalizationRider.h"

namespace rider {

namespace {

// Makes a row that opens a disclaimer page. The address is passed as a function and called when
// the page is made, not when the list is, so it follows the locale and web site base of that
// moment. The lambda keeps its own title key and function and does not use them up, so the row can
// make a page more than once.
RQLegalInfoScreen otherNoticesDisclaimer(std::string identifier, std::function<std::string()> text, std::string titleKey,
    std::function<std::string()> url)
{
    return { std::move(identifier), std::move(text),
        [titleKey = std::move(titleKey), url = std::move(url)]() -> std::shared_ptr<platform::ViewController> {
            auto page = RQDisclaimerViewController::create();
            page->setTitleLocalizationKey(titleKey);
            page->setContentURL(url());
            return page;
        } };
}

} // namespace

RQOtherNoticesViewController::Region RQOtherNoticesViewController::currentRegion()
{
    const auto location = RQUserLocation::sharedInstance()->location();
    // Without a location the region tests still run, on 0, 0, instead of being skipped.
    const platform::Coordinate2D coordinate = location ? location->coordinate() : platform::Coordinate2D { 0, 0 };
    const auto city = RQSharedCityRider();
    const auto cityName = city ? city->cityName() : std::nullopt;
    // The city name is optional, and an empty optional never equals "chicago", so a rider without
    // a city is not counted there. The match is exact: "Chicago" would not count.
    return { RQCoordinateIsInJapan(coordinate), RQCoordinateIsInCalifornia(coordinate), cityName == "chicago" };
}

bool RQOtherNoticesViewController::shouldShow()
{
    return shouldShow(currentRegion());
}

bool RQOtherNoticesViewController::shouldShow(const Region& region)
{
    return region.inJapan || region.inCalifornia || region.inChicago;
}

std::string RQOtherNoticesViewController::insuranceCertificateURL()
{
    // Built with webSiteURL(), so no country is put in and the letters keep their case. The path
    // ends in ".pdf", so isDocumentURL() holds for it.
    return RQWebViewController::webSiteURL("/files/legal/il-certificates-of-insurance.pdf");
}

std::vector<RQLegalInfoScreen> RQOtherNoticesViewController::noticesForRegion(const Region& region)
{
    // The flags are independent and their rows add up: inJapan with inChicago gives four rows, the
    // two Japanese ones first. With no flag set the list is empty.
    std::vector<RQLegalInfoScreen> notices;
    if (region.inJapan) {
        notices.push_back({ "otherNotices.japanLicense", [] { return localized("japan_license_info"); },
            [] { return RQJapanTravelAgencyLicenseInfoViewController::create(); } });
        notices.push_back({ "otherNotices.japanAgreement", [] { return localized("japan_travel_agency_agreement"); },
            [] { return RQJapanTravelAgencyAgreementViewController::create(); } });
    }
    // The row's text is the fixed "CA TNC" in every language, while the page's title comes from a
    // localization key.
    if (region.inCalifornia)
        notices.push_back(otherNoticesDisclaimer("otherNotices.california", [] { return std::string("CA TNC"); },
            "california_insurance_disclosure_title",
            [] { return RQWebViewController::legalPageURL("/legal/%@/ca-tnc?plain=true"); }));
    if (region.inChicago) {
        notices.push_back(otherNoticesDisclaimer("otherNotices.illinoisCertificate",
            [] { return localized("il_insurance_certificate"); }, "il_insurance_certificate", &insuranceCertificateURL));
        notices.push_back(otherNoticesDisclaimer("otherNotices.chicagoTNP", [] { return localized("chicago_tnp"); },
            "chicago_tnp", [] { return RQWebViewController::webSiteURL("/legal/global/chi-tnp"); }));
    }
    return notices;
}

std::shared_ptr<RQOtherNoticesViewController> RQOtherNoticesViewController::create()
{
    return std::make_shared<RQOtherNoticesViewController>();
}

std::string RQOtherNoticesViewController::localizedScreenName()
{
    return localized("other_licenses");
}

// create() passes no region, so the default argument reads the current one at that moment. Only
// the rows built from it are kept: a rider who moves on sees the same list until a new one is
// made.
RQOtherNoticesViewController::RQOtherNoticesViewController(const Region& region)
    : RQLegalListViewController("other_licenses", "otherNotices", noticesForRegion(region))
{
}

} // namespace rider
