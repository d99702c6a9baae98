/*
 * Builds the sign-up form as flat JSON: commonEntries writes the record's own details, then each
 * route adds its payment entries and, last, the promotion code. The card route encrypts its values
 * and can fail, so it returns an optional; the other routes describe the payment with "tokenType"
 * and "tokenData". The account record is only read and nothing is sent from here. The returned
 * form carries the password and third-party token in revealed form when they are set, so treat it
 * as secret.
 */
#include "rider/Account/RQSignUpForm.h"

#include "rider/Account/RQAccountInfo.h"
#include "rider/Networking/RQBraintreeUtilities.h"
#include "rider/Payment/RQPayPalViewController.h"

namespace rider::RQSignUpForm {

namespace {

constexpr const char* kSignUpFormPlatform = "iphone";
constexpr const char* kSignUpUseCasePersonal = "personal";

void setIfPresent(platform::Json& form, const char* key, const std::optional<std::string>& value)
{
    if (value)
        form[key] = *value;
}

} // namespace

std::string twoDigitYear(const std::string& year)
{
    // Keeps the last two characters: "2027" becomes "27", while "27" or an empty text comes back
    // unchanged.
    return year.size() > 2 ? year.substr(year.size() - 2) : year;
}

platform::Json commonEntries(const RQAccountInfo& account)
{
    auto form = platform::Json::object();
    form["signupForm"] = kSignUpFormPlatform;
    setIfPresent(form, "email", account.email());
    setIfPresent(form, "mobile", account.mobile());
    setIfPresent(form, "mobileCountryIso2", account.mobileCountryIso2());
    if (const auto& password = account.password(); password && !password->empty())
        form["password"] = password->reveal();
    setIfPresent(form, "firstName", account.firstName());
    setIfPresent(form, "lastName", account.lastName());
    if (account.thirdPartyIdentityType() && account.thirdPartyAccessToken()) {
        form["thirdPartyIdentityType"] = *account.thirdPartyIdentityType();
        form["thirdPartyAccessToken"] = account.thirdPartyAccessToken()->reveal();
    }
    return form;
}

void addPromotionCode(platform::Json& form, const RQAccountInfo& account)
{
    setIfPresent(form, "promotionCode", account.promoCode());
}

std::optional<platform::Json> withCard(const RQAccountInfo& account, const RQAddPaymentMethodRequest::CardEntry& card)
{
    auto form = commonEntries(account);
    // One encryptor for the submission; number, security code, month and year in that order.
    RQBraintreeUtilities encryptor;
    // A plain copy of part of the card, so both ways out of the function wipe it. The table below
    // points at it, so it must not be wiped before the loop ends.
    std::string year = twoDigitYear(card.year.reveal());
    // Holds addresses rather than copies, which avoids leaving more plain card text in memory; the
    // card entry must stay alive and unchanged through the loop.
    const std::pair<const char*, const std::string*> fields[] = { { "cardNumber", &card.number.reveal() },
        { "cardCode", &card.code.reveal() }, { "cardExpirationMonth", &card.month.reveal() },
        { "cardExpirationYear", &year } };
    for (const auto& [key, value] : fields) {
        auto encrypted = encryptor.encrypt(*value);
        // One failure drops the whole form: if the month cannot be encrypted, the number and code
        // already added are discarded with it.
        if (!encrypted) {
            platform::wipeText(year);
            return std::nullopt;
        }
        form[key] = std::move(*encrypted);
    }
    platform::wipeText(year);
    form["billingZip"] = card.zip;
    form["billingCountryIso2"] = card.countryIso2;
    form["useCase"] = kSignUpUseCasePersonal;
    addPromotionCode(form, account);
    return form;
}

platform::Json withPayPal(const RQAccountInfo& account, const std::string& authorizationCode)
{
    auto form = commonEntries(account);
    form["tokenType"] = "paypal";
    form["tokenData"] = authorizationCode;
    form["paypalApplicationCorrelationId"] = RQPayPalViewController::applicationCorrelationID();
    addPromotionCode(form, account);
    return form;
}

platform::Json withAlipay(const RQAccountInfo& account, const platform::Json& alipayParameters)
{
    auto form = commonEntries(account);
    form["tokenType"] = "alipay";
    // The parameters travel as text, not as a nested object: dump turns them into one string,
    // which is escaped again when the form itself is written out.
    form["tokenData"] = alipayParameters.dump();
    addPromotionCode(form, account);
    return form;
}

platform::Json withPaytm(const RQAccountInfo& account)
{
    auto form = commonEntries(account);
    form["tokenType"] = "paytm";
    platform::Json wallet = platform::Json::object();
    // An unset e-mail or mobile becomes an empty text here, so both wallet keys are present even
    // when commonEntries has left "email" or "mobile" out.
    wallet["paytm_email"] = account.email().value_or("");
    wallet["paytm_mobile"] = account.mobile().value_or("");
    form["tokenData"] = wallet.dump();
    addPromotionCode(form, account);
    return form;
}

} // namespace rider::RQSignUpForm
