/*
 * Changes reward and verification state held in a rider's payment profiles. A reward message
 * passes through checks on the profile, the programme and the flag before anything is written, and
 * the returned text says why it was refused. Linked Alipay accounts wait in the inactive list with
 * a countdown by uuid, which each advanceAlipayVerification call lowers until the profile moves to
 * the active list.
 */
#include "sandbox/RewardsService.h"

#include "platform/foundation/Json.h"

namespace tavo::sandbox {

using platform::Json;

namespace {

Json* rewardsProfileNamed(Rider& rider, const std::string& uuid)
{
    for (auto& profile : rider.paymentProfiles) {
        if (profile.is_object() && profile.value("uuid", Json()) == uuid)
            return &profile;
    }
    return nullptr;
}

std::optional<bool> rewardsFlag(const Json& data, const char* key)
{
    const Json* value = platform::jsonFind(data, key);
    return value ? platform::jsonBool(*value) : std::nullopt;
}

} // namespace

Json newAmexRewardInfo(const std::string& lastDigits)
{
    return { { "eligibleFor", lastDigits == "0017" ? "E" : "BE" }, { "enrolled", nullptr }, { "enabled", false } };
}

std::optional<std::string> applyRewardUpdate(Rider& rider, const Json& message)
{
    const Json* id = platform::jsonFind(message, "paymentProfileId");
    Json* profile = id && id->is_string() ? rewardsProfileNamed(rider, id->get<std::string>()) : nullptr;
    if (!profile)
        return "No such payment profile.";
    auto info = profile->find("rewardInfo");
    if (info == profile->end() || !info->is_object())
        return "This payment profile earns no rewards.";
    const Json* data = platform::jsonFind(message, "rewardData");
    if (!data || !data->is_object() || data->value("type", Json()) != "amex_reward")
        return "Unknown rewards programme.";
    // Enrolment is looked at first, so a message with both flags changes the enrolment and its
    // "enable" is ignored.
    if (auto enroll = rewardsFlag(*data, "enroll")) {
        (*info)["enrolled"] = *enroll;
        // Declining also switches points off, so they do not stay in use on a card that has left
        // the programme.
        if (!*enroll)
            (*info)["enabled"] = false;
        return std::nullopt;
    }
    if (auto enable = rewardsFlag(*data, "enable")) {
        const bool enrolled = info->value("enrolled", Json()) == true;
        const bool mayBurn = info->value("eligibleFor", Json()) != "E";
        if (*enable && (!enrolled || !mayBurn))
            return "Points cannot be used with this card.";
        (*info)["enabled"] = *enable;
        return std::nullopt;
    }
    return "Say whether to enrol or to use points.";
}

void holdAlipayProfileInactive(Rider& rider, Json profile)
{
    rider.alipayPingsUntilVerified[profile.value("uuid", std::string())] = kAlipayPingsUntilVerified;
    rider.inactivePaymentProfiles.push_back(std::move(profile));
}

void advanceAlipayVerification(Rider& rider)
{
    Json stillInactive = Json::array();
    for (auto& profile : rider.inactivePaymentProfiles) {
        const auto uuid = profile.value("uuid", std::string());
        auto waiting = rider.alipayPingsUntilVerified.find(uuid);
        // From a count of 3, two calls leave 2 and 1, and the third reaches 0 and moves the
        // profile. A profile without a count stays inactive.
        if (waiting != rider.alipayPingsUntilVerified.end() && --waiting->second <= 0) {
            rider.alipayPingsUntilVerified.erase(waiting);
            rider.paymentProfiles.push_back(std::move(profile));
        } else {
            stillInactive.push_back(std::move(profile));
        }
    }
    // The list is replaced after the walk, since erasing from it inside the loop would upset the
    // iteration.
    rider.inactivePaymentProfiles = std::move(stillInactive);
}

} // namespace tavo::sandbox
