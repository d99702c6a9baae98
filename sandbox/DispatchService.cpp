/*
 * Answers a rider application's JSON messages from a world held in memory. handle() parses a
 * message, picks its handler by "messageType", finds the sender by token, runs the handler and
 * lays the handler's entries over a ping answer built from the rider's state. An "ApiCommand" goes
 * on through a second table, matched by method and path. The other public methods are controls and
 * queries on the same SandboxWorld. Locking is done in DispatchService's public methods; the world
 * and the handlers do none of their own and expect m_mutex to be held.
 */
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxMessages.h"

#include "sandbox/ApplePayService.h"
#include "sandbox/SandboxGuests.h"
#include "sandbox/ArrearsService.h"
#include "sandbox/WalletTopUp.h"

#include "sandbox/FareService.h"
#include "sandbox/PlaceService.h"
#include "sandbox/VehiclePictures.h"

#include "platform/foundation/Digest.h"
#include "sandbox/PaymentService.h"
#include "sandbox/TripPaymentService.h"
#include "sandbox/PingContent.h"
#include "sandbox/RewardsService.h"
#include "sandbox/SandboxAccounts.h"
#include "sandbox/SandboxSignUp.h"
#include "sandbox/SandboxLogin.h"
#include "sandbox/SandboxMobileConfirmation.h"
#include "sandbox/SandboxPromotions.h"
#include "sandbox/SandboxFareSplit.h"
#include "sandbox/SandboxInvitations.h"
#include "sandbox/SandboxUpgrades.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

namespace tavo::sandbox {

namespace {

using platform::Json;

constexpr const char* kUnknownTokenDescription = "Your session has ended. Please sign in again.";
constexpr const char* kDefaultStringTable = R"({"sandbox_welcome":"Welcome to the sandbox"})";

// A 4 x 4 grey picture: every vehicle and person picture of the sandbox.
constexpr unsigned char kPicturePng[] = { 0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04, 0x08, 0x06, 0x00, 0x00,
    0x00, 0xa9, 0xf1, 0x9e, 0x7e, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x30,
    0x36, 0x36, 0xfe, 0x8f, 0x8c, 0x19, 0x48, 0x17, 0x00, 0x00, 0x50, 0x51, 0x19, 0x81, 0xb3, 0xb3, 0x64,
    0x70, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82 };

// The string at `key`. An entry of another type counts as absent, so the handlers refuse or fall
// back in the same way for both.
std::optional<std::string> text(const Json& object, std::string_view key)
{
    const Json* value = platform::jsonFind(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// What counts as an integer is left to jsonInt64(), whereas number() below asks for a JSON number
// before it converts.
std::optional<std::int64_t> integer(const Json& object, std::string_view key)
{
    const Json* value = platform::jsonFind(object, key);
    return value ? platform::jsonInt64(*value) : std::nullopt;
}

std::optional<double> number(const Json& object, std::string_view key)
{
    const Json* value = platform::jsonFind(object, key);
    return value && value->is_number() ? platform::jsonDouble(*value) : std::nullopt;
}

// Gives a reference, either into `object`, which must outlive it, or to one static empty object
// that the calls share. The caller can then look up keys without a null test.
const Json& objectOrEmpty(const Json& object, std::string_view key)
{
    static const Json empty = Json::object();
    const Json* value = platform::jsonFind(object, key);
    return value && value->is_object() ? *value : empty;
}

// Both numbers are needed. Exactly 0, 0 is read as "no position", so that callers use their own
// fallback; latitude 0 with longitude 32.5 is still a place.
std::optional<Coordinate> coordinateOf(const Json& place)
{
    auto latitude = number(place, "latitude");
    auto longitude = number(place, "longitude");
    if (!latitude || !longitude || (*latitude == 0 && *longitude == 0))
        return std::nullopt;
    return Coordinate { *latitude, *longitude };
}

} // namespace

// Indexes by the enumerator's value, so the names must stand in the order of RideState. A state
// added there needs its name here at the same position, or the names after it shift.
const char* rideStateName(RideState state)
{
    static constexpr const char* kNames[]
        = { "LOOKING", "DISPATCHING", "ACCEPTED", "ARRIVED", "ON_TRIP", "RATING" };
    return kNames[static_cast<int>(state)];
}

// Letter case and '-' against '_' make no difference: "on-trip" becomes "ON_TRIP" and matches. Any
// other spelling gives none. The loop stops at Rating, so Rating has to stay the last state.
std::optional<RideState> rideStateNamed(std::string_view name)
{
    std::string normal;
    for (char c : name)
        normal += c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 0; i <= static_cast<int>(RideState::Rating); ++i) {
        if (normal == rideStateName(static_cast<RideState>(i)))
            return static_cast<RideState>(i);
    }
    return std::nullopt;
}

// Adding one to the value walks the cycle in the enumerators' order. Rating is the last, so it
// wraps to Looking by hand; one more would be no state at all.
RideState nextRideState(RideState state)
{
    return state == RideState::Rating ? RideState::Looking : static_cast<RideState>(static_cast<int>(state) + 1);
}

// The client is told fewer states than the service keeps. Accepted and Arrived both read
// "WaitingForPickup", and Looking and Rating both end in the default branch as "Looking", so the
// status alone does not show that a rating is due.
const char* clientStatusFor(RideState state)
{
    switch (state) {
    case RideState::Dispatching:
        return "Dispatching";
    case RideState::Accepted:
    case RideState::Arrived:
        return "WaitingForPickup";
    case RideState::OnTrip:
        return "OnTrip";
    default:
        return "Looking";
    }
}

// Everything the service knows; DispatchService's mutex guards it.
struct SandboxWorld {
    // A guest is stored under its device key, while its own token stays empty. std::map keeps the
    // addresses of its elements when others are added, so a Rider pointer taken earlier in a
    // message survives a sign-in that adds a rider.
    std::map<std::string, Rider> riders; // By token.
    std::map<int, Product> products { defaultProducts() };
    std::map<std::string, std::string> stringTables { { "en", kDefaultStringTable } };
    std::string baseUrl { "http://127.0.0.1" };
    // How many pings in a row without another message from the rider move a ride on; 0 turns this
    // off.
    int autoAdvancePings { 0 };
    std::int64_t pingIntervalMs { kDefaultPingIntervalMs };
    int sliderStyle { 0 };
    // The in-app messages of every ping, in order.
    Json inAppMessages = Json::array();
    bool paytmOffered { false };
    // Entries the control interface added to the configuration's "rider".
    Json riderConfig = Json::object();
    // The configuration's "coordinateSystem"; "GCJ02" also puts the city in mainland China.
    std::string coordinateSystem { "WGS84" };
    bool streetsEverywhere { false };
    // Counts over all riders and numbers the trips: the first ride of a world is "trip-1".
    int ridesStarted { 0 };
    int profilesAdded { 0 };
    // Every "RatingDriver" in order of arrival, as ratings() gives it, and how many of the next
    // ones the service refuses.
    Json ratings = Json::array();
    int ratingRefusals { 0 };
    // Passwords of the riders who can sign in, and the social network's tokens.
    SandboxAccounts accounts;
    SandboxIdentityProvider identities;
    SandboxMusicPartner musicPartner;
    SandboxInvitations invitations;
    // The web address "SignUpRedirect" sends new riders to; empty: they sign up in the application.
    std::string signUpRedirectUrl;
    // The fare splits between riders (SandboxFareSplit.h).
    SandboxFareSplits fareSplits;
    // What the employee build lookup answers (SandboxUpgrades.h).
    SandboxUpgradeLookup upgrades;

    // Null when the token is unknown. The pointer lasts as long as the world does, and reset()
    // replaces the world, so it must not be kept once the mutex is released.
    Rider* rider(const std::string& token)
    {
        auto it = riders.find(token);
        return it == riders.end() ? nullptr : &it->second;
    }

    // Looks through the riders in the order of their keys and takes the first match. The
    // comparison is exact, so letter case counts.
    Rider* riderWithEmail(const std::string& email)
    {
        for (auto& [token, rider] : riders) {
            if (rider.email == email)
                return &rider;
        }
        return nullptr;
    }

    // A ride-now guest, known by the device and without a token.
    Rider& guest(const std::string& key)
    {
        if (Rider* known = rider(key))
            return *known;
        // addRider() fills in the token and a default card, so both are taken away again
        // afterwards. The empty token is what marks the rider as a guest when handle() finishes
        // the answer, while the map key still lets rider() find it by the device.
        Rider& added = addRider(key, "");
        added.token.clear();
        added.rideNow = true;
        // A guest has no card with the service: it pays with the device's wallet.
        added.paymentProfiles = Json::array();
        added.selectedPaymentProfile.clear();
        return added;
    }

