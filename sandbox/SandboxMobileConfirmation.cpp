/*
 * Keeps a rider's mobile number, its confirmed flag and its waiting code consistent as requests
 * come in. A request, or a ride refused for an unconfirmed number, stores a code in the Rider;
 * confirming compares against that code and clears it; a different number drops both code and
 * confirmation. These free functions work on the Rider they are handed and take no lock
 * themselves. The MobileConfirmation methods find the rider by token through
 * DispatchService::changeRider and do their reading, as well as their writing, inside its
 * callback.
 */
#include "sandbox/SandboxMobileConfirmation.h"

#include "sandbox/DispatchService.h"

#include "platform/foundation/Uuid.h"

#include <cctype>

namespace tavo::sandbox {

namespace {

using platform::Json;

constexpr std::size_t kShortestNumber = 6;

std::optional<std::string> mobileText(const Json& parameters, const char* key)
{
    // Parameters that are no object, a missing key and a value that is not a string all come out
    // the same: no text.
    const Json* value = parameters.is_object() ? platform::jsonFind(parameters, key) : nullptr;
    return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

MobileAnswer refused(int status, std::string title, std::string subhead, std::optional<std::string> message = std::nullopt)
{
    return { Json { { "title", std::move(title) }, { "subhead", std::move(subhead) } }, status, std::move(message) };
}

std::string newCode()
{
    // The remainder is 0 to 9999, at most four digits, so the subtraction below cannot wrap
    // around; 42 becomes "0042".
    std::string code = std::to_string(platform::random32() % 10000);
    return std::string(4 - code.size(), '0') + code;
}

std::string digitsOf(const std::string& number)
{
    std::string digits;
    for (char c : number) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    return digits;
}

// Compares digits only and accepts one number as the tail of the other: "+1 415-555-0123" gives
// 14155550123, which ends with 4155550123. The minimum length matters because an empty or very
// short text would otherwise match as a tail of unrelated numbers.
bool sameNumber(const std::string& a, const std::string& b)
{
    const auto x = digitsOf(a);
    const auto y = digitsOf(b);
    const auto& shorter = x.size() < y.size() ? x : y;
    const auto& longer = x.size() < y.size() ? y : x;
    return shorter.size() >= kShortestNumber && longer.ends_with(shorter);
}

std::size_t mobileDigitCount(const std::string& number)
{
    std::size_t digits = 0;
    for (char c : number)
        digits += std::isdigit(static_cast<unsigned char>(c)) ? 1 : 0;
    return digits;
}

} // namespace

MobileAnswer requestMobileConfirmation(Rider& rider)
{
    // The exchange takes the chosen refusal and clears it, so it answers one request. It is looked
    // at before the confirmed flag, so it applies to a confirmed rider too, and it makes no code
    // and leaves the request count alone.
    if (auto refusal = std::exchange(rider.nextMobileRequestRefusal, std::nullopt)) {
        const auto& [status, message] = *refusal;
        switch (status) {
        case 406:
            return refused(status, "Not a number we can text", "Check the number and try again.", message);
        case 418:
            return refused(status, "Confirmed", "Your number is confirmed already.", message);
        case 420:
            return refused(status, "Too many codes", "Wait a little before asking again.", message);
        default:
            return refused(status, "Could not send", "We could not send the code.", message);
        }
    }
    if (rider.hasConfirmedMobile)
        return refused(418, "Confirmed", "Your number is confirmed already.", "Your number is confirmed already.");
    // A new request replaces a code still waiting, so the earlier one stops working.
    rider.mobileCode = newCode();
    ++rider.mobileCodeRequests;
    return {};
}

std::optional<std::string> unconfirmedMobileRefusal(Rider& rider)
{
    if (rider.hasConfirmedMobile)
        return std::nullopt;
    // Unlike an explicit request, repeated ride attempts keep the waiting code and count once, so
    // a code the rider already holds stays good.
    if (!rider.mobileCode) {
        rider.mobileCode = newCode();
        ++rider.mobileCodeRequests;
    }
    return "Please confirm your mobile number before you ride.";
}

MobileAnswer confirmMobileNumber(Rider& rider, const Json& parameters)
{
    auto code = mobileText(parameters, "mobile_token");
    // Both optionals are tested before they are compared. A wrong code leaves the waiting one in
    // place for another try.
    if (!code || !rider.mobileCode || *code != *rider.mobileCode)
        return refused(400, "Wrong code", "Enter the code we sent you.");
    rider.hasConfirmedMobile = true;
    rider.mobileCode.reset();
    return {};
}

std::optional<MobileAnswer> updateMobileNumber(Rider& rider, const Json& parameters)
{
    auto number = mobileText(parameters, "mobile");
    if (!number)
        return std::nullopt;
    // Returns before the rider is touched. Only digits count, so "+1 (415) 5" has five and is
    // refused.
    if (mobileDigitCount(*number) < kShortestNumber) {
        MobileAnswer answer { Json { { "mobile", "That is not a mobile number." } }, 406, std::nullopt };
        return answer;
    }
    // The same number written another way (spaced, or without its country code) is no new number.
    if (!sameNumber(*number, rider.mobile)) {
        rider.hasConfirmedMobile = false;
        rider.mobileCode.reset();
    }
    // Stored as typed even when it is the same number, so the spelling may change while the
    // confirmation stays.
    rider.mobile = *number;
    if (auto country = mobileText(parameters, "mobile_country_iso2"); country && !country->empty())
        rider.mobileCountryIso2 = *country;
    return std::nullopt;
}

// Writes the fields directly: setting a number here neither clears the confirmation nor drops a
// waiting code, as updateMobileNumber would.
bool MobileConfirmation::set(const std::string& token, const MobileSetting& setting)
{
    return m_service.changeRider(token, [&](Rider& rider) {
        if (setting.confirmed)
            rider.hasConfirmedMobile = *setting.confirmed;
        if (setting.hasToOptInSMSNotifications)
            rider.hasToOptInSMSNotifications = setting.hasToOptInSMSNotifications;
        if (setting.number)
            rider.mobile = *setting.number;
        if (setting.countryIso2)
            rider.mobileCountryIso2 = *setting.countryIso2;
    });
}

bool MobileConfirmation::refuseNextRequest(const std::string& token, MobileRequestRefusal refusal)
{
    return m_service.changeRider(token, [&](Rider& rider) {
        // Replaces a refusal that no request has used up yet.
        rider.nextMobileRequestRefusal = std::pair { refusal.status, std::move(refusal.message) };
    });
}

std::optional<std::string> MobileConfirmation::code(const std::string& token) const
{
    std::optional<std::string> code;
    m_service.changeRider(token, [&](Rider& rider) { code = rider.mobileCode; });
    return code;
}

Json MobileConfirmation::state(const std::string& token) const
{
    Json state;
    m_service.changeRider(token, [&](Rider& rider) {
        state = { { "mobile", rider.mobile }, { "country", rider.mobileCountryIso2 },
            { "confirmed", rider.hasConfirmedMobile }, { "requests", rider.mobileCodeRequests } };
    });
    return state;
}

} // namespace tavo::sandbox
