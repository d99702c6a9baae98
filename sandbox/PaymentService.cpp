/*
 * Turns a rider's payment commands into changes of the profiles held in the Rider, and renders
 * credit and free rides as JSON. createPaymentProfile picks a path by "token_type"; the small
 * check functions return either nothing or a ready refusal, which the path hands straight back.
 * The card, PayPal and Alipay paths touch the rider and the profile counter only after their last
 * check, and an update works on a copy, so a refused command leaves both as they were. Encrypted
 * fields pass through paymentDecrypted before anything looks at them.
 */
#include "sandbox/PaymentService.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/SecretText.h"
#include "sandbox/CardFieldCipher.h"
#include "sandbox/WalletService.h"
#include "sandbox/RewardsService.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace tavo::sandbox {

namespace {

using platform::Json;

// Free rides are worth up to this much each.
constexpr const char* kPaymentFreeRideValue = "$15.00";
// The longest postal code a country has, with its spaces.
constexpr std::size_t kPaymentLongestPostalCode = 12;

// Reads a string member. A missing key and a value of another type both come back as none, so
// callers treat a number or null under `key` as if it had not been sent.
std::optional<std::string> paymentText(const Json& object, const char* key)
{
    const Json* value = platform::jsonFind(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

PaymentAnswer paymentRefusal(int status, std::string title, std::string subhead)
{
    return PaymentAnswer { Json { { "title", std::move(title) }, { "subhead", std::move(subhead) } }, status };
}

PaymentAnswer paymentNotFound()
{
    return paymentRefusal(404, "Not found", "That payment method is not on your account.");
}

// An empty text is refused as well, so a caller may go on to std::stoi without meeting its "no
// digits" exception. The length still has to be limited by the caller, since a long run of digits
// would overflow an int.
bool paymentAllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The brand as the profile JSON names it, by the number's leading digits; none for a number of no
// brand the sandbox takes.
std::optional<std::string> paymentBrandOf(const std::string& number)
{
    // Compares the first `digits` digits as a number with an inclusive range: for "2300..." the
    // four-digit prefix 2300 lies within 2221 to 2720, so it is a MasterCard. The number must be
    // all digits, or std::stoi could throw; createCardProfile checks that first. The ranges below
    // do not overlap, so the order of the tests does not matter.
    auto startsWithin = [&](std::size_t digits, int low, int high) {
        if (number.size() < digits)
            return false;
        const int prefix = std::stoi(number.substr(0, digits));
        return prefix >= low && prefix <= high;
    };
    if (startsWithin(2, 34, 34) || startsWithin(2, 37, 37))
        return "American Express";
    if (startsWithin(1, 4, 4))
        return "Visa";
    if (startsWithin(2, 51, 55) || startsWithin(4, 2221, 2720))
        return "MasterCard";
    if (startsWithin(4, 6011, 6011) || startsWithin(2, 65, 65) || startsWithin(3, 644, 649))
        return "Discover";
    if (startsWithin(2, 35, 35))
        return "JCB";
    if (startsWithin(2, 36, 36) || startsWithin(2, 38, 38) || startsWithin(3, 300, 305))
        return "Diners Club";
    return std::nullopt;
}

// The plain text of an encrypted parameter; none when absent; the error when it cannot be read.
struct PaymentField {
    // Tells a field that was not sent from one that was sent but could not be read: `present`
    // false means absent, `present` true without a value means unreadable. On an update the first
    // is fine and the second is refused.
    bool present { false };
    std::optional<platform::SecretText> value;
};

// Null counts as absent, while a value that is not a string, or that decryptCardField rejects,
// counts as unreadable.
PaymentField paymentDecrypted(const Json& parameters, const char* key)
{
    const Json* value = platform::jsonFind(parameters, key);
    if (!value || value->is_null())
        return {};
    if (!value->is_string())
        return { true, std::nullopt };
    auto plain = decryptCardField(value->get_ref<const std::string&>());
    if (!plain)
        return { true, std::nullopt };
    PaymentField field { true, platform::SecretText(*plain) };
    // The decrypted std::string is a second copy of the card data, so it is wiped as soon as the
    // SecretText has been built from it.
    platform::wipeText(*plain);
    return field;
}

// Has a code of its own besides the texts, because typing the card again would not help here.
PaymentAnswer paymentUnreadable()
{
    auto answer = paymentRefusal(406, "Card not added",
        "The card details could not be read. Please update the app and try again.");
    answer.data["errorCode"] = kPaymentErrorUnreadableCard;
    return answer;
}

struct PaymentYearMonth {
    int year { 0 };
    unsigned month { 0 };
};

// The month at `nowMs` where it is earliest on earth (UTC-12). The rider's device judges an expiry
// in its own time zone, which the service is not told: judged where the month ends last, every
// card a device anywhere still takes is taken here too, and none is taken that has ended
// everywhere.
PaymentYearMonth paymentMonthAt(std::int64_t nowMs)
{
    // The client's clock as it says; a time outside the years 1970 to 9999 is no clock reading,
    // so the sandbox's own is taken instead.
    constexpr std::int64_t kLatestMs = 253402300799000;
    // Without this a negative or huge reading would reach the calendar arithmetic below and could
    // give a year that refuses every card or none.
    if (nowMs < 0 || nowMs > kLatestMs)
        nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    constexpr std::chrono::milliseconds kEarliestZoneOffset = std::chrono::hours(-12);
    // With floor, a time before 1970 still falls on the right day: `nowMs` 0 less twelve hours is
    // 31 December 1969, where a cast towards zero would say 1 January 1970. For 1 March 2031 06:00
    // UTC the shifted time is 28 February 18:00, so the month is still February and a card of
    // 02/2031 is taken.
    const std::chrono::sys_days day = std::chrono::floor<std::chrono::days>(
        std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(nowMs) + kEarliestZoneOffset));
    const std::chrono::year_month_day date(day);
    return { static_cast<int>(date.year()), static_cast<unsigned>(date.month()) };
}

// The expiry of the month and year texts the rider typed ("07", "2031" or "31"), or the refusal.
struct PaymentExpiry {
    // Exactly one of the two is set, so a caller that finds no `refusal` may read `expiry` without
    // a further check.
    std::optional<PaymentYearMonth> expiry;
    std::optional<PaymentAnswer> refusal;
};

PaymentExpiry paymentExpiryOf(const std::string& month, const std::string& year, std::int64_t nowMs)
{
    // The length limits also keep the std::stoi calls below within an int. A one-digit month such
    // as "7" passes; a three-digit year does not.
    if (!paymentAllDigits(month) || month.size() > 2 || !paymentAllDigits(year) || (year.size() != 2 && year.size() != 4))
        return { std::nullopt, paymentRefusal(406, "Invalid expiry date", "Enter the expiry month and year shown on the card.") };
    const int monthNumber = std::stoi(month);
    // Two digits are always read as this century: "31" becomes 2031 and "99" becomes 2099.
    const int yearNumber = year.size() == 2 ? 2000 + std::stoi(year) : std::stoi(year);
    if (monthNumber < 1 || monthNumber > 12)
        return { std::nullopt, paymentRefusal(406, "Invalid expiry date", "The expiry month must be between 01 and 12.") };
    const auto now = paymentMonthAt(nowMs);
    // A card is good through the whole of its month, so only an earlier month is expired: with now
    // at 07/2031, 07/2031 passes and 06/2031 is refused.
    if (yearNumber < now.year || (yearNumber == now.year && static_cast<unsigned>(monthNumber) < now.month))
        return { std::nullopt, paymentRefusal(406, "Card expired", "This card has expired. Please use another card.") };
    return { PaymentYearMonth { yearNumber, static_cast<unsigned>(monthNumber) }, std::nullopt };
}

// The middle of the expiry month, so that the month reads the same in every time zone.
std::int64_t paymentExpirationEpochMs(PaymentYearMonth expiry)
{
    using namespace std::chrono;
    // Noon UTC on the 15th leaves two weeks on either side, far more than a time zone can shift.
    // The same month and year always give the same number, which the duplicate check in
    // createCardProfile relies on.
    const sys_days day { year_month_day { year { expiry.year }, month { expiry.month }, std::chrono::day { 15 } } };
    return duration_cast<milliseconds>((day + hours(12)).time_since_epoch()).count();
}

// Checks only the form of the code: four digits for American Express, three for the other brands.
// The code is not kept after this.
std::optional<PaymentAnswer> paymentCodeRefusal(const std::string& code, bool amex)
{
    if (!paymentAllDigits(code) || code.size() != (amex ? 4u : 3u))
        return paymentRefusal(406, "Invalid security code",
            amex ? "Enter the 4-digit code on the front of the card." : "Enter the 3-digit code on the back of the card.");
    return std::nullopt;
}

// The postal code is checked where the sandbox knows the country's form: five digits, or five and
// four, in the United States; elsewhere any code of a postal code's length.
bool paymentPostalCodeAccepted(const std::string& zip, const std::string& country)
{
    if (country == "US") {
        const bool five = zip.size() == 5 && paymentAllDigits(zip);
        // The length is tested first, so that zip[5] and both substr calls stay inside the text.
        // "94103-1234" passes; "941031234" has nine characters and does not.
        const bool nine = zip.size() == 10 && zip[5] == '-' && paymentAllDigits(zip.substr(0, 5)) && paymentAllDigits(zip.substr(6));
        return (five || nine) && zip.substr(0, 5) != "00000";
    }
    // Only the length counts here, so an empty code passes outside the United States, while the
    // branch above refuses it.
    return zip.size() <= kPaymentLongestPostalCode;
}

PaymentAnswer paymentZipRefusal()
{
    auto answer = paymentRefusal(406, "Invalid postal code", "Check the billing postal code.");
    answer.data["billing_zip"] = "The postal code does not match the card.";
    return answer;
}

// Leaves the profile alone when "use_case" was not sent, so a new profile keeps its "personal" and
// an update keeps the stored value.
std::optional<PaymentAnswer> paymentApplyUseCase(Json& profile, const Json& parameters)
{
    auto useCase = paymentText(parameters, "use_case");
    if (!useCase)
        return std::nullopt;
    if (*useCase != "personal" && *useCase != "business")
        return paymentRefusal(406, "Invalid use", "Choose personal or business.");
    profile["useCase"] = *useCase;
    return std::nullopt;
}

// The billing country and postal code of the parameters into the profile, or the refusal.
std::optional<PaymentAnswer> paymentApplyBilling(Json& profile, const Json& parameters)
{
    auto country = paymentText(parameters, "billing_country_iso2");
    auto zip = paymentText(parameters, "billing_zip");
    // The postal code is judged by the country sent along with it, else by the one already in the
    // profile, else as a United States code.
    const std::string countryNow = country.value_or(paymentText(profile, "billingCountryIso2").value_or("US"));
    if (country && (country->size() != 2 || !std::all_of(country->begin(), country->end(), [](char c) { return c >= 'A' && c <= 'Z'; })))
        return paymentRefusal(406, "Invalid country", "Choose the card's billing country.");
    if (zip && !paymentPostalCodeAccepted(*zip, countryNow))
        return paymentZipRefusal();
    // Nothing is written until both values have passed, so a refused postal code does not leave a
    // new country behind in the profile.
    if (country)
        profile["billingCountryIso2"] = *country;
    if (zip)
        profile["billingZip"] = *zip;
    return std::nullopt;
}

// Counts up before use, so a counter of 0 gives "pp-added-1". Numbers are not given back when a
// profile is deleted, so a uuid is not used twice while the counter lives. Call it only after the
// last check, or a refusal would use up a number.
std::string paymentNewUuid(int& profilesAdded)
{
    return "pp-added-" + std::to_string(++profilesAdded);
}

// The answer's "data": the new profile, also naming its uuid as "id", where the client looks for
// the profile it has just added.
PaymentAnswer paymentAddedAnswer(Json profile)
{
    profile["id"] = profile.value("uuid", Json());
    return PaymentAnswer { std::move(profile), std::nullopt };
}

PaymentAnswer paymentAdd(Rider& rider, Json profile)
{
    // The rider gets a copy taken before paymentAddedAnswer adds "id", so the stored profile
    // carries only "uuid".
    rider.paymentProfiles.push_back(profile);
    return paymentAddedAnswer(std::move(profile));
}

PaymentAnswer createPayPalProfile(Rider& rider, const Json& parameters, int& profilesAdded)
{
    auto code = paymentText(parameters, "token_data");
    // The prefix must stay the same as kSandboxPayPalCodePrefix, or the codes of the consent page
    // would be refused. The size test turns away the bare prefix with nothing after it.
    if (!code || !code->starts_with("sandbox-paypal-") || code->size() == std::string_view("sandbox-paypal-").size())
        return paymentRefusal(406, "PayPal not linked", "PayPal did not confirm this account. Please try again.");
    return paymentAdd(rider, Json {
        { "uuid", paymentNewUuid(profilesAdded) },
        { "useCase", "personal" },
        { "accountName", rider.email },
        { "tokenType", "paypal" },
        { "cardType", "PayPal" },
    });
}

PaymentAnswer createAlipayProfile(Rider& rider, const Json& parameters, int& profilesAdded)
{
    auto data = paymentText(parameters, "token_data");
    // "token_data" is JSON text inside the JSON parameters, so it needs a parse of its own. Where
    // it is missing, an empty Error takes the place of the parse result, and the next line handles
    // both failures alike.
    auto account = data ? platform::parseJson(*data) : platform::Result<Json>(platform::Error {});
    auto id = account && account->is_object() ? paymentText(*account, "alipay_id") : std::nullopt;
    if (!id || id->empty())
        return paymentRefusal(406, "Alipay not linked", "Enter your Alipay account.");
    Json profile {
        { "uuid", paymentNewUuid(profilesAdded) },
        { "useCase", "personal" },
        { "accountName", *id },
        { "tokenType", "alipay" },
        { "cardType", "Alipay" },
    };
    // Unlike a card or a PayPal account, this profile does not go through paymentAdd: it is handed
    // over to be held as inactive, and the answer still describes it to the client.
    holdAlipayProfileInactive(rider, profile);
    return paymentAddedAnswer(std::move(profile));
}

// The checks run from the coarsest to the finest: all four fields sent, all readable, number,
// expiry, security code, billing, use, duplicate. The first that fails decides the refusal the
// rider sees.
PaymentAnswer createCardProfile(Rider& rider, const Json& parameters, std::int64_t nowMs, int& profilesAdded)
{
    auto number = paymentDecrypted(parameters, "card_number");
    auto code = paymentDecrypted(parameters, "card_code");
    auto month = paymentDecrypted(parameters, "card_expiration_month");
    auto year = paymentDecrypted(parameters, "card_expiration_year");
    if (!number.present || !code.present || !month.present || !year.present)
        return paymentRefusal(406, "Card not added", "Enter the card number, security code and expiry date.");
    if (!number.value || !code.value || !month.value || !year.value)
        return paymentUnreadable();

    // A reference into `number`, so the full card number is not copied out of its SecretText;
    // `number` has to outlive every use of it.
    const std::string& digits = number.value->reveal();
    // The digit test comes first because paymentBrandOf converts prefixes with std::stoi. A number
    // with a good length but an unknown prefix gets no brand and is refused like a mistyped one.
    auto brand = paymentAllDigits(digits) && digits.size() >= 12 && digits.size() <= 19 ? paymentBrandOf(digits) : std::nullopt;
    if (!brand || !paymentNumberPassesLuhn(digits))
        return paymentRefusal(406, "Invalid card number", "Check the card number and try again.");
    auto expiry = paymentExpiryOf(month.value->reveal(), year.value->reveal(), nowMs);
    if (expiry.refusal)
        return *expiry.refusal;
    if (auto refusal = paymentCodeRefusal(code.value->reveal(), *brand == "American Express"))
        return *refusal;

    // The uuid stays empty until every check has passed, so that a refusal does not use up a
    // number. Country "US" is the default by which paymentApplyBilling judges a postal code sent
    // without a country.
    Json profile {
        { "uuid", "" },
        { "useCase", "personal" },
        { "accountName", rider.firstName + " " + rider.lastName },
        { "tokenType", "braintree" },
        { "cardType", *brand },
        { "cardExpirationEpoch", paymentExpirationEpochMs(*expiry.expiry) },
        { "cardNumber", digits.substr(digits.size() - 4) },
        { "billingZip", "" },
        { "billingCountryIso2", "US" },
    };
    if (auto refusal = paymentApplyBilling(profile, parameters))
        return *refusal;
    if (auto refusal = paymentApplyUseCase(profile, parameters))
        return *refusal;
    // The full number is not stored, so two cards are the same when brand, last four digits and
    // expiry agree. A renewed card with the same digits and a later expiry is therefore accepted
    // as a new one.
    for (const auto& existing : rider.paymentProfiles) {
        if (paymentText(existing, "cardType") == brand && existing.value("cardNumber", Json()) == profile["cardNumber"]
            && existing.value("cardExpirationEpoch", Json()) == profile["cardExpirationEpoch"]) {
            auto answer = paymentRefusal(406, "Card already added", "This card is already on your account.");
            answer.data["errorCode"] = kPaymentErrorDuplicateCard;
            return answer;
        }
    }
    // The card issuer's points programme offers itself to American Express cards.
    if (*brand == "American Express")
        profile["rewardInfo"] = newAmexRewardInfo(digits.substr(digits.size() - 4));
    profile["uuid"] = paymentNewUuid(profilesAdded);
    return paymentAdd(rider, std::move(profile));
}

// The pointer leads into rider.paymentProfiles and is good only until that list is added to or
// erased from.
Json* paymentProfileNamed(Rider& rider, const std::string& uuid)
{
    for (auto& profile : rider.paymentProfiles) {
        if (paymentText(profile, "uuid") == uuid)
            return &profile;
    }
    return nullptr;
}

// Expects an amount that is not negative. 1234 gives "$12.34", and the padding makes 5 cents
// "$0.05".
std::string paymentDollars(std::int64_t cents)
{
    char text[48];
    std::snprintf(text, sizeof text, "$%lld.%02lld", static_cast<long long>(cents / 100), static_cast<long long>(cents % 100));
    return text;
}

} // namespace

bool paymentNumberPassesLuhn(const std::string& number)
{
    if (!paymentAllDigits(number))
        return false;
    int sum = 0;
    bool doubled = false;
    // Walks from the last digit to the first and doubles every second one. Taking 9 from a result
    // above 9 equals adding its two digits: for "59" the 9 counts as it is, the 5 becomes 10 and
    // then 1, and the sum 10 passes.
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        int digit = *it - '0';
        if (doubled) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
        doubled = !doubled;
    }
    return sum % 10 == 0;
}