    // The identifiers come from the token's MD5, twelve digits for the uuid and eight for the
    // card, so the same token gives the same ones in each run. For a token already in the map
    // these fields are overwritten and the rest is kept, which is why guest() and seedRider() look
    // the rider up first.
    Rider& addRider(const std::string& token, const std::string& email)
    {
        Rider& rider = riders[token];
        rider.token = token;
        rider.email = email;
        const std::string digest = platform::md5Hex(token);
        rider.uuid = "rider-" + digest.substr(0, 12);
        rider.selectedPaymentProfile = "pp-" + digest.substr(0, 8);
        rider.paymentProfiles = Json::array({ defaultPaymentProfile(rider.selectedPaymentProfile) });
        return rider;
    }

    // The rider's ride begins: dispatching from the given pickup.
    void startRide(Rider& rider, int productId, Json pickupLocation, Json destination,
        std::optional<std::int64_t> fareId)
    {
        Ride ride;
        ride.id = "trip-" + std::to_string(++ridesStarted);
        ride.productId = productId;
        // A pickup without usable coordinates falls back to the rider's last known place. This
        // must be settled first: the object built below and the default drop-off are both derived
        // from ride.pickup.
        ride.pickup = coordinateOf(pickupLocation).value_or(rider.anchor);
        if (!pickupLocation.is_object())
            pickupLocation = { { "latitude", ride.pickup.latitude }, { "longitude", ride.pickup.longitude } };
        ride.pickupLocation = std::move(pickupLocation);
        // Anything but an object is stored as null, so the destination is either a place or
        // plainly none.
        setDestination(ride, destination.is_object() ? std::move(destination) : Json(nullptr));
        ride.fareId = fareId;
        rider.ride = std::move(ride);
        rider.state = RideState::Dispatching;
    }

    // Needs ride.pickup. Without a usable place the drop-off is put a little way from it, so a
    // ride has somewhere to go even when none was named: a pickup at 37.77, -122.42 gives 37.79,
    // -122.41. The destination keeps what was passed, null included, and so can be empty while the
    // drop-off is set.
    static void setDestination(Ride& ride, Json destination)
    {
        ride.dropoff = coordinateOf(destination).value_or(
            Coordinate { ride.pickup.latitude + 0.02, ride.pickup.longitude + 0.01 });
        ride.destination = std::move(destination);
    }

    // Moves the rider one step along the cycle, for a control call or for a ping under automatic
    // advance. Looking and Rating return early because startRide() and endRide() set the state
    // themselves; the others do their bookkeeping and share the step at the end. Outside Looking,
    // rider.ride has to be set.
    void advance(Rider& rider)
    {
        switch (rider.state) {
        case RideState::Looking:
            startRide(rider, defaultProductId(), nullptr, nullptr, std::nullopt);
            return;
        case RideState::Accepted:
            // The next state is Arrived, where no waiting time is left.
            rider.ride->etaSeconds = 0;
            break;
        case RideState::OnTrip:
            // The end time is that of the rider's last message, not of the system clock. It is
            // written before the ride is copied, so that the copy has it too. The ride itself
            // stays in place, since rate() still compares its id.
            rider.ride->dropoffEpoch = rider.lastEpochMs;
            rider.completedRides.push_back(*rider.ride);
            break;
        case RideState::Rating:
            endRide(rider);
            return;
        default:
            break;
        }
        rider.state = nextRideState(rider.state);
        rider.pingsSinceAdvance = 0;
    }

    // Drops the ride without recording it. A finished trip was copied to completedRides when it
    // left OnTrip, so a cancelled one does not appear there.
    static void endRide(Rider& rider)
    {
        rider.ride.reset();
        rider.state = RideState::Looking;
        rider.pingsSinceAdvance = 0;
    }

    // Product 8 if the catalogue has it, otherwise the one with the lowest id. The test for an
    // empty catalogue keeps begin() from being dereferenced; 8 is then returned all the same, and
    // pickup() refuses it as not available.
    int defaultProductId() const { return products.count(8) || products.empty() ? 8 : products.begin()->first; }

    // The table the rider should download: named only when the MD5 the client sent differs.
    std::optional<Json> localizationFor(const Json& message) const
    {
        auto language = text(message, "language");
        if (!language)
            return std::nullopt;
        auto table = stringTables.find(*language);
        // A full code without a table of its own tries its first two letters, so "en_GB" finds
        // "en". substr() also accepts a code shorter than two letters.
        if (table == stringTables.end())
            table = stringTables.find(language->substr(0, 2));
        if (table == stringTables.end())
            return std::nullopt;
        // Taken over the same text that resource() serves at this address, so a client that
        // digests the file as downloaded sends a matching value and is told nothing.
        const std::string md5 = platform::md5Hex(table->second);
        if (text(message, "localeFileMD5") == md5)
            return std::nullopt;
        return Json { { "locale", table->first }, { "localeFileURL", baseUrl + "/strings/" + table->first + ".json" },
            { "localeFileMD5", md5 } };
    }

    // Lays the optional parts over pingAnswer()'s result; a part that does not apply is left out.
    // It does not step the ride: handle() does that beforehand, while refuse() calls this alone
    // and reports the ride where it stands.
    Json pingFor(Rider& rider, const Json& message, std::int64_t nowMs) const
    {
        Json answer = pingAnswer(
            rider, ContentContext { products, baseUrl, nowMs, pingIntervalMs, sliderStyle, paytmOffered, &riderConfig, coordinateSystem });
        if (!inAppMessages.empty())
            answer["city"]["messages"] = sandboxMessagesForPing(inAppMessages, message);
        // The address is looked up where this message says the rider is, not at the remembered
        // anchor, so a message without both numbers gets no "reverseGeocode" from here.
        auto latitude = message.find("latitude");
        auto longitude = message.find("longitude");
        if (latitude != message.end() && longitude != message.end() && latitude->is_number() && longitude->is_number()) {
            if (auto found = PlaceService { streetsEverywhere }.reverseGeocode(latitude->get<double>(), longitude->get<double>()))
                answer["client"]["reverseGeocode"] = *found;
        }
        if (auto localization = localizationFor(message))
            answer["localization"] = *localization;
        if (auto split = fareSplitOfPing(fareSplits, riders, rider))
            answer["fareSplit"] = std::move(*split);
        return answer;
    }
};

namespace {

using World = SandboxWorld;

// One message as a handler sees it.
struct Call {
    World& world;
    const Json& message;
    Rider* rider; // The sender; handlers that sign in set it.
    // The message's own "epoch" where it has one, otherwise the system clock.
    std::int64_t nowMs;
};

// What a handler decided: entries of its own, or a refusal; and whether the answer carries the
// rider's ping answer (every message the client processes as a ping).
struct Outcome {
    // Merged into the answer by top-level key: an entry here replaces the ping answer's entry of
    // the same name as a whole.
    Json entries = Json::object();
    std::optional<std::string> error;
    bool ping { true };

