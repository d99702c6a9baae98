/*
 * Prepares the PayPal consent screen with the merchant's details and tells callers whether PayPal
 * is offered in the rider's country. Both create and applicationCorrelationID set the provider up
 * and preconnect before anything else, so they may be called in either order.
 */
#include "rider/Payment/RQPayPalViewController.h"

#include "rider/Analytics/RQAnalyticsRider.h"

#include "platform/foundation/Locale.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace rider {

namespace {

// The application's client id with the provider; only "live" is used.
constexpr const char* kPayPalLiveClientId = "AVtavoRiderDesktop-live_client-0001-consent-sandbox-only-x2Q";
constexpr const char* kPayPalMerchantName = "Tavo";
constexpr const char* kPayPalPrivacyPolicyURL = "https://www.tavo.com/legal/privacy";
constexpr const char* kPayPalUserAgreementURL = "https://www.tavo.com/legal/terms";
constexpr std::array<std::string_view, 10> kPayPalCountries { "AT", "AU", "BE", "DE", "FR", "GB", "IE", "IT", "NL", "US" };

// The provider is set up once, when the class is first used.
void setUpPayPalProvider()
{
    // The check makes repeated calls harmless, so each entry point can call this without knowing
    // whether another already has.
    if (!platform::PayPalConsentViewController::isInitialized())
        platform::PayPalConsentViewController::initializeWithClientIds({ { RQPayPalViewController::kEnvironment, kPayPalLiveClientId } });
}

} // namespace

std::shared_ptr<RQPayPalViewController> RQPayPalViewController::create(std::weak_ptr<platform::PayPalConsentDelegate> delegate)
{
    // The client id has to be registered before preconnecting, which names the same environment.
    setUpPayPalProvider();
    preconnectWithEnvironment(kEnvironment);
    platform::PayPalConsentConfiguration configuration;
    configuration.acceptCreditCards = false;
    configuration.merchantName = kPayPalMerchantName;
    configuration.merchantPrivacyPolicyURL = kPayPalPrivacyPolicyURL;
    configuration.merchantUserAgreementURL = kPayPalUserAgreementURL;
    return std::make_shared<RQPayPalViewController>(std::move(configuration), std::move(delegate));
}

RQPayPalViewController::RQPayPalViewController(
    platform::PayPalConsentConfiguration configuration, std::weak_ptr<platform::PayPalConsentDelegate> delegate)
    : PayPalConsentViewController(std::move(configuration), std::move(delegate))
{
}

std::string RQPayPalViewController::applicationCorrelationID()
{
    // The id may be wanted without a consent screen ever being created, so this cannot rely on
    // create having run.
    setUpPayPalProvider();
    preconnectWithEnvironment(kEnvironment);
    return applicationCorrelationIdForEnvironment(kEnvironment);
}

bool RQPayPalViewController::supportsPayPal()
{
    const auto country = platform::Locale::current().countryCode();
    // A locale without a country counts as unsupported. The match is exact: "DE" is found, "CA" is
    // not.
    return country && std::find(kPayPalCountries.begin(), kPayPalCountries.end(), *country) != kPayPalCountries.end();
}

void RQPayPalViewController::viewDidAppear(bool animated)
{
    // Runs at each appearance, so returning to the screen counts as another page view.
    RQSharedAnalyticsRider()->registerPageView(analyticsImpressionEventName(), std::nullopt);
    PayPalConsentViewController::viewDidAppear(animated);
}

} // namespace rider
