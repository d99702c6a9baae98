/*
 * Turns a card form, a PayPal authorization or an Alipay form into the JSON parameters of a
 * create-card request, and runs that request behind the payment window's loading panel. For a
 * card, the form is first read into a CardEntry, its number is checked, and its fields are
 * encrypted into the parameters that send takes. The functions do not enforce that order:
 * cardParameters does not run the Luhn check, so the caller has to, and must also stop when
 * cardParameters returns none.
 */
#include "rider/Payment/RQAddPaymentMethodRequest.h"

#include "rider/Models/Location/RQUserLocation.h"
#include "rider/Models/RQCountryInfo.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Networking/RQAddCardResponseError.h"
#include "rider/Networking/RQBraintreeUtilities.h"
#include "rider/Networking/RQDispatchResponse.h"
#include "rider/Networking/RQServiceRider.h"
#include "rider/Payment/RQCreditCardInputView.h"
#include "rider/Payment/RQPayPalViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"

#include <memory>
#include <utility>

namespace rider::RQAddPaymentMethodRequest {

namespace {

constexpr const char* kAddPaymentUseCasePersonal = "personal";

} // namespace

CardEntry cardEntryFromForm(const RQCreditCardInputView& form)
{
    CardEntry entry;
    std::string digits;
    for (char c : form.number().reveal()) {
        // Only the space character is dropped: "4242 4242" becomes "42424242", while any other
        // separator would stay in the number.
        if (c != ' ')
            digits += c;
    }
    entry.number = platform::SecretText(digits);
    // Wiped by hand, because a std::string's destructor frees its memory without clearing the
    // digits.
    platform::wipeText(digits);
    entry.code = form.cvv();
    entry.month = form.month();
    entry.year = form.year();
    entry.zip = form.zip();
    entry.countryIso2 = form.countryIso2();
    entry.scanned = form.cardScanGuaranteed();
    return entry;
}

bool cardNumberMayBeSent(const CardEntry& entry)
{
    return !entry.number.empty() && RQCardNumberPassesLuhn(entry.number.reveal());
}

std::optional<platform::Json> cardParameters(const CardEntry& entry)
{
    RQBraintreeUtilities encryptor;
    auto parameters = platform::Json::object();
    // The pairs hold pointers, so building the list makes no further copies of the secrets.
    for (const auto& [key, value] : { std::pair { "card_number", &entry.number }, std::pair { "card_code", &entry.code },
             std::pair { "card_expiration_month", &entry.month }, std::pair { "card_expiration_year", &entry.year } }) {
        // A value that is nothing is left out.
        if (value->empty())
            continue;
        auto encrypted = encryptor.encrypt(value->reveal());
        // One refused field discards those already encrypted, so a refusal never yields a partial
        // set.
        if (!encrypted)
            return std::nullopt;
        parameters[key] = std::move(*encrypted);
    }
    // The zip is set even when it is "", unlike the country below, whose key is then absent.
    parameters["billing_zip"] = entry.zip;
    if (!entry.countryIso2.empty())
        parameters["billing_country_iso2"] = entry.countryIso2;
    parameters["use_case"] = kAddPaymentUseCasePersonal;
    return parameters;
}

platform::Json payPalParameters(const platform::Json& authorization)
{
    auto parameters = platform::Json::object();
    parameters["token_type"] = "paypal";
    const auto response = authorization.find("response");
    if (response != authorization.end() && response->is_object()) {
        // Without a text code the result has no "token_data" but is returned all the same.
        if (const auto code = response->find("code"); code != response->end() && code->is_string())
            parameters["token_data"] = *code;
    }
    if (auto correlation = RQPayPalViewController::applicationCorrelationID(); !correlation.empty())
        parameters["paypal_correlation_id"] = std::move(correlation);
    return parameters;
}

platform::Json alipayParameters(const platform::Json& formParameters)
{
    // The form travels as one string of serialized JSON, not as a nested object.
    return platform::Json { { "token_type", "alipay" }, { "token_data", formParameters.dump() } };
}

void send(platform::Json parameters, bool cardScanGuaranteed, const std::string& loadingText,
    std::function<void(const Answer&)> answered)
{
    RQPaymentWindowSeam::shared().showLoading(loadingText);
    // Both callbacks share this one holder. Whichever runs first empties it before calling the
    // function, so the caller is answered at most once.
    auto shared = std::make_shared<std::function<void(const Answer&)>>(std::move(answered));
    RQServiceRider::sharedInstance()->createCard(parameters, cardScanGuaranteed, RQUserLocation::sharedInstance()->location(),
        RQPersonWithCredentials::sharedInstance()->token(), {},
        [shared](const RQDispatchResponse& response) {
            RQPaymentWindowSeam::shared().hideLoading();
            Answer answer;
            // A reply without JSON becomes an empty object, which keeps it distinct from the null
            // of a transport failure.
            answer.json = response.json ? *response.json : platform::Json::object();
            answer.kind = static_cast<std::uint32_t>(RQHandleAddCardResponseError(answer.json));
            if (auto block = std::exchange(*shared, nullptr))
                block(answer);
        },
        [shared](const RQDispatchResponse&) {
            auto& window = RQPaymentWindowSeam::shared();
            window.hideLoading();
            window.flashMessage(localized("failure"), kRQPaymentFlashStyleFailure);
            if (auto block = std::exchange(*shared, nullptr))
                block(Answer {});
        });
    // The encrypted fields are no secret, but nothing of the card outlives the request's making.
    parameters.clear();
}

} // namespace rider::RQAddPaymentMethodRequest