    static Outcome ok(bool ping = true) { return Outcome { Json::object(), std::nullopt, ping }; }
    // A refusal still brings the rider's current state unless `ping` is false. The sign-in
    // handlers pass false, since a refused sign-in has no rider to describe.
    static Outcome refused(std::string description, bool ping = true)
    {
        return Outcome { Json::object(), std::move(description), ping };
    }
};

// ---------------------------------------------------------------------------------------------
// Signing in

Outcome login(Call& call)
{
    SignInDecision decision = decideLogin(call.world.accounts, call.message);
    if (decision.refusal)
        return Outcome::refused(*decision.refusal, false);
    // An account may have no rider yet, as addAccount() stores just the address and password; the
    // first login makes one. Its token is derived from "login:" and the address, so it is the same
    // in each run. A rider already known by that address is used again with the token it has.
    // Setting call.rider is what lets handle() build the ping answer.
    call.rider = call.world.riderWithEmail(*decision.email);
    if (!call.rider)
        call.rider = &call.world.addRider("tok-" + platform::md5Hex("login:" + *decision.email).substr(0, 24), *decision.email);
    return Outcome::ok();
}

// The "epoch" a message carries (milliseconds); none when it has no whole number there.
std::optional<std::int64_t> epochOf(const Json& message)
{
    const Json* epoch = platform::jsonFind(message, "epoch");
    if (!epoch || !epoch->is_number())
        return std::nullopt;
    // Going through double also accepts an epoch written as a floating-point number: 1.5e12 gives
    // 1500000000000, and a fraction is cut off. Whole milliseconds are exact up to 2^53, far
    // beyond present times.
    return static_cast<std::int64_t>(epoch->get<double>());
}

// The rider a sign-up made, when `message` is that sign-up sent again, as a client sends it once
// more when the first answer was lost: the same message (its first attempt's "epoch"), e-mail
// address and password. A new sign-up for the address is refused as taken.
Rider* repeatedSignUp(World& world, const Json& message)
{
    const auto email = text(message, "email");
    const auto password = text(message, "password");
    const auto epoch = epochOf(message);
    // Without an epoch a repeat cannot be told from a new attempt, so the message is judged as a
    // new sign-up.
    if (!email || !password || !epoch)
        return nullptr;
    Rider* made = world.riderWithEmail(*email);
    // The epoch is noted by signUp() alone, so a rider that a login or a seed made does not pass
    // as the result of this message, even with the right password.
    if (!made || made->signUpEpoch != epoch
        || world.accounts.check(*email, loginPasswordDigest(*password)) != SandboxAccounts::Check::Accepted)
        return nullptr;
    return made;
}

// Recognises a repeat first, then judges the details, and adds the rider only after both kinds of
// refusal are past. judgeSignUp() is given a blank Rider and returns a filled one, from which the
// fields are copied to the rider that addRider() makes.
Outcome signUp(Call& call)
{
    World& world = call.world;
    // Answered as the first was: the client signs in as the rider it made, rather than hearing
    // that its own new account has taken the address.
    if (Rider* made = repeatedSignUp(world, call.message)) {
        call.rider = made;
        return Outcome::ok();
    }
    auto judgement = judgeSignUp(
        call.message, [&world](const std::string& email) { return world.riderWithEmail(email) != nullptr; },
        Rider(), call.nowMs, world.profilesAdded);
    if (judgement.errorDescription)
        return Outcome::refused(*judgement.errorDescription, false);
    if (judgement.apiResponse) {
        // This refusal is none at the level of the message: the answer says "OK", without a ping,
        // and the reason travels inside "apiResponse".
        Outcome refused = Outcome::ok(false);
        refused.entries["apiResponse"] = std::move(*judgement.apiResponse);
        return refused;
    }
    const Rider& judged = *judgement.rider;
    Rider& rider = world.addRider("tok-" + platform::md5Hex("signup:" + judged.email).substr(0, 24), judged.email);
    // Kept so that repeatedSignUp() can recognise the same message when it comes again.
    rider.signUpEpoch = epochOf(call.message);
    rider.firstName = judged.firstName;
    rider.lastName = judged.lastName;
    rider.mobile = judged.mobile;
    // A sign-up that brought no card keeps the default one from addRider().
    if (!judged.selectedPaymentProfile.empty()) {
        rider.paymentProfiles = judged.paymentProfiles;
        rider.selectedPaymentProfile = judged.selectedPaymentProfile;
    }
    if (judgement.password)
        world.accounts.add(judged.email, *judgement.password);
    call.rider = &rider;
    return Outcome::ok();
}

// ---------------------------------------------------------------------------------------------
// The ride

Outcome ping(Call& call)
{
    Rider& rider = *call.rider;
    const int every = call.world.autoAdvancePings;
    // With autoAdvancePings at 3, the third quiet ping in a row moves the ride on, and advance()
    // sets the count back to 0. Looking and Rating are left out: a ride begins with a request and
    // ends with a rating. The increment stands last in the condition, so a ping counts only when
    // the other tests hold.
    if (every > 0 && rider.state != RideState::Looking && rider.state != RideState::Rating
        && ++rider.pingsSinceAdvance >= every)
        call.world.advance(rider);
    advanceAlipayVerification(rider);
    return Outcome::ok();
}

Outcome pickup(Call& call)
{
    Rider& rider = *call.rider;
    // A repeated request (a retry after a lost answer) gets the ride as it stands, never a second.
    if (rider.state != RideState::Looking)
        return Outcome::ok();
    // The checks below run from the product to the payer, and each returns before startRide(), so
    // a refused request leaves the rider without a ride. A message that names no product gets the
    // default one.
    const int productId
        = static_cast<int>(integer(call.message, "vehicleViewId").value_or(call.world.defaultProductId()));
    auto product = call.world.products.find(productId);
    if (product == call.world.products.end())
        return Outcome::refused("That product is not available here.");
    if (product->second.vehicleCount <= 0)
        return Outcome::refused("No " + product->second.name + " cars are available. Please try again soon.");
    auto fareId = integer(call.message, "fareId");
    // A raised fare has to be confirmed by its id. With a multiplier of 1.8 and surgeFareId 42, a
    // request with 41 or with no "fareId" is refused and one with 42 passes. At 1.0 the id is not
    // looked at.
    if (product->second.surgeMultiplier > 1.0 && fareId != product->second.surgeFareId)
        return Outcome::refused("Fares have changed. Please confirm the new fare.");
    if (auto refusal = ApplePayService::refusalOfRideRequest(call.message))
        return Outcome::refused(*refusal);
    if (text(call.message, "messageType") == "PickupRideNow") {
        World& world = call.world;
        // A ride-now request that names an address already in use starts no ride. The entries go
        // back in an answer marked "OK", since this is not treated as an error. Both stores are
        // asked, because an account may have no rider and a rider no password.
        auto known = existingAccountOfRideRequest(call.message,
            [&world](const std::string& email) { return world.accounts.contains(email) || world.riderWithEmail(email); });
        if (known) {
            Outcome signInFirst = Outcome::ok();
            signInFirst.entries = std::move(*known);
            return signInFirst;
        }
    }
    if (auto arrears = arrearsRefusalOfRideRequest(rider, call.message)) {
        Outcome refused = Outcome::refused(arrears->description);
        refused.entries = std::move(arrears->entries);
        return refused;
    }
    if (auto refusal = walletRefusalOfRideRequest(rider, call.message)) {
        Outcome outcome = Outcome::refused(*refusal);
        outcome.entries["errorCode"] = 402;
        return outcome;
    }
    if (auto refusal = unconfirmedMobileRefusal(rider))
        return Outcome::refused(*refusal);
    const Json* pickupLocation = platform::jsonFind(call.message, "pickupLocation");
    const Json* destination = platform::jsonFind(call.message, "destination");
    // A missing place is passed as null; startRide() then uses the rider's anchor as the pickup
    // and a default drop-off.
    call.world.startRide(rider, productId, pickupLocation ? *pickupLocation : Json(nullptr),
        destination ? *destination : Json(nullptr), fareId);
    // Written for both kinds of request, so that an ordinary "Pickup" clears the mark an earlier
    // ride-now request left.
    rider.rideNow = text(call.message, "messageType") == "PickupRideNow";
    notePickupPromotionCode(rider, call.message);
    if (rider.ride)
        takeTripPaymentSelection(*rider.ride, call.message);
    // Counted here and not in startRide(), so rides begun by advance() are not included in
    // ridesCreated().
    ++rider.ridesCreated;
    return Outcome::ok();
}

Outcome cancel(Call& call)
{
    Rider& rider = *call.rider;
    // Cancelling what is already over (a retry) changes nothing; a trip waiting for its rating
    // keeps waiting.
    if (rider.state != RideState::Looking && rider.state != RideState::Rating)
        World::endRide(rider);
    return Outcome::ok();
}

// The fare of the product the message names, from its pickup (else the rider's last place) to
// `destination`; an unknown product gets an estimate without a fare.
Json estimateFor(Call& call, const Json& destination)
{
    // A message without a product id looks for -1, which ends in the answer without a fare unless
    // the catalogue has such an entry.
    auto product = call.world.products.find(static_cast<int>(integer(call.message, "vehicleViewId").value_or(-1)));
    if (product == call.world.products.end())
        return Json { { "fareEstimateString", nullptr } };
    const Json* pickupLocation = platform::jsonFind(call.message, "pickupLocation");
    const Coordinate pickup = (pickupLocation ? coordinateOf(*pickupLocation) : std::nullopt).value_or(call.rider->anchor);
    // A destination without usable coordinates is priced as a trip from the pickup to itself.
    return fareEstimateFor(product->second, pickup, coordinateOf(destination).value_or(pickup));
}

Outcome setDestination(Call& call)
{
    Rider& rider = *call.rider;
    const Json* destination = platform::jsonFind(call.message, "destination");
    if (!destination)
        return Outcome::refused("Where to? The destination is missing.");
    // A destination that is present but not an object clears the one set before, and the estimate
    // with it. Only when the key is not found is there nothing to act on, which is refused above.
    const bool hasDestination = destination->is_object();
    // The estimate for the new destination comes with the answer, before a ride and during one.
    rider.lastEstimatedTrip = hasDestination ? estimateFor(call, *destination) : Json(nullptr);
    // A trip waiting for its rating is over, so its destination stays as it was driven; the
    // estimate above is renewed all the same.
    if (rider.ride && rider.state != RideState::Rating) {
        Ride& ride = *rider.ride;
        // Only a trip under way is redirected. That comes before World::setDestination()
        // overwrites ride.dropoff, so redirectTrip() can still read the old one.
        if (auto dropoff = hasDestination ? coordinateOf(*destination) : std::nullopt; dropoff && rider.state == RideState::OnTrip)
            redirectTrip(ride, *dropoff);
        World::setDestination(ride, hasDestination ? *destination : Json(nullptr));
    }
    return Outcome::ok();
}

Outcome rate(Call& call)
{
    Rider& rider = *call.rider;
    const Json& message = call.message;
    // The record is made before anything is decided, so refused ratings are kept too, with "taken"
    // false. Keys missing from the message are stored as null, which gives the records the same
    // shape.
    Json record { { "token", rider.token }, { "taken", false } };
    for (const char* key : { "tripId", "rating", "favorite", "feedbackId", "feedback", "pickupLocation" }) {
        const Json* value = platform::jsonFind(message, key);
        record[key] = value ? *value : Json(nullptr);
    }
    // Refers to the element inside the array, so the later writes to "taken" reach the stored
    // record. That holds because nothing more is appended in this method.
    Json& recorded = call.world.ratings.emplace_back(std::move(record));
    // Comes before the look at the rider's state, so each rating that arrives uses up one refusal:
    // with 2 set, the next two fail and the third is judged.
    if (call.world.ratingRefusals > 0) {
        --call.world.ratingRefusals;
        return Outcome::refused("Your rating could not be saved. Please try again.");
    }
    // A rating sent again after its answer was lost finds the trip rated already: fine.
    if (rider.state != RideState::Rating) {
        recorded["taken"] = true;
        return Outcome::ok();
    }
    // The state is Rating here, so the ride is present. A message without a "tripId" differs from
    // any id and is refused as well.
    if (text(message, "tripId") != rider.ride->id)
        return Outcome::refused("That trip cannot be rated.");
    recorded["taken"] = true;
    // The trip's receipt at the support service shows the stars it was given.
    if (const Json* stars = platform::jsonFind(message, "rating"); stars && stars->is_number()) {
        // The live ride is dropped just below, so the stars go to the copy that advance() put
        // among the completed rides, found by the trip's id.
        for (Ride& done : rider.completedRides)
            if (done.id == rider.ride->id)
                done.rating = stars->get<double>();
    }
    World::endRide(rider);
    return Outcome::ok();
}

Outcome shareRide(Call& call)
{
    Rider& rider = *call.rider;
    // With a ride present, this leaves Accepted, Arrived and OnTrip as the states in which it can
    // be shared.
    if (!rider.ride || rider.state == RideState::Dispatching || rider.state == RideState::Rating)
        return Outcome::refused("There is no trip to share yet.");
    rider.ride->shared = true;
    return Outcome::ok();
}

// ---------------------------------------------------------------------------------------------
// Payment and the rest

Outcome selectPaymentProfile(Call& call)
{
    Rider& rider = *call.rider;
    auto uuid = text(call.message, "paymentProfileId");
    // The id may stand at the top of the message or inside "extraPaymentData"; the top one wins.
    if (!uuid)
        uuid = text(objectOrEmpty(call.message, "extraPaymentData"), "paymentProfileId");
    const auto& profiles = rider.paymentProfiles;
    // The test for a missing id must come first. Two empty optionals compare equal, so a profile
    // without a "uuid" would otherwise match a message that names none.
    if (!uuid || std::none_of(profiles.begin(), profiles.end(), [&](const Json& p) { return text(p, "uuid") == uuid; }))
        return Outcome::refused("That payment method is not on your account.");
    rider.selectedPaymentProfile = *uuid;
    // A ride under way takes the new choice too; otherwise it would apply only to later rides.
    if (rider.ride)
        takeTripPaymentSelection(*rider.ride, call.message);
    return Outcome::ok();
}

Outcome setUseCredits(Call& call)
{
    const Json* use = platform::jsonFind(call.message, "useCredits");
    auto value = use ? platform::jsonBool(*use) : std::nullopt;
    // A value that jsonBool() cannot read is refused like a missing one. In addExpenseInfo() an
    // unreadable "expenseTrip" counts as false instead.
    if (!value)
        return Outcome::refused("Say whether to use credits.");
    call.rider->useCredits = *value;
    if (call.rider->ride)
        setTripUseCredits(*call.rider->ride, *value);
    return Outcome::ok();
}

Outcome addExpenseInfo(Call& call)
{
    auto textOrNull = [&](const char* key) { return text(call.message, key) ? Json(*text(call.message, key)) : Json(); };
    const Json* trip = platform::jsonFind(call.message, "expenseTrip");
    // Replaces the earlier information as a whole: a "code" or "memo" missing from this message
    // becomes null and does not keep its old value. The ride under way, if there is one, gets the
    // same object.
    call.rider->expenseInfo = { { "code", textOrNull("code") }, { "memo", textOrNull("memo") },
        { "expenseTrip", trip ? platform::jsonBool(*trip).value_or(false) : false } };
    if (call.rider->ride)
        setTripExpenseInfo(*call.rider->ride, call.rider->expenseInfo);
    return Outcome::ok();
}

// The entries go along with a refusal as well as with a success. They are assigned last, because
// both factories start from an empty object.
Outcome fareSplitOutcome(FareSplitAnswer answer)
{
    Outcome outcome = answer.refusal ? Outcome::refused(*answer.refusal) : Outcome::ok();
    outcome.entries = std::move(answer.entries);
    return outcome;
}

Outcome fareSplitInvite(Call& call)
{
    // The qualified name means the fare split's own function in tavo::sandbox, not this handler of
    // the same name in the unnamed namespace. The three handlers below do the same.
    return fareSplitOutcome(
        tavo::sandbox::fareSplitInvite(call.world.fareSplits, call.world.riders, call.world.products, *call.rider, call.message));
}

Outcome fareSplitUninvite(Call& call)
{
    return fareSplitOutcome(tavo::sandbox::fareSplitUninvite(call.world.fareSplits, call.world.riders, *call.rider, call.message));
}

Outcome fareSplitAccept(Call& call)
{
    return fareSplitOutcome(tavo::sandbox::fareSplitAccept(call.world.fareSplits, call.world.riders, *call.rider, call.message));
}

Outcome fareSplitDecline(Call& call)
{
    return fareSplitOutcome(tavo::sandbox::fareSplitDecline(call.world.fareSplits, call.world.riders, *call.rider));
}

Outcome locationSearch(Call& call)
{
    Outcome outcome = Outcome::ok(false);
    // Stands for an empty result, so the answer has "locations" even when the search returns none;
    // update() below replaces it when the search does.
    outcome.entries["locations"] = Json::array();
    std::optional<std::string> query;
    if (auto it = call.message.find("query"); it != call.message.end() && it->is_string())
        query = it->get<std::string>();
    static const Json kNoTypes = Json::array();
    auto types = call.message.find("searchTypes");
    outcome.entries.update(PlaceService {}.dispatchLocationSearch(query, types != call.message.end() ? *types : kNoTypes));
    return outcome;
}

Outcome thirdParty(Call& call)
{
    World& world = call.world;
    // There are three results: a refusal, an answer without an address, or an address that signs
    // its rider in. An address counts as known if it has either an account or a rider.
    SignInDecision decision = decideThirdPartySignIn(world.identities, call.message,
        [&world](const std::string& email) { return world.accounts.contains(email) || world.riderWithEmail(email); });
    if (decision.refusal)
        return Outcome::refused(*decision.refusal, false);
    // Nobody is signed in at this point, so the decision's entries go back without a ping.
    if (!decision.email) {
        Outcome outcome = Outcome::ok(false);
        outcome.entries = std::move(decision.entries);
        return outcome;
    }
    call.rider = world.riderWithEmail(*decision.email);
    if (!call.rider)
        call.rider = &world.addRider("tok-" + platform::md5Hex("social:" + *decision.email).substr(0, 24), *decision.email);
    return Outcome::ok();
}

// Accepts messages whose content is not kept, such as push tokens. handle() still notes the
// sender's time and place, and starts the count of quiet pings again.
Outcome plainOk(Call&)
{
    return Outcome::ok(false);
}

Outcome rewardUpdate(Call& call)
{
    if (auto refusal = applyRewardUpdate(*call.rider, call.message))
        return Outcome::refused(*refusal);
    return Outcome::ok();
}

// The address every answer carries, empty while sign-up stays in the application.
Outcome signUpRedirect(Call& call)
{
    auto outcome = Outcome::ok(false);
    outcome.entries["redirectUrl"] = call.world.signUpRedirectUrl;
    return outcome;
}

// ---------------------------------------------------------------------------------------------
// Tunnelled REST commands

struct ApiResult {
    Json data = Json::object();
    // None means success. A status goes into the answer's "error" beside the data, which is sent
    // in both cases.
    std::optional<int> errorStatus;

