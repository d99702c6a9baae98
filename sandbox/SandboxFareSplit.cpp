/*
 * Holds the rules of the fare split as functions over a list of parties, each one initiator's
 * token with its invitees. The four message functions first drop the parties whose ride is over,
 * then find the sender's party or entry, and either refuse with a text or change the entry's
 * status. Inviting runs each number through fareSplitJudge, which picks the first status from the
 * digits, the seats and the other parties. The ping and the summary take the splits as const, so
 * they skip ended parties instead of dropping them.
 */
#include "sandbox/SandboxFareSplit.h"

#include "sandbox/ArrearsService.h"
#include "sandbox/PingContent.h"

#include <algorithm>

namespace tavo::sandbox {

using platform::Json;

namespace {

constexpr std::size_t kFareSplitShortestNumber = 7;
constexpr std::size_t kFareSplitLongestNumber = 15;

bool fareSplitRideAllowsSplit(const Rider& rider)
{
    // The ride is tested first, and fareSplitMaximum relies on that: it reads the ride without a
    // check of its own.
    return rider.ride
        && (rider.state == RideState::Accepted || rider.state == RideState::Arrived || rider.state == RideState::OnTrip);
}

const Rider* fareSplitRider(const RidersByToken& riders, const std::string& token)
{
    auto found = riders.find(token);
    return found == riders.end() ? nullptr : &found->second;
}

// A split lasts while its initiator's ride does.
void fareSplitDropEnded(SandboxFareSplits& splits, const RidersByToken& riders)
{
    // Erasing moves the parties that follow, so a pointer to a party or an invitee must be taken
    // after this call, as the message functions do.
    std::erase_if(splits.parties, [&](const FareSplitParty& party) {
        const Rider* initiator = fareSplitRider(riders, party.initiatorToken);
        return !initiator || !fareSplitRideAllowsSplit(*initiator);
    });
}

bool fareSplitIsLive(const FareSplitParty& party, const RidersByToken& riders)
{
    const Rider* initiator = fareSplitRider(riders, party.initiatorToken);
    return initiator && fareSplitRideAllowsSplit(*initiator);
}

bool fareSplitTakesPart(const FareSplitInvitee& invitee)
{
    return invitee.status == "Pending" || invitee.status == "Accepted";
}

bool fareSplitUsesSeat(const FareSplitInvitee& invitee)
{
    // A number without an account holds a seat although no rider stands behind it; that is the one
    // difference from taking part.
    return fareSplitTakesPart(invitee) || invitee.status == "NoAccount";
}

FareSplitParty* fareSplitPartyStartedBy(SandboxFareSplits& splits, const std::string& token)
{
    auto found = std::find_if(splits.parties.begin(), splits.parties.end(),
        [&](const FareSplitParty& party) { return party.initiatorToken == token; });
    return found == splits.parties.end() ? nullptr : &*found;
}

// The invitee entry of the rider that takes part (Pending or Accepted) in a split it did not start.
FareSplitInvitee* fareSplitEntryOf(SandboxFareSplits& splits, const std::string& token, FareSplitParty** partyOut = nullptr)
{
    // Entries that were declined, canceled or failed stay in their party but are passed over here,
    // so they do not stop their rider from starting a split or accepting another. The pointer
    // returned holds until the parties or their invitees are next added to or erased.
    for (auto& party : splits.parties) {
        for (auto& invitee : party.invitees) {
            if (invitee.token == token && fareSplitTakesPart(invitee)) {
                if (partyOut)
                    *partyOut = &party;
                return &invitee;
            }
        }
    }
    return nullptr;
}

// The rider whose number the invited digits name: equal digits, or a national number that ends
// the rider's international digits. The sender never invites itself through this.
const Rider* fareSplitRiderWithNumber(const RidersByToken& riders, const std::string& digits, const std::string& except)
{
    for (const auto& [token, rider] : riders) {
        // An empty token in an invitee means that nobody has the number, so a rider stored under
        // an empty token cannot be matched.
        if (token == except || token.empty())
            continue;
        const std::string own = mobileDigitsOf(rider.mobile);
        if (own.empty())
            continue;
        // With a rider at 14155550100, both 14155550100 and 4155550100 match. fareSplitJudge has
        // already turned away fewer than 7 digits, so a tail of a few digits does not reach this
        // test. If several riders match, the first in token order is taken.
        if (own == digits || (own.size() > digits.size() && own.ends_with(digits)))
            return &rider;
    }
    return nullptr;
}

bool fareSplitNumberIsSenders(const Rider& sender, const std::string& digits)
{
    const std::string own = mobileDigitsOf(sender.mobile);
    return !own.empty() && (own == digits || (own.size() > digits.size() && own.ends_with(digits)));
}

int fareSplitMaximum(const std::map<int, Product>& products, const Rider& initiator)
{
    auto product = products.find(initiator.ride->productId);
    // A product that is not in the list gives 0, and since the initiator already counts as one
    // seat, each number of valid length then ends as "InviteFailed".
    return product == products.end() ? 0 : product->second.maxFareSplit;
}

Json fareSplitPersonEntry(const Rider& rider, const std::string& status, bool initiator, bool self)
{
    const std::string digits = mobileDigitsOf(rider.mobile);
    std::string fullName = rider.firstName;
    // The space goes in only between two names: "Bo" and "Lee" give "Bo Lee", and an empty first
    // name gives "Lee" with no leading space.
    if (!rider.lastName.empty())
        fullName += (fullName.empty() ? "" : " ") + rider.lastName;
    Json entry {
        { "id", riderNumericId(rider) },
        { "uuid", rider.uuid },
        { "firstName", rider.firstName },
        { "lastName", rider.lastName },
        { "name", rider.firstName },
        { "fullName", fullName },
        { "mobile", rider.mobile },
        { "mobileDigits", digits },
        { "mobileCountryIso2", rider.mobileCountryIso2 },
        { "pictureUrl", rider.pictureUrl ? Json(*rider.pictureUrl) : Json(nullptr) },
        { "status", status },
        { "isInitiator", initiator },
        { "isSelf", self },
    };
    if (!initiator)
        entry["feeString"] = kFareSplitFeeText;
    return entry;
}

Json fareSplitEntry(const FareSplitInvitee& invitee, const RidersByToken& riders, const Rider& initiator, const Rider& viewer)
{
    // The token decides the form: a known rider is shown with name and picture, anything else by
    // its digits alone. The second form also covers a token whose rider is no longer in the map.
    if (const Rider* rider = invitee.token.empty() ? nullptr : fareSplitRider(riders, invitee.token))
        return fareSplitPersonEntry(*rider, invitee.status, false, rider->token == viewer.token);
    // A number without an account: the inviter's country reads it.
    return Json {
        { "mobile", "+" + invitee.digits },
        { "mobileDigits", invitee.digits },
        { "mobileCountryIso2", initiator.mobileCountryIso2 },
        { "status", invitee.status },
        { "isInitiator", false },
        { "isSelf", false },
        { "feeString", kFareSplitFeeText },
    };
}

// What the number becomes in the split, given the seats `seatsTaken` already hold.
FareSplitInvitee fareSplitJudge(const SandboxFareSplits& splits, const RidersByToken& riders, const Rider& sender,
    const std::string& digits, int seatsTaken, int maximum)
{
    FareSplitInvitee invitee { digits, {}, "", std::nullopt };
    // The tests run from the number itself to the other splits, and the first that fails sets the
    // status. The token stays empty until a rider is found, so an entry refused before that point
    // is shown by its digits only.
    if (digits.size() < kFareSplitShortestNumber || digits.size() > kFareSplitLongestNumber) {
        invitee.status = "InvalidNumber";
        return invitee;
    }
    // `seatsTaken` includes the initiator. With a maximum of 3, the first two invitees see 1 and 2
    // seats taken and pass; the next sees 3 and fails, even if its number has no account.
    if (fareSplitNumberIsSenders(sender, digits) || seatsTaken >= maximum) {
        invitee.status = "InviteFailed";
        return invitee;
    }
    const Rider* rider = fareSplitRiderWithNumber(riders, digits, sender.token);
    if (!rider) {
        invitee.status = "NoAccount";
        return invitee;
    }
    invitee.token = rider->token;
    // A rider already in another split (its own or someone else's) cannot join a second one.
    const bool busy = std::any_of(splits.parties.begin(), splits.parties.end(), [&](const FareSplitParty& party) {
        // The sender's own party is left out, as being in it is not being in another split.
        if (party.initiatorToken == sender.token)
            return false;
        return party.initiatorToken == rider->token
            || std::any_of(party.invitees.begin(), party.invitees.end(),
                [&](const FareSplitInvitee& other) { return other.token == rider->token && fareSplitTakesPart(other); });
    });
    invitee.status = busy ? "InviteFailed" : "Pending";
    return invitee;
}

} // namespace

FareSplitAnswer fareSplitInvite(SandboxFareSplits& splits, const RidersByToken& riders,
    const std::map<int, Product>& products, const Rider& sender, const Json& message)
{
    fareSplitDropEnded(splits, riders);
    // All refusals come before a party is created, so a refused message does not leave an empty
    // split behind.
    const Json* numbers = platform::jsonFind(message, "invitees");
    if (!numbers || !numbers->is_array() || numbers->empty())
        return { "Choose whom to split the fare with." };
    if (fareSplitEntryOf(splits, sender.token))
        return { "Only the rider who started the split can invite." };
    if (!fareSplitRideAllowsSplit(sender))
        return { "The fare can be split only on a trip." };
    FareSplitParty* party = fareSplitPartyStartedBy(splits, sender.token);
    if (!party)
        party = &splits.parties.emplace_back(FareSplitParty { sender.token, {} });
    const int maximum = fareSplitMaximum(products, sender);
    for (const auto& number : *numbers) {
        // An entry that is not a string counts as empty digits and becomes "InvalidNumber" instead
        // of failing the whole message. A second such entry replaces the first, since both have
        // the same digits.
        const std::string digits = number.is_string() ? mobileDigitsOf(number.get<std::string>()) : std::string();
        auto known = std::find_if(party->invitees.begin(), party->invitees.end(),
            [&](const FareSplitInvitee& invitee) { return invitee.digits == digits; });
        // Invited again: who still takes a seat keeps it; who declined, left or failed is tried anew.
        if (known != party->invitees.end() && fareSplitUsesSeat(*known))
            continue;
        // The old entry goes before the new judgement, so a number tried again moves to the end of
        // the order shown. `known` is invalid after this.
        if (known != party->invitees.end())
            party->invitees.erase(known);
        // The initiator holds a seat of its own.
        const int seats = 1 + static_cast<int>(std::count_if(party->invitees.begin(), party->invitees.end(), fareSplitUsesSeat));
        // Seats are counted anew for each number, so those invited earlier in the same message
        // already weigh on the later ones.
        party->invitees.push_back(fareSplitJudge(splits, riders, sender, digits, seats, maximum));
    }
    return {};
}

FareSplitAnswer fareSplitUninvite(SandboxFareSplits& splits, const RidersByToken& riders, const Rider& sender, const Json& message)
{
    fareSplitDropEnded(splits, riders);
    FareSplitParty* party = fareSplitPartyStartedBy(splits, sender.token);
    if (!party)
        return { "There is no fare split to take anyone out of." };
    const Json* number = platform::jsonFind(message, "invitee");
    const std::string digits = number && number->is_string() ? mobileDigitsOf(number->get<std::string>()) : std::string();
    // Digits are compared exactly as invited, without the national-number match: 4155550100 is not
    // found as 14155550100. The test for empty digits keeps a missing "invitee" from matching an
    // "InvalidNumber" entry that has none.
    auto found = std::find_if(party->invitees.begin(), party->invitees.end(),
        [&](const FareSplitInvitee& invitee) { return !digits.empty() && invitee.digits == digits; });
    if (found == party->invitees.end())
        return { "That number is not in the fare split." };
    // The entry is erased whatever its status, so an invitee who had accepted loses the split from
    // its ping as well, and the seat is free again.
    party->invitees.erase(found);
    return {};
}

FareSplitAnswer fareSplitAccept(SandboxFareSplits& splits, const RidersByToken& riders, const Rider& sender, const Json& message)
{
    fareSplitDropEnded(splits, riders);
    FareSplitInvitee* entry = fareSplitEntryOf(splits, sender.token);
    // An entry already "Accepted" is refused too, so accepting twice cannot change the payment
    // choice.
    if (!entry || entry->status != "Pending")
        return { "There is no invitation to split a fare to accept." };
    // The error switch and the arrears are tried before the entry is touched; after either refusal
    // it is still "Pending" and the rider can accept again.
    if (splits.acceptError)
        return { *splits.acceptError };
    if (auto arrears = arrearsRefusalOfRideRequest(sender, message))
        return { arrears->description, std::move(arrears->entries) };
    entry->status = "Accepted";
    // The payment profile comes from the first of three places that has it: the message itself,
    // its "extraPaymentData", then the profile the rider has selected. A value that is not a
    // string counts as absent.
    std::optional<std::string> profile;
    if (const Json* id = platform::jsonFind(message, "paymentProfileId"); id && id->is_string())
        profile = id->get<std::string>();
    else if (const Json* extra = platform::jsonFind(message, "extraPaymentData"); extra && extra->is_object()) {
        if (const Json* inner = platform::jsonFind(*extra, "paymentProfileId"); inner && inner->is_string())
            profile = inner->get<std::string>();
    }
    entry->paymentProfileId = profile ? profile : std::optional(sender.selectedPaymentProfile);
    return {};
}

FareSplitAnswer fareSplitDecline(SandboxFareSplits& splits, const RidersByToken& riders, const Rider& sender)
{
    fareSplitDropEnded(splits, riders);
    if (fareSplitPartyStartedBy(splits, sender.token))
        return { "The rider who started the split cannot leave it." };
    FareSplitInvitee* entry = fareSplitEntryOf(splits, sender.token);
    if (!entry)
        return { "There is no fare split to decline." };
    // Neither new status takes part or uses a seat, so the seat is freed at once, a second decline
    // finds no entry, and the initiator may invite the number again.
    entry->status = entry->status == "Pending" ? "Declined" : "Canceled";
    return {};
}

std::optional<Json> fareSplitOfPing(const SandboxFareSplits& splits, const RidersByToken& riders, const Rider& rider)
{
    for (const auto& party : splits.parties) {
        if (!fareSplitIsLive(party, riders))
            continue;
        const bool initiator = party.initiatorToken == rider.token;
        const bool invited = std::any_of(party.invitees.begin(), party.invitees.end(),
            [&](const FareSplitInvitee& invitee) { return invitee.token == rider.token && fareSplitTakesPart(invitee); });
        if (!initiator && !invited)
            continue;
        // fareSplitIsLive has just found this rider, so the pointer is not null.
        const Rider& starter = *fareSplitRider(riders, party.initiatorToken);
        Json clients = Json::array({ fareSplitPersonEntry(starter, "Accepted", true, initiator) });
        for (const auto& invitee : party.invitees)
            clients.push_back(fareSplitEntry(invitee, riders, starter, rider));
        return Json { { "clients", std::move(clients) } };
    }
    return std::nullopt;
}

Json fareSplitSummary(const SandboxFareSplits& splits, const RidersByToken& riders, const std::string& token)
{
    for (const auto& party : splits.parties) {
        if (!fareSplitIsLive(party, riders))
            continue;
        // Unlike the ping, this accepts an invitee of any status, so a rider who declined still
        // finds the split here.
        const bool member = party.initiatorToken == token
            || std::any_of(party.invitees.begin(), party.invitees.end(),
                [&](const FareSplitInvitee& invitee) { return invitee.token == token; });
        if (!member)
            continue;
        Json invitees = Json::array();
        for (const auto& invitee : party.invitees) {
            invitees.push_back({ { "mobileDigits", invitee.digits },
                { "token", invitee.token.empty() ? Json(nullptr) : Json(invitee.token) }, { "status", invitee.status },
                { "paymentProfileId", invitee.paymentProfileId ? Json(*invitee.paymentProfileId) : Json(nullptr) } });
        }
        return Json { { "initiator", party.initiatorToken }, { "invitees", std::move(invitees) } };
    }
    return nullptr;
}

} // namespace tavo::sandbox