PaymentAnswer createPaymentProfile(Rider& rider, const Json& parameters, std::int64_t nowMs, int& profilesAdded)
{
    // No "token_type" means a card, and so does one that is not a string.
    auto tokenType = paymentText(parameters, "token_type");
    if (!tokenType)
        return createCardProfile(rider, parameters, nowMs, profilesAdded);
    if (*tokenType == "paypal")
        return createPayPalProfile(rider, parameters, profilesAdded);
    if (*tokenType == "alipay")
        return createAlipayProfile(rider, parameters, profilesAdded);
    if (*tokenType == "paytm")
        return createPaytmProfile(rider, parameters, profilesAdded);
    return paymentRefusal(406, "Payment method not offered", "This payment method is not offered here.");
}

PaymentAnswer updatePaymentProfile(Rider& rider, const std::string& uuid, const Json& parameters, std::int64_t nowMs)
{
    Json* stored = paymentProfileNamed(rider, uuid);
    if (!stored)
        return paymentNotFound();
    // All changes go into this copy and reach the stored profile only at the end, so a refusal
    // halfway through loses nothing and changes nothing.
    Json profile = *stored;
    const bool card = paymentText(profile, "tokenType") == "braintree";
    // For other kinds of profile the card and billing parameters are ignored, and only "use_case"
    // can change.
    if (card) {
        auto code = paymentDecrypted(parameters, "card_code");
        auto month = paymentDecrypted(parameters, "card_expiration_month");
        auto year = paymentDecrypted(parameters, "card_expiration_year");
        if ((code.present && !code.value) || (month.present && !month.value) || (year.present && !year.value))
            return paymentUnreadable();
        // One half of an expiry cannot be judged alone, so both parts are sent or neither; with
        // neither, the stored expiry stays.
        if (month.present != year.present)
            return paymentRefusal(406, "Invalid expiry date", "Enter both the expiry month and year.");
        if (code.present) {
            if (auto refusal = paymentCodeRefusal(code.value->reveal(), paymentText(profile, "cardType") == "American Express"))
                return *refusal;
        }
        if (month.present) {
            auto expiry = paymentExpiryOf(month.value->reveal(), year.value->reveal(), nowMs);
            if (expiry.refusal)
                return *expiry.refusal;
            profile["cardExpirationEpoch"] = paymentExpirationEpochMs(*expiry.expiry);
        }
        if (auto refusal = paymentApplyBilling(profile, parameters))
            return *refusal;
    }
    if (auto refusal = paymentApplyUseCase(profile, parameters))
        return *refusal;
    *stored = profile;
    return PaymentAnswer { std::move(profile), std::nullopt };
}