    static ApiResult failed(int status, std::string title, std::string subhead)
    {
        return ApiResult { Json { { "title", std::move(title) }, { "subhead", std::move(subhead) } }, status };
    }
};

struct ApiCall {
    Call& call;
    const Json& parameters;
    std::string id; // The path's identifier segment, where the route has one.
    std::optional<std::string> errorMessage; // A refusal's "message", where the route gives one.
};

// Runs without a signed-in rider. An address is taken if either store has it: an account may not
// have a rider yet, and a seeded rider has no password.
ApiResult validateAccount(ApiCall& api)
{
    World& world = api.call.world;
    auto validation = validateSignUpDetails(
        api.parameters,
        [&world](const std::string& email) { return world.accounts.contains(email) || world.riderWithEmail(email) != nullptr; },
        world.baseUrl);
    return ApiResult { std::move(validation.data), validation.errorStatus };
}


// The mobile number's confirmation is SandboxMobileConfirmation's; the profile and linked accounts
// are SandboxProfile's. Both answer with data, or an error status and message.
template <class Answer> ApiResult answerResult(ApiCall& api, Answer answer)
{
    // ApiResult has no place for the message, so it leaves through `api`; apiCommand() collects it
    // once the route has returned.
    api.errorMessage = std::move(answer.errorMessage);
    return ApiResult { std::move(answer.data), answer.errorStatus };
}

ApiResult applyPromotion(ApiCall& api)
{
    return answerResult(api, applyPromotionCode(*api.call.rider, api.parameters, api.call.world.baseUrl));
}

// Passes the rider as a pointer, since the route is open to clients that are not signed in and it
// may be null. applyPromotion() can dereference it because its route asks for a rider.
ApiResult validatePromotion(ApiCall& api)
{
    return answerResult(api, validatePromotionCode(api.call.rider, api.parameters, api.call.world.baseUrl));
}

ApiResult updateClient(ApiCall& api)
{
    Rider& rider = *api.call.rider;
    // The identifier in the path must be the sender's own uuid, so a rider can change no profile
    // but its own here.
    if (api.id != rider.uuid)
        return ApiResult::failed(404, "Not found", "No such rider.");
    // Every field is checked first; then a new number waits for its confirmation.
    World& world = api.call.world;
    // Whatever updateRiderProfile() does to the number is undone after it succeeds.
    // updateMobileNumber() then starts from the old number and decides alone what happens to a new
    // one.
    const std::string mobileBefore = rider.mobile;
    auto answer = updateRiderProfile(rider, api.parameters, [&world](const std::string& email) {
        return world.accounts.contains(email) || world.riderWithEmail(email);
    }, world.accounts);
    if (answer.errorStatus)
        return answerResult(api, std::move(answer));
    rider.mobile = mobileBefore;
    if (auto refusal = updateMobileNumber(rider, api.parameters))
        return answerResult(api, std::move(*refusal));
    return answerResult(api, std::move(answer));
}

ApiResult linkThirdPartyIdentity(ApiCall& api)
{
    World& world = api.call.world;
    return answerResult(api, linkIdentity(*api.call.rider, api.parameters, world.identities, world.musicPartner));
}

ApiResult unlinkThirdPartyIdentity(ApiCall& api)
{
    return answerResult(api, unlinkIdentity(*api.call.rider, api.id));
}

// The payment profiles are PaymentService's.
ApiResult paymentResult(PaymentAnswer answer)
{
    return ApiResult { std::move(answer.data), answer.errorStatus };
}

ApiResult createCard(ApiCall& api)
{
    return paymentResult(createPaymentProfile(*api.call.rider, api.parameters, api.call.nowMs, api.call.world.profilesAdded));
}

ApiResult updateCard(ApiCall& api)
{
    return paymentResult(updatePaymentProfile(*api.call.rider, api.id, api.parameters, api.call.nowMs));
}

ApiResult deleteCard(ApiCall& api)
{
    return paymentResult(deletePaymentProfile(*api.call.rider, api.id));
}

ApiResult requestMobileCode(ApiCall& api)
{
    return answerResult(api, requestMobileConfirmation(*api.call.rider));
}

ApiResult confirmMobile(ApiCall& api)
{
    return answerResult(api, confirmMobileNumber(*api.call.rider, api.parameters));
}

ApiResult uploadPicture(ApiCall& api)
{
    Rider& rider = *api.call.rider;
    auto picture = text(api.parameters, "picture_file");
    if (!picture || picture->empty())
        return ApiResult::failed(400, "No picture", "The picture is missing.");
    // Tested after the missing picture and before the format, so a refusal is used up by any
    // message that carries a picture, whether it is a PNG or not.
    if (rider.pictureRefusals > 0) {
        --rider.pictureRefusals;
        return ApiResult::failed(400, "Not taken", "The picture was not taken.");
    }
    if (!isUploadedPicture(*picture)) {
        api.errorMessage = "The picture is not a PNG.";
        return ApiResult::failed(400, "Not a picture", "The picture is not a PNG.");
    }
    // The uploaded bytes are not stored. The address is derived from the rider's uuid, so a second
    // upload gives the same one, and resource() answers it with a picture of the sandbox.
    rider.pictureUrl = api.call.world.baseUrl + "/images/people/" + rider.uuid + ".png";
    return ApiResult { Json { { "pictureUrl", *rider.pictureUrl } }, std::nullopt };
}

ApiResult recordAccountInvitation(ApiCall& api)
{
    return answerResult(api, api.call.world.invitations.record(api.call.rider->uuid, api.parameters));
}

ApiResult lookupUpgrade(ApiCall& api)
{
    return ApiResult { sandboxUpgradeLookupData(api.call.world.upgrades, api.call.world.baseUrl), std::nullopt };
}

ApiResult payBill(ApiCall& api)
{
    auto answer = payClientBill(*api.call.rider, api.id, api.parameters);
    api.errorMessage = std::move(answer.errorMessage);
    return ApiResult { std::move(answer.data), answer.errorStatus };
}

struct ApiRoute {
    std::string_view method;
    std::string_view path; // "{id}" stands for one segment.
    // Must be true for a handler that dereferences call.rider: apiCommand() tests this before it
    // calls the route.
    bool needsRider;
    ApiResult (*handle)(ApiCall&);
};

// The first entry whose method and path both match is used. "/clients/{id}" does not catch
// "/clients/{id}/confirm_mobile", because apiRouteMatches() wants the same number of segments, so
// the order of those two is free.
constexpr ApiRoute kApiRoutes[] = {
    { "GET", "/clients/validate", false, validateAccount },
    { "POST", "/clients_promotions", true, applyPromotion },
    { "GET", "/validate/promotion", false, validatePromotion },
    { "PUT", "/clients/{id}", true, updateClient },
    { "POST", "/payment_profiles", true, createCard },
    { "PUT", "/payment_profiles/{id}", true, updateCard },
    { "DELETE", "/payment_profiles/{id}", true, deleteCard },
    { "PUT", "/client_bills/{id}", true, payBill },
    { "PUT", "/clients/{id}/request_mobile_confirmation", true, requestMobileCode },
    { "PUT", "/clients/{id}/confirm_mobile", true, confirmMobile },
    { "POST", "/account_invitations", true, recordAccountInvitation },
    { "GET", "/upgrades/lookup_upgrade", false, lookupUpgrade },
    { "POST", "/third_party_identities", true, linkThirdPartyIdentity },
    { "DELETE", "/third_party_identities/{id}", true, unlinkThirdPartyIdentity },
    { "POST", "/user_pictures", true, uploadPicture },
};

Outcome apiCommand(Call& call)
{
    auto method = text(call.message, "apiMethod");
    auto path = text(call.message, "apiUrl");
    // A client that is signed in gets its ride state even with this refusal; one that is not has
    // none to get.
    if (!method || !path)
        return Outcome::refused("The command names no method or path.", call.rider != nullptr);
    const Json& parameters = objectOrEmpty(call.message, "apiParameters");
    // Stays the answer when no route matches.
    ApiResult result = ApiResult::failed(404, "Not found", "The service has no such command.");
    std::optional<std::string> errorMessage;
    for (const auto& route : kApiRoutes) {
        // A new string for each route, because apiRouteMatches() may write the identifier and fail
        // on a later segment.
        std::string id;
        if (route.method != *method || !apiRouteMatches(route.path, *path, id))
            continue;
        if (route.needsRider && !call.rider)
            return Outcome::refused(kUnknownTokenDescription, false);
        ApiCall api { call, parameters, std::move(id), std::nullopt };
        result = route.handle(api);
        errorMessage = std::move(api.errorMessage);
        break;
    }
    // A command that fails does not fail the message: the answer stays "OK", and the status is
    // found under "apiResponse" in "error". The route's own message is added only beside a status.
    Outcome outcome = Outcome::ok(call.rider != nullptr);
    outcome.entries["apiResponse"] = { { "data", result.data } };
    if (result.errorStatus)
        outcome.entries["apiResponse"]["error"] = { { "statusCode", *result.errorStatus } };
    if (result.errorStatus && errorMessage)
        outcome.entries["apiResponse"]["error"]["message"] = *errorMessage;
    return outcome;
}

// ---------------------------------------------------------------------------------------------

struct MessageHandler {
    std::string_view messageType;
    // When true, handle() turns away a message without a known sender, so the handler may
    // dereference call.rider without a test.
    bool needsRider;
    Outcome (*handle)(Call&);
};

// Matched by the exact "messageType". Both pickup messages share one handler, which reads the type
// again where they differ. Those marked false can come from a client that is not signed in;
// "ApiCommand" is among them because its routes decide for themselves.
constexpr MessageHandler kMessageHandlers[] = {
    { "Login", false, login },
    { "SignUpClient", false, signUp },
    { "PingClient", true, ping },
    { "Pickup", true, pickup },
    { "PickupRideNow", true, pickup },
    { "PickupCanceledClient", true, cancel },
    { "SetDestination", true, setDestination },
    { "RatingDriver", true, rate },
    { "ShareYoRide", true, shareRide },
    { "SelectPaymentProfile", true, selectPaymentProfile },
    { "SetUseCredits", true, setUseCredits },
    { "AddExpenseInfo", true, addExpenseInfo },
    { "PaymentRewardUpdate", true, rewardUpdate },
    { "FareSplitInvite", true, fareSplitInvite },
    { "FareSplitUninvite", true, fareSplitUninvite },
    { "FareSplitAccept", true, fareSplitAccept },
    { "FareSplitDecline", true, fareSplitDecline },
    { "LocationSearch", true, locationSearch },
    { "SignUpRedirect", false, signUpRedirect },
    { "RegisterPushToken", true, plainOk },
    { "UnregisterPushToken", true, plainOk },
    { "OptInNotification", true, plainOk },
    { "AuthenticateThirdParty", false, thirdParty },
    { "ApiCommand", false, apiCommand },
};

Json errorAnswer(const std::string& description)
{
    return { { "messageType", "Error" }, { "description", description } };
}

std::int64_t systemMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

DispatchService::DispatchService()
    : m_world(std::make_unique<SandboxWorld>())
{
}

// Defined here because destroying the unique_ptr needs the complete SandboxWorld, which this
// source file defines.
DispatchService::~DispatchService() = default;

// Put straight in front of paths that begin with a slash, so it should not end with one.
void DispatchService::setBaseUrl(std::string baseUrl)
{
    std::lock_guard lock(m_mutex);
    m_world->baseUrl = std::move(baseUrl);
}

// What the message alone can decide is settled before the lock is taken. Then come the sender, the
// bookkeeping common to all messages, the handler and the answer. The lock is held to the end, so
// messages are worked on one at a time.
Json DispatchService::handle(std::string_view body, const std::optional<std::string>& headerToken)
{
    auto parsed = platform::parseJson(body);
    if (!parsed || !parsed->is_object())
        return errorAnswer("The message is not a JSON object.");
    const Json& message = *parsed;
    auto type = text(message, "messageType");
    auto handler = std::find_if(std::begin(kMessageHandlers), std::end(kMessageHandlers),
        [&](const MessageHandler& h) { return type && h.messageType == *type; });
    if (handler == std::end(kMessageHandlers))
        return errorAnswer(type ? "Unknown messageType \"" + *type + "\"." : "The message has no messageType.");
    auto token = text(message, "token");
    // The header is compared only when both are given. The token inside the message says who the
    // sender is.
    if (token && headerToken && *token != *headerToken)
        return errorAnswer("The message's token and its X-Tavo-Token header differ.");

    std::lock_guard lock(m_mutex);
    World& world = *m_world;
    Rider* rider = token ? world.rider(*token) : nullptr;
    // Only a message with no token can come from a guest. One with an unknown token is not turned
    // into a guest, but meets the refusal below if its handler needs a rider.
    if (!token && isGuestMessage(message))
        rider = &world.guest(guestKeyOf(message));
    if (handler->needsRider && !rider) {
        // As the service tells a client whose token it no longer knows: the rider has no status
        // any more, which signs the client's rider out.
        Json answer = errorAnswer(kUnknownTokenDescription);
        answer["client"] = { { "status", "Unknown" } };
        return answer;
    }
    // With an "epoch" in the message, ride times follow the client's clock and not the machine's.
    const std::int64_t nowMs = integer(message, "epoch").value_or(systemMilliseconds());
    if (rider) {
        rider->lastEpochMs = nowMs;
        // A message without usable coordinates leaves the last known place as it is.
        if (auto at = coordinateOf(message))
            rider->anchor = *at;
        // A ride moving on by itself waits while its rider acts: the count of quiet pings starts
        // again with each message of the rider's own, so that a slow machine does not end the
        // trip in the middle of a change of payment.
        if (handler->handle != ping)
            rider->pingsSinceAdvance = 0;
    }

    Call call { world, message, rider, nowMs };
    Outcome outcome = handler->handle(call);
    Json answer = Json::object();
    if (outcome.ping && call.rider) {
        // Written again because a sign-in handler may have set a rider that was not known above.
        call.rider->lastEpochMs = nowMs;
        // The ride is stepped after the handler and before the answer is built, so the answer
        // shows the effect of this very message. The tick grows afterwards, so a rider's first
        // answer is built with the starting value.
        stepRide(*call.rider);
        answer = world.pingFor(*call.rider, message, nowMs);
        ++call.rider->tick;
    }
    // Later writes win. The handler's entries replace those of the ping, and "messageType" and
    // "description" come last, so no entry can hide whether the message was refused.
    answer.update(outcome.entries);
    // Both tests are needed: a signed-in rider also gets rideNow from a "PickupRideNow" request,
    // but has a token.
    if (call.rider && call.rider->rideNow && call.rider->token.empty())
        adaptAnswerForGuest(answer);
    answer["messageType"] = outcome.error ? "Error" : "OK";
    if (outcome.error)
        answer["description"] = *outcome.error;
    return answer;
}

// Refuses a message without running its handler. A sender with a known token still gets its ride
// state beside the error; the ride is not stepped and the tick does not grow, as they would be in
// handle(). Text that is not a JSON object gets the bare error.
Json DispatchService::refuse(std::string_view body, const std::string& description)
{
    auto parsed = platform::parseJson(body);
    auto token = parsed && parsed->is_object() ? text(*parsed, "token") : std::nullopt;
    std::lock_guard lock(m_mutex);
    Rider* rider = token ? m_world->rider(*token) : nullptr;
    // `parsed` can be dereferenced whenever `rider` is set, because the token that found the rider
    // came out of it.
    Json answer = rider ? m_world->pingFor(*rider, *parsed, integer(*parsed, "epoch").value_or(systemMilliseconds()))
                        : Json::object();
    answer.update(errorAnswer(description));
    return answer;
}

// The tests run from the particular to the general: the vehicle and person pictures must come
// before the grey one, which answers the remaining "/images/" paths ending in ".png". A path that
// nothing matches gets a default Resource.
Resource DispatchService::resource(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    if (path == "/rt/config/app-config")
        return { 200, "application/json", R"({"payTMSignupEnabled":false})" };
    if (path.starts_with("/strings/") && path.ends_with(".json")) {
        // Cuts off the nine characters of "/strings/" and the five of ".json": "/strings/en.json"
        // has 16, which leaves two from position 9, "en". The prefix and the ending cannot
        // overlap, so the length does not fall below zero.
        auto code = path.substr(9, path.size() - 9 - 5);
        auto table = m_world->stringTables.find(code);
        if (table != m_world->stringTables.end())
            return { 200, "application/json", table->second };
    }
    if (auto picture = vehiclePicture(path))
        return { 200, "image/png", std::move(*picture) };
    if (auto picture = personPicture(path))
        return { 200, "image/png", std::move(*picture) };
    if (path.starts_with("/images/") && path.ends_with(".png"))
        return { 200, "image/png", std::string(std::begin(kPicturePng), std::end(kPicturePng)) };
    if (path.starts_with("/share/"))
        return { 200, "text/html", "<html><body><p>A ride in the sandbox.</p></body></html>" };
    return {};
}

std::optional<RiderRecord> DispatchService::riderRecord(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    // The unique_ptr does not pass the method's const on to the world, so the compiler would allow
    // changes through rider(). The const here and in the other queries prevents them.
    const Rider* rider = m_world->rider(token);
    if (!rider)
        return std::nullopt;
    RiderRecord record { rider->uuid, riderNumericId(*rider), {} };
    for (const Ride& ride : rider->completedRides) {
        auto product = m_world->products.find(ride.productId);
        // A ride whose product is no longer in the catalogue keeps its place in the list, with an
        // empty name.
        record.completedRides.push_back({ ride, product == m_world->products.end() ? std::string() : product->second.name });
    }
    return record;
}

// False, with nothing changed, when the token is already in use. The new rider has a default card
// and an e-mail address derived from the token, but no password account.
bool DispatchService::seedRider(const std::string& token)
{
    std::lock_guard lock(m_mutex);
    if (m_world->rider(token))
        return false;
    m_world->addRider(token, token + "@sandbox.example");
    return true;
}

bool DispatchService::addAccount(const std::string& email, std::string_view password)
{
    std::lock_guard lock(m_mutex);
    return m_world->accounts.add(email, password);
}

void DispatchService::setNextSocialIdentity(SocialIdentity identity)
{
    std::lock_guard lock(m_mutex);
    m_world->identities.setNextIdentity(std::move(identity));
}

void DispatchService::setSignUpRedirect(std::string url)
{
    std::lock_guard lock(m_mutex);
    m_world->signUpRedirectUrl = std::move(url);
}

SocialDialogPage DispatchService::socialDialogPage(const std::map<std::string, std::string>& query)
{
    std::lock_guard lock(m_mutex);
    // The qualified name reaches the free function; the plain one would find this method.
    return tavo::sandbox::socialDialogPage(query, m_world->identities);
}

SandboxMusicPartner::Page DispatchService::musicPartnerAuthorizePage(const std::map<std::string, std::string>& query)
{
    std::lock_guard lock(m_mutex);
    return m_world->musicPartner.authorizePage(query);
}

// Sets the count anew and does not add to what is left. uploadPicture() takes one off for each
// picture it refuses on this account.
bool DispatchService::refusePictures(const std::string& token, int count)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (rider)
        rider->pictureRefusals = count;
    return rider != nullptr;
}

bool DispatchService::setProfileLock(const std::string& token, std::optional<std::string> message)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (rider)
        rider->profileLockMessage = std::move(message);
    return rider != nullptr;
}

// Null for an unknown token. "passwordAccount" is false for a rider whose address has no password
// stored, such as a seeded one.
platform::Json DispatchService::profile(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_world->riders.find(token);
    if (it == m_world->riders.end())
        return nullptr;
    const Rider& rider = it->second;
    return { { "firstName", rider.firstName }, { "lastName", rider.lastName }, { "email", rider.email },
        { "mobile", rider.mobile }, { "mobileCountryIso2", rider.mobileCountryIso2 },
        { "thirdPartyIdentities", linkedIdentitiesJson(rider) },
        { "passwordAccount", m_world->accounts.contains(rider.email) } };
}

// An empty token means all riders, and the result is then true even if there are none. A rider in
// Looking gets a ride with the default product, without pickup()'s checks.
bool DispatchService::advance(const std::string& token)
{
    std::lock_guard lock(m_mutex);
    if (token.empty()) {
        for (auto& [key, rider] : m_world->riders)
            m_world->advance(rider);
        return true;
    }
    Rider* rider = m_world->rider(token);
    if (rider)
        m_world->advance(*rider);
    return rider != nullptr;
}

// Goes round the cycle, with the side effects of each step. From OnTrip to Accepted it passes
// Rating, Looking and Dispatching: the old trip is completed and dropped, and a new one begins. A
// rider already in `state` is left alone. Riders are matched by their map key, so a guest is
// reached by its device key.
bool DispatchService::advanceTo(const std::string& token, RideState state)
{
    std::lock_guard lock(m_mutex);
    std::vector<Rider*> riders;
    for (auto& [key, rider] : m_world->riders) {
        if (token.empty() || key == token)
            riders.push_back(&rider);
    }
    for (Rider* rider : riders) {
        // The cycle has six states: at most five steps reach any of them.
        for (int step = 0; step < 6 && rider->state != state; ++step)
            m_world->advance(*rider);
    }
    return token.empty() || !riders.empty();
}

std::optional<RideState> DispatchService::rideState(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    const Rider* rider = m_world->rider(token);
    return rider ? std::optional(rider->state) : std::nullopt;
}

// Gives 0 for an unknown token as well as for a rider that has requested no ride.
int DispatchService::ridesCreated(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    const Rider* rider = m_world->rider(token);
    return rider ? rider->ridesCreated : 0;
}

std::optional<std::string> DispatchService::riderTokenWithEmail(const std::string& email) const
{
    std::lock_guard lock(m_mutex);
    const Rider* rider = m_world->riderWithEmail(email);
    return rider ? std::optional(rider->token) : std::nullopt;
}

Json DispatchService::riderSummary(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    const Rider* rider = m_world->rider(token);
    if (!rider)
        return nullptr;
    Json summary { { "token", rider->token }, { "uuid", rider->uuid }, { "email", rider->email },
        { "state", rideStateName(rider->state) }, { "ridesCreated", rider->ridesCreated },
        { "paymentProfileId", rider->selectedPaymentProfile } };
    if (rider->ride)
        summary["tripId"] = rider->ride->id;
    return summary;
}

bool DispatchService::setSurge(int productId, double multiplier, std::int64_t fareId, const SurgeDetails& details)
{
    std::lock_guard lock(m_mutex);
    auto product = m_world->products.find(productId);
    if (product == m_world->products.end())
        return false;
    // A multiplier of 1.0 or less is stored as 1.0, which ends the surge, since pickup() asks for
    // the fare id only above that. A value that is not a number also fails the comparison and
    // becomes 1.0.
    product->second.surgeMultiplier = multiplier > 1.0 ? multiplier : 1.0;
    product->second.surgeFareId = fareId;
    product->second.surge = details;
    return true;
}

bool DispatchService::setNearby(int productId, int vehicleCount, int etaMinutes)
{
    std::lock_guard lock(m_mutex);
    auto product = m_world->products.find(productId);
    if (product == m_world->products.end())
        return false;
    // Out-of-range values are raised to the limit, not refused: -3 vehicles become 0, for which
    // pickup() says that no cars are available, and an ETA of 0 becomes 1 minute.
    product->second.vehicleCount = std::max(0, vehicleCount);
    product->second.etaMinutes = std::max(1, etaMinutes);
    return true;
}

bool DispatchService::setPermittedPaymentMethods(int productId, std::vector<std::string> methods)
{
    std::lock_guard lock(m_mutex);
    auto product = m_world->products.find(productId);
    if (product == m_world->products.end())
        return false;
    product->second.permittedPaymentMethods = std::move(methods);
    return true;
}

// Needs a ride, and the values go with it when it ends.
bool DispatchService::setPoolPartner(const std::string& token, const std::string& partner, const std::string& promo)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (!rider || !rider->ride)
        return false;
    rider->ride->poolPartner = partner;
    rider->ride->poolPromo = promo;
    return true;
}

