#pragma once

// The sandbox's card-issuer rewards and Alipay accounts.
//
// Rewards: American Express cards join the issuer's points programme when added (PaymentService);
// a card whose number ends in 0017 may only earn points ("eligibleFor" "E"), every other one may
// earn and spend them ("BE"). Both start never asked ("enrolled" null), so the client offers the
// enrolment right after adding. "PaymentRewardUpdate" then changes the card's "rewardInfo", seen
// in the answer's ping part and every later ping:
//
//   {"messageType": "PaymentRewardUpdate", "paymentProfileId": "pp-added-1",
//    "rewardData": {"type": "amex_reward", "enroll": true}}     // enrolled; false: declined
//    "rewardData": {"type": "amex_reward", "enable": true}      // the use-points option
//
// Alipay: a linked account is held inactive ("inactivePaymentProfiles" of the ping's client) while
// the sandbox "verifies" it: the rider's third "PingClient" after the linking moves it to the active
// profiles, as a service would once the account holder confirmed in the provider's application.
// Pure functions of the rider they are given; the dispatch service guards them with its mutex.

#include "sandbox/SandboxModel.h"

#include <optional>
#include <string>

namespace tavo::sandbox {

// Pings of the rider after which a linked Alipay account is active.
inline constexpr int kAlipayPingsUntilVerified = 3;

// The "rewardInfo" a newly added American Express card gets, by its last four digits.
platform::Json newAmexRewardInfo(const std::string& lastDigits);

// Applies a "PaymentRewardUpdate" message; the refusal's description, or none when applied. Refused:
// an unknown profile, a profile outside the programme, a type other than "amex_reward", no flag,
// and switching points on for a card that is not enrolled or may not spend points.
std::optional<std::string> applyRewardUpdate(Rider&, const platform::Json& message);

// Keeps a just linked Alipay account among the rider's inactive profiles until verified.
void holdAlipayProfileInactive(Rider&, platform::Json profile);
// One "PingClient" of the rider: accounts whose wait is over become active.
void advanceAlipayVerification(Rider&);

} // namespace tavo::sandbox
