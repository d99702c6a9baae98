/*
 * Prepares the payment sheet's request from a city and a fare, and turns the authorized payment
 * back into the app's own bundle. Both kinds of request start from the same common part and differ
 * in their summary items, which come from the receipt lines or, failing these, from a nominal
 * amount. The caller passes a finished request to paymentControllerWithRequest(), and after the
 * user's approval the payment goes through paymentBundleWithPassKitPayment().
 */
#include "rider/Payment/RQApplePayUtilities.h"

#include "rider/Models/Payment/RQPaymentBundle.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQFareRateLineItem.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQFareRate.h"
#include "rider/Networking/RQLogs.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/NumberFormatter.h"

namespace rider {

namespace {

constexpr const char* kApplePayFallbackCurrency = "USD";
constexpr const char* kApplePayFallbackCountry = "US";

// Fills what does not depend on the fare. A missing city is allowed: currency and country then
// fall back to the constants above, each with a log line, so the request has both codes in every
// case.
platform::PaymentRequest applePayCommonRequest(const std::shared_ptr<RQCityRider>& city)
{
    platform::PaymentRequest request;
    request.merchantCapabilities = platform::PaymentRequest::kMerchantCapability3DS;
    request.supportedNetworks = RQApplePayPaymentProfile::supportedPaymentNetworks();
    // The configuration may be absent or lack the identifier; both cases use the built-in one.
    const auto config = RQSharedAppConfigRider();
    request.merchantIdentifier = config && config->applePayMerchantIdentifier() ? *config->applePayMerchantIdentifier()
                                                                                : kRQDefaultApplePayMerchantIdentifier;
    request.requiredBillingAddressFields = platform::PaymentRequest::kAddressFieldPostalAddress
        | platform::PaymentRequest::kAddressFieldPhone | platform::PaymentRequest::kAddressFieldEmail;
    const std::string cityName = city && city->cityName() ? *city->cityName() : std::string();
    const auto currency = city ? city->currencyCode() : std::nullopt;
    if (currency && !currency->empty()) {
        request.currencyCode = *currency;
    } else {
        request.currencyCode = kApplePayFallbackCurrency;
        RQLogs::logString("City [" + cityName + "] currencyCode undefined for Apple Pay, falling back to "
            + kApplePayFallbackCurrency + ".");
    }
    const auto country = city ? city->countryISO2() : std::nullopt;
    if (country && !country->empty()) {
        request.countryCode = *country;
    } else {
        request.countryCode = kApplePayFallbackCountry;
        RQLogs::logString("City [" + cityName + "] countryCode undefined for Apple Pay, falling back to "
            + kApplePayFallbackCountry + ".");
    }
    return request;
}

// The sheet treats the last item as the total, so the order matters. The amounts add up: for "1"
// the lines read 1, 0 and 1.
std::vector<platform::PaymentSummaryItem> applePayNominalItems(const std::string& amount)
{
    return { { localized("base_fare"), amount }, { localized("time_and_distance"), "0" }, { localized("tavo_total"), amount } };
}

} // namespace

// Returns null when no sheet could be created, so the caller has to check before presenting it.
// The delegate is held weakly, and its owner has to keep it alive while the sheet is up.
std::shared_ptr<platform::PaymentAuthorizationViewController> RQApplePayUtilities::paymentControllerWithRequest(
    const platform::PaymentRequest& request, std::weak_ptr<platform::PaymentAuthorizationViewControllerDelegate> delegate)
{
    auto sheet = platform::PaymentAuthorizationViewController::create(request);
    if (sheet)
        sheet->setDelegate(std::move(delegate));
    return sheet;
}

// Amounts are chosen in order: the fare's receipt lines if there are any, then its numeric base
// value, then its base text read as currency. Without a vehicle view or fare the text is absent
// and the amount becomes "1".
platform::PaymentRequest RQApplePayUtilities::paymentRequestWithCity(const std::shared_ptr<RQCityRider>& city,
    const std::shared_ptr<RQVehicleViewRider>& vehicleView, const std::shared_ptr<RQRider>& rider)
{
    auto request = applePayCommonRequest(city);
    // A guest riding now has given no contact details yet.
    if (rider && rider->registrationStatus() == kRQRegistrationStatusRideNow)
        request.requiredShippingAddressFields = platform::PaymentRequest::kAddressFieldPhone | platform::PaymentRequest::kAddressFieldEmail;
    const auto fareRate = vehicleView ? vehicleView->fareRate() : nullptr;
    if (fareRate && fareRate->receiptLineItems() && !fareRate->receiptLineItems()->empty()) {
        for (const auto& item : *fareRate->receiptLineItems()) {
            // Null entries are skipped, and a line without a description keeps its amount under an
            // empty label.
            if (item)
                request.paymentSummaryItems.push_back({ item->lineDescription().value_or(""), item->amount() });
        }
        return request;
    }
    std::string base;
    // The number is preferred because it needs no parsing by locale, unlike the formatted text.
    if (fareRate && fareRate->baseValue())
        base = RQFareRateLineItem::decimalTextOfNumber(platform::Json(*fareRate->baseValue()));
    else
        base = currencyAmountForCity(city, fareRate ? fareRate->base() : std::nullopt);
    request.paymentSummaryItems = applePayNominalItems(base);
    return request;
}

// No fare is read here, so the base and the total both show the nominal amount of 1.
platform::PaymentRequest RQApplePayUtilities::paymentRequestForFareSplitAcceptWithCity(const std::shared_ptr<RQCityRider>& city)
{
    auto request = applePayCommonRequest(city);
    request.paymentSummaryItems = applePayNominalItems("1");
    return request;
}

// Copies the platform's payment field by field into the app's own structure. Contacts are
// optional, and an absent one stays unset in the result.
std::shared_ptr<RQPaymentBundle> RQApplePayUtilities::paymentBundleWithPassKitPayment(const platform::AuthorizedPayment& payment)
{
    RQAuthorizedPayment authorized;
    authorized.token = RQAuthorizedPayment::Token { payment.token.paymentData, payment.token.paymentInstrumentName,
        payment.token.paymentNetwork, payment.token.transactionIdentifier };
    if (const auto& billing = payment.billingContact) {
        RQAuthorizedPayment::BillingContact contact { billing->firstName, billing->lastName, {} };
        // An address is added only if the street, city, postal code or country is present. A
        // contact with just a name, or with only a state or country code, keeps an empty address
        // list.
        if (billing->street || billing->city || billing->postalCode || billing->country)
            contact.addresses.push_back({ billing->street, billing->city, billing->state, billing->postalCode,
                billing->country, billing->countryCode });
        authorized.billingContact = std::move(contact);
    }
    if (const auto& shipping = payment.shippingContact)
        authorized.shippingContact = RQAuthorizedPayment::ShippingContact { shipping->emails, shipping->phones };
    return RQPaymentBundle::paymentBundleWithAuthorizedPayment(authorized);
}

// Turns a formatted price into a plain decimal text. Absent or empty text gives "1", while text
// that cannot be parsed gives "0".
std::string RQApplePayUtilities::currencyAmountForCity(const std::shared_ptr<RQCityRider>& city, const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return "1";
    // One formatter for the run; only its currency follows the city.
    static platform::NumberFormatter formatter(platform::NumberFormatter::Style::Currency, platform::Locale::current().identifier());
    // The formatter is shared by all calls, so the currency is set each time, even without a city;
    // otherwise the previous city's would linger. Its locale is fixed at the first call, and calls
    // must not overlap.
    const auto currency = city ? city->currencyCode() : std::nullopt;
    formatter.setCurrencyCode(currency.value_or(""));
    return formatter.parseDecimal(*text).value_or("0");
}

} // namespace rider