// Only builds the place. The other overload takes the lock, so none is taken here.
bool DispatchService::setRideDestination(const std::string& token, double latitude, double longitude, const std::string& nickname)
{
    return setRideDestination(
        token, Json { { "latitude", latitude }, { "longitude", longitude }, { "nickname", nickname }, { "type", "manual" } });
}

// Keeps the two forms of the pickup in step, the coordinate and the JSON object. The object's
// other entries stay as they are. A value of another type is replaced first, because indexing a
// JSON string or array by key throws.
bool DispatchService::setRidePickup(const std::string& token, double latitude, double longitude)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (!rider || !rider->ride || rider->state == RideState::Rating)
        return false;
    Ride& ride = *rider->ride;
    ride.pickup = { latitude, longitude };
    if (!ride.pickupLocation.is_object())
        ride.pickupLocation = Json::object();
    ride.pickupLocation["latitude"] = latitude;
    ride.pickupLocation["longitude"] = longitude;
    return true;
}

bool DispatchService::setRideDestination(const std::string& token, Json place)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    // A place without usable coordinates is refused here, 0, 0 included, whereas a
    // "SetDestination" message with one falls back to a default drop-off.
    if (!rider || !rider->ride || rider->state == RideState::Rating || !coordinateOf(place))
        return false;
    World::setDestination(*rider->ride, std::move(place));
    return true;
}