PaymentAnswer deletePaymentProfile(Rider& rider, const std::string& uuid)
{
    auto& profiles = rider.paymentProfiles;
    auto it = std::find_if(profiles.begin(), profiles.end(), [&](const Json& p) { return paymentText(p, "uuid") == uuid; });
    if (it == profiles.end())
        return paymentNotFound();
    // This also guarantees that a profile is left after the erase below, which profiles.front()
    // needs.
    if (profiles.size() == 1)
        return paymentRefusal(406, "Payment method not deleted",
            "Your account needs a payment method. Add another one before deleting this one.");
    // A request still looking for a driver counts as under way. A trip that only waits for its
    // rating does not.
    const bool rideUnderWay = rider.ride && rider.state != RideState::Looking && rider.state != RideState::Rating;
    if (rideUnderWay && rider.selectedPaymentProfile == uuid)
        return paymentRefusal(406, "Payment method not deleted",
            "This payment method pays for your trip under way. Delete it after the trip.");
    profiles.erase(it);
    if (rider.selectedPaymentProfile == uuid)
        rider.selectedPaymentProfile = paymentText(profiles.front(), "uuid").value_or("");
    return {};
}

// A rider without credit gets an empty array rather than a balance of "$0.00".
Json creditBalancesJson(const Rider& rider)
{
    if (rider.creditCents <= 0)
        return Json::array();
    // Named by its currency, the sandbox city's, as the client finds the balance that pays there.
    return Json::array({ { { "amountString", paymentDollars(rider.creditCents) }, { "displayName", "USD" } } });
}

Json tripBalancesJson(const Rider& rider)
{
    if (rider.freeRides <= 0)
        return Json::array();
    // The outer braces make a single object of the pairs, so the array holds one allowance. One
    // ride left reads "1 free ride", three read "3 free rides"; the null start and end set no
    // period.
    return Json::array({ {
        { "label", rider.freeRides == 1 ? "1 free ride" : std::to_string(rider.freeRides) + " free rides" },
        { "detail", std::string("Up to ") + kPaymentFreeRideValue + " off each ride" },
        { "count", rider.freeRides },
        { "amount", kPaymentFreeRideValue },
        { "currency", "USD" },
        { "startsAt", nullptr },
        { "endsAt", nullptr },
    } });
}

} // namespace tavo::sandbox
