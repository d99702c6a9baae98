/*
 * Judges promotion codes sent by riders and guests, and answers with a JSON body or with an error
 * status set beforehand. Applying and validating take the same path: count the check, use up a
 * failure waiting on the rider, upper-case the code, then compare it with the known codes. Only
 * applying goes on to change the rider's list of codes, and it asks for confirmation before it
 * replaces one. SandboxPromotions reads this state and sets the failure through
 * DispatchService::changeRider, by the rider's token.
 */
#include "sandbox/SandboxPromotions.h"

#include "sandbox/DispatchService.h"

#include <algorithm>

namespace tavo::sandbox {

namespace {

using platform::Json;

// None for a missing key, for a value that is not a string and for parameters that are not an
// object.
std::optional<std::string> promotionParameter(const Json& parameters, const char* key)
{
    const Json* value = parameters.is_object() ? platform::jsonFind(parameters, key) : nullptr;
    return value && value->is_string() ? std::optional(value->get<std::string>()) : std::nullopt;
}

bool promotionConfirmed(const Json& parameters)
{
    const Json* value = parameters.is_object() ? platform::jsonFind(parameters, "confirmed") : nullptr;
    // A value jsonBool cannot read counts as not confirmed.
    return value && platform::jsonBool(*value).value_or(false);
}

PromotionAnswer refusedPromotion(std::string text)
{
    return { Json { { "error", std::move(text) } }, std::nullopt, std::nullopt };
}

// The known codes are upper case, so "spring10" matches only after this. The unsigned char
// parameter matters because std::toupper is undefined for negative values.
std::string upperCode(std::string code)
{
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return code;
}

// A ride that was created but not completed already counts.
bool hasRidden(const Rider& rider)
{
    return rider.ridesCreated > 0 || !rider.completedRides.empty();
}

// The refusal of `code` for `rider` (none for a guest), or none when the service takes it.
std::optional<PromotionAnswer> refusalOfCode(const std::string& code, const Rider* rider)
{
    if (code.empty())
        return refusedPromotion("Enter a promotion code.");
    if (code == kSandboxExpiredPromotionCode)
        return refusedPromotion("This promotion has expired.");
    if (code == kSandboxNewRiderPromotionCode) {
        // A guest has no rides to look at, so the code passes for one.
        if (rider && hasRidden(*rider))
            return refusedPromotion("This promotion is for new riders only.");
        return std::nullopt;
    }
    if (code != kSandboxValidPromotionCode)
        return refusedPromotion("That promotion code is not valid.");
    return std::nullopt;
}

PromotionAnswer acceptedPromotion(const std::string& code, const std::string& baseUrl)
{
    if (code == kSandboxNewRiderPromotionCode) {
        return { Json { { "description", "Your first ride is free, up to $20." }, { "promotion_value_string", "$20" } },
            std::nullopt, std::nullopt };
    }
    return { Json { { "description", "$10 off your next ride, from Maya." }, { "promotion_value_string", "$10" },
                 { "inviter", { { "first_name", "Maya" }, { "picture_url", baseUrl + "/images/people/maya.png" } } } },
        std::nullopt, std::nullopt };
}

// std::exchange empties the slot while reading it, so one failure hits one command and the next is
// judged normally.
std::optional<PromotionAnswer> chosenFailure(Rider* rider)
{
    if (!rider)
        return std::nullopt;
    auto failure = std::exchange(rider->nextPromotionFailure, std::nullopt);
    if (!failure)
        return std::nullopt;
    return PromotionAnswer { Json::object(), failure->first, failure->second };
}

} // namespace

PromotionAnswer applyPromotionCode(Rider& rider, const Json& parameters, const std::string& baseUrl)
{
    ++rider.promotionChecks;
    if (auto failure = chosenFailure(&rider))
        return *failure;
    const auto code = upperCode(promotionParameter(parameters, "code").value_or(""));
    if (auto refusal = refusalOfCode(code, &rider))
        return *refusal;
    // Has to precede the confirmation step, or sending the applied code again would ask whether it
    // may replace itself.
    if (std::ranges::find(rider.appliedPromotions, code) != rider.appliedPromotions.end())
        return refusedPromotion("This promotion is already on your account.");
    // With SPRING10 applied, "newrider" from a rider without rides gets "NEWRIDER will replace
    // SPRING10." and the list stays as it was.
    if (!rider.appliedPromotions.empty() && !promotionConfirmed(parameters)) {
        Json data { { "error", "Replace your current promotion?" },
            { "error_obj",
                { { "require_confirmation", true },
                    { "confirmation_message", code + " will replace " + rider.appliedPromotions.back() + "." },
                    { "confirmation_confirm_copy", "Replace" }, { "confirmation_cancel_copy", "Keep" } } } };
        return { std::move(data), std::nullopt, std::nullopt };
    }
    // Clearing first leaves a single code in the list, the one back() names in the next
    // confirmation question.
    rider.appliedPromotions.clear();
    rider.appliedPromotions.push_back(code);
    return acceptedPromotion(code, baseUrl);
}

// Reads "promotion_code" where applying reads "code". The rider's list is left alone, but the
// count goes up and a waiting failure is used up.
PromotionAnswer validatePromotionCode(Rider* rider, const Json& parameters, const std::string& baseUrl)
{
    if (rider)
        ++rider->promotionChecks;
    if (auto failure = chosenFailure(rider))
        return *failure;
    const auto code = upperCode(promotionParameter(parameters, "promotion_code").value_or(""));
    if (auto refusal = refusalOfCode(code, rider))
        return *refusal;
    return acceptedPromotion(code, baseUrl);
}

void notePickupPromotionCode(Rider& rider, const Json& message)
{
    // A message without a code overwrites the earlier one with none.
    rider.pickupPromotionCode = promotionParameter(message, "promotionCode");
}

Json SandboxPromotions::state(const std::string& token) const
{
    Json state;
    m_service.changeRider(token, [&](Rider& rider) {
        state = { { "applied", rider.appliedPromotions },
            { "pickupPromotionCode", rider.pickupPromotionCode ? Json(*rider.pickupPromotionCode) : Json(nullptr) },
            { "checks", rider.promotionChecks } };
    });
    return state;
}

// A second call before the failure is used replaces the first.
bool SandboxPromotions::failNext(const std::string& token, int status, std::optional<std::string> message)
{
    return m_service.changeRider(token, [&](Rider& rider) { rider.nextPromotionFailure = std::pair { status, std::move(message) }; });
}

} // namespace tavo::sandbox