std::optional<std::string> DispatchService::addOrganisationProfile(const std::string& token, const std::string& organisation)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (!rider)
        return std::nullopt;
    // The number counts the new profile too: a rider with just the default card gets "org-2".
    std::string uuid = "org-" + std::to_string(rider->paymentProfiles.size() + 1);
    rider->paymentProfiles.push_back({ { "uuid", uuid }, { "cardType", "Delegate" }, { "accountName", organisation } });
    return uuid;
}

std::optional<std::string> DispatchService::addAmexCardPendingEnrollment(const std::string& token)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (!rider)
        return std::nullopt;
    std::string uuid = "amex-" + std::to_string(rider->paymentProfiles.size() + 1);
    rider->paymentProfiles.push_back({ { "uuid", uuid }, { "cardType", "American Express" }, { "tokenType", "braintree" },
        { "cardNumber", "0005" }, { "useCase", "personal" }, { "rewardInfo", newAmexRewardInfo("0005") } });
    return uuid;
}

std::optional<std::string> DispatchService::addExpiredCard(const std::string& token, bool enrolledInPoints)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (!rider)
        return std::nullopt;
    std::string uuid = "expired-" + std::to_string(rider->paymentProfiles.size() + 1);
    // 1 January 2001, in milliseconds since 1970.
    constexpr std::int64_t kJanuary2001 = 978307200000;
    Json card = { { "uuid", uuid }, { "cardType", "MasterCard" }, { "tokenType", "braintree" }, { "cardNumber", "5100" },
        { "cardExpirationEpoch", kJanuary2001 }, { "billingZip", "94103" }, { "billingCountryIso2", "US" },
        { "useCase", "personal" } };
    // An enrolled card is an American Express one, so its type and number are replaced as well;
    // the expiry and the rest stay the same.
    if (enrolledInPoints) {
        card["cardType"] = "American Express";
        card["cardNumber"] = "1009";
        card["rewardInfo"] = { { "eligibleFor", "BE" }, { "enrolled", true }, { "enabled", true } };
    }
    rider->paymentProfiles.push_back(std::move(card));
    return uuid;
}

