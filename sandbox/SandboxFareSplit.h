#pragma once

// How the sandbox plays the fare split between riders known by their phone numbers. A rider on a
// ride (driver accepted, arrived or on the trip) invites numbers with "FareSplitInvite"; each
// number becomes an invitee of that rider's split:
//
//   "InvalidNumber"  fewer than 7 or more than 15 digits;
//   "InviteFailed"   the inviter's own number, a rider already in another split, or no seat left;
//   "NoAccount"      no rider of the sandbox has the number;
//   "Pending"        the rider with that number (its digits, or a national number ending them).
//
// Every participant's ping then carries the split as "fareSplit" {"clients": [...]}: the
// initiator first ("Accepted", "isInitiator"), then the invitees in the order invited, each with
// "isSelf" for the rider whose ping it is. The initiator sees every invitee; an invitee sees the
// split while its own entry is Pending or Accepted. "FareSplitUninvite" {"invitee"} (initiator
// only) takes a number out; "FareSplitAccept" (the payment choice) turns the invitee's Pending
// into Accepted, unless the rider owes bills (430) or chose a profile the service will not take
// (431), or the accept error switch is on ("Error" with its description); "FareSplitDecline"
// turns Pending into "Declined" and Accepted into "Canceled" (an invitee leaving). A split ends
// when its initiator's ride is over. Seats: the product's "maxFareSplits" counts the initiator and
// every invitee Accepted, Pending or NoAccount.
//
// Pure functions of the riders they are given; the dispatch service that owns them guards them
// with its mutex. Control (HTTP): POST /sandbox/mobile?token=T&number=N&country=C gives a rider
// its number, POST /sandbox/arrears its bills, POST /sandbox/fare-split/accept-error?description=D
// (none or empty: off) the error switch, GET /sandbox/fare-split?token=T the split as the service
// holds it.
//
//   SandboxFareSplits splits;
//   auto answer = fareSplitInvite(splits, riders, products, inviter, message);
//   if (auto split = fareSplitOfPing(splits, riders, rider)) ping["fareSplit"] = *split;

#include "sandbox/SandboxModel.h"

#include "platform/foundation/Json.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavo::sandbox {

// The fee text every invitee's entry carries ("feeString").
inline constexpr const char* kFareSplitFeeText = "$1.00 fee to split";

struct FareSplitInvitee {
    std::string digits;      // As invited: only the digits.
    std::string token;       // The rider with the number; empty when none has it.
    std::string status;      // "Pending", "Accepted", "Declined", "Canceled", "NoAccount", ...
    // The payment choice the invitee accepted with (its "paymentProfileId"), once accepted.
    std::optional<std::string> paymentProfileId;
};

struct FareSplitParty {
    std::string initiatorToken;
    std::vector<FareSplitInvitee> invitees;
};

struct SandboxFareSplits {
    std::vector<FareSplitParty> parties;
    // While set, every "FareSplitAccept" of a pending invitee is answered "Error" with this text.
    std::optional<std::string> acceptError;
};

using RidersByToken = std::map<std::string, Rider>;

// What a fare split message decided: a refusal (the answer's "description"), and entries of the
// answer besides the ping ("errorCode", "errorObj").
struct FareSplitAnswer {
    std::optional<std::string> refusal;
    platform::Json entries = platform::Json::object();
};

FareSplitAnswer fareSplitInvite(SandboxFareSplits&, const RidersByToken&, const std::map<int, Product>&,
    const Rider& sender, const platform::Json& message);
FareSplitAnswer fareSplitUninvite(SandboxFareSplits&, const RidersByToken&, const Rider& sender, const platform::Json& message);
FareSplitAnswer fareSplitAccept(SandboxFareSplits&, const RidersByToken&, const Rider& sender, const platform::Json& message);
FareSplitAnswer fareSplitDecline(SandboxFareSplits&, const RidersByToken&, const Rider& sender);

// The "fareSplit" of the rider's ping; none when the rider takes part in no split.
std::optional<platform::Json> fareSplitOfPing(const SandboxFareSplits&, const RidersByToken&, const Rider&);

// The split the rider takes part in, as the control interface shows it: {"initiator": token,
// "invitees": [{"mobileDigits", "token" (null: no account), "status", "paymentProfileId"}]};
// null when none.
platform::Json fareSplitSummary(const SandboxFareSplits&, const RidersByToken&, const std::string& token);

} // namespace tavo::sandbox