bool DispatchService::setExpenseServiceLinked(const std::string& token, bool linked)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (rider)
        rider->expenseServiceLinked = linked;
    return rider != nullptr;
}

bool DispatchService::setEmployee(const std::string& token, bool employee)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (rider)
        rider->admin = employee;
    return rider != nullptr;
}

bool DispatchService::setPicture(const std::string& token, std::optional<std::string> pictureUrl)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (rider)
        rider->pictureUrl = std::move(pictureUrl);
    return rider != nullptr;
}

bool DispatchService::setWalletOnly(const std::string& token, bool walletOnly)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (rider)
        rider->walletOnly = walletOnly;
    return rider != nullptr;
}

Json DispatchService::accountInvitations() const
{
    std::lock_guard lock(m_mutex);
    return m_world->invitations.all();
}

// An empty token gives all ratings, refused ones included. A guest's record holds an empty token,
// so it can be seen only in that full list.
Json DispatchService::ratings(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    Json ratings = Json::array();
    for (const Json& rating : m_world->ratings) {
        if (token.empty() || rating.value("token", "") == token)
            ratings.push_back(rating);
    }
    return ratings;
}

void DispatchService::refuseNextRatings(int count)
{
    std::lock_guard lock(m_mutex);
    m_world->ratingRefusals = std::max(0, count);
}

// Riders keep the quiet pings they have collected. After two of them and a change to 1, the next
// ping counts 3, and as ping() tests for "at least", the ride still moves on.
void DispatchService::setAutoAdvance(int pings)
{
    std::lock_guard lock(m_mutex);
    m_world->autoAdvancePings = std::max(0, pings);
}

bool DispatchService::setPingInterval(std::int64_t milliseconds)
{
    if (milliseconds <= 0)
        return false;
    std::lock_guard lock(m_mutex);
    m_world->pingIntervalMs = milliseconds;
    return true;
}

bool DispatchService::setSliderStyle(int style)
{
    if (style < 0 || style > 3)
        return false;
    std::lock_guard lock(m_mutex);
    m_world->sliderStyle = style;
    return true;
}

bool DispatchService::publishInAppMessage(const Json& message)
{
    // Each key is tested before it is read, because indexing a const JSON object by a key it does
    // not have is undefined.
    if (!message.is_object() || !message.contains("id") || !message["id"].is_string() || !message.contains("modules")
        || !message["modules"].is_array())
        return false;
    std::lock_guard lock(m_mutex);
    auto& messages = m_world->inAppMessages;
    for (auto& held : messages) {
        // The "id" is the message's identity. Publishing it again replaces the old text in place
        // and so keeps its position; a new id goes to the end.
        if (held["id"] == message["id"]) {
            held = message;
            return true;
        }
    }
    messages.push_back(message);
    return true;
}

void DispatchService::clearInAppMessages()
{
    std::lock_guard lock(m_mutex);
    m_world->inAppMessages = Json::array();
}

// Without a group the experiment is removed, which also succeeds if it was not there.
bool DispatchService::setExperiment(const std::string& token, const std::string& name, std::optional<int> treatmentGroup)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (!rider)
        return false;
    if (treatmentGroup)
        rider->activeExperiments[name] = { { "treatment_group_serial", *treatmentGroup } };
    else
        rider->activeExperiments.erase(name);
    return true;
}

// Both values are checked before either is written, so a negative one changes nothing. A value
// that is not given is kept: 500 cents with no free rides changes the credit alone.
bool DispatchService::setCredits(const std::string& token, std::optional<std::int64_t> cents, std::optional<int> freeRides)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (!rider || cents.value_or(0) < 0 || freeRides.value_or(0) < 0)
        return false;
    rider->creditCents = cents.value_or(rider->creditCents);
    rider->freeRides = freeRides.value_or(rider->freeRides);
    return true;
}

// A null value removes the entry, so null itself cannot be put into the configuration.
bool DispatchService::setRiderConfig(const std::string& key, Json value)
{
    if (key.empty())
        return false;
    std::lock_guard lock(m_mutex);
    if (value.is_null())
        m_world->riderConfig.erase(key);
    else
        m_world->riderConfig[key] = std::move(value);
    return true;
}

bool DispatchService::setCoordinateSystem(const std::string& system)
{
    if (system != "GCJ02" && system != "WGS84")
        return false;
    std::lock_guard lock(m_mutex);
    m_world->coordinateSystem = system;
    return true;
}

void DispatchService::setPaytmOffered(bool offered)
{
    std::lock_guard lock(m_mutex);
    m_world->paytmOffered = offered;
}

// `change` runs with m_mutex held. It must not call this service, which would ask for the same
// mutex again, nor keep the reference after it returns.
bool DispatchService::changeRider(const std::string& token, const std::function<void(Rider&)>& change)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (!rider)
        return false;
    change(*rider);
    return true;
}

void DispatchService::setStreetsEverywhere(bool streetsEverywhere)
{
    std::lock_guard lock(m_mutex);
    m_world->streetsEverywhere = streetsEverywhere;
}

bool DispatchService::setUnpaidBills(const std::string& token, const std::vector<std::string>& amounts, const std::string& currency)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    // The rider is tested first, so an unknown token gives false and is not dereferenced. The
    // qualified name picks the free function over this method.
    return rider && sandbox::setUnpaidBills(*rider, amounts, currency);
}

bool DispatchService::setUnavailablePaymentProfiles(const std::string& token, const std::vector<std::string>& uuids)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    return rider && sandbox::setUnavailablePaymentProfiles(*rider, uuids);
}

Json DispatchService::arrears(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    const Rider* rider = m_world->rider(token);
    return rider ? arrearsSummary(*rider) : Json(nullptr);
}

// A changed table has another MD5, so a client that holds the old one is told the new address and
// digest in its next ping answer.
void DispatchService::setStringTable(const std::string& languageCode, std::string json)
{
    std::lock_guard lock(m_mutex);
    m_world->stringTables[languageCode] = std::move(json);
}

// Starts again with a new world; only the base address and the streets setting are carried over.
// Riders, accounts and tables return to their defaults and trips count from 1. The old tokens are
// unknown afterwards, so a client's next message that needs a rider signs it out.
void DispatchService::reset()
{
    std::lock_guard lock(m_mutex);
    std::string baseUrl = m_world->baseUrl;
    const bool streetsEverywhere = m_world->streetsEverywhere;
    m_world = std::make_unique<SandboxWorld>();
    m_world->baseUrl = std::move(baseUrl);
    m_world->streetsEverywhere = streetsEverywhere;
}

void DispatchService::setUpgradeLookup(const std::string& branch, const std::string& style)
{
    std::lock_guard lock(m_mutex);
    m_world->upgrades.styleByBranch[branch] = style;
}

platform::Json DispatchService::upgradeLookups() const
{
    std::lock_guard lock(m_mutex);
    return platform::Json(m_world->upgrades.styleByBranch);
}

void DispatchService::setFareSplitAcceptError(std::optional<std::string> description)
{
    std::lock_guard lock(m_mutex);
    m_world->fareSplits.acceptError = std::move(description);
}

Json DispatchService::fareSplit(const std::string& token) const
{
    std::lock_guard lock(m_mutex);
    return fareSplitSummary(m_world->fareSplits, m_world->riders, token);
}

// Whether `path` is one of `pattern`'s ("/clients/{id}/confirm_mobile"): each segment the same, a
// "{id}" segment any non-empty one, which `id` receives.
bool apiRouteMatches(std::string_view pattern, std::string_view path, std::string& id)
{
    // Compares one segment at a time, each with its leading slash. "/clients/{id}" and
    // "/clients/abc" first give "/clients" twice, then "/{id}" against "/abc", and `id` becomes
    // "abc".
    while (!pattern.empty() && !path.empty()) {
        auto patternEnd = pattern.find('/', 1);
        auto pathEnd = path.find('/', 1);
        std::string_view wanted = pattern.substr(0, patternEnd);
        std::string_view segment = path.substr(0, pathEnd);
        if (wanted == "/{id}") {
            // A slash alone is an empty identifier.
            if (segment.size() < 2)
                return false;
            id = std::string(segment.substr(1));
        } else if (wanted != segment) {
            return false;
        }
        // The rest begins at the next slash, so it has the same form as the whole. With no further
        // slash it is empty, which ends the loop.
        pattern = patternEnd == std::string_view::npos ? std::string_view() : pattern.substr(patternEnd);
        path = pathEnd == std::string_view::npos ? std::string_view() : path.substr(pathEnd);
    }
    // Both must be used up together: "/clients/abc/confirm_mobile" leaves a rest against
    // "/clients/{id}" and does not match, although `id` has been written by then.
    return pattern.empty() && path.empty();
}

} // namespace tavo::sandbox

namespace tavo::sandbox {

// Passing no value takes away the balances set before.
bool DispatchService::setTripBalances(const std::string& token, std::optional<Json> balances)
{
    std::lock_guard lock(m_mutex);
    Rider* rider = m_world->rider(token);
    if (!rider)
        return false;
    rider->tripBalances = std::move(balances);
    return true;
}

} // namespace tavo::sandbox
