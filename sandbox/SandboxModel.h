#pragma once

// The sandbox's picture of the world: its products, its riders and their rides. Plain values; the
// dispatch service that owns them guards them with its mutex.

#include "platform/foundation/Json.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo::sandbox {

// Where a rider's ride stands. The cycle runs in this order and back to Looking.
enum class RideState { Looking, Dispatching, Accepted, Arrived, OnTrip, Rating };

// "LOOKING", "DISPATCHING", "ACCEPTED", "ARRIVED", "ON_TRIP", "RATING".
const char* rideStateName(RideState);
// The state of a name above (any case, "-" or "_" between words); none for any other text.
std::optional<RideState> rideStateNamed(std::string_view);
// The next state of the cycle.
RideState nextRideState(RideState);
// The rider status a ping answer gives for the state: "Looking", "Dispatching",
// "WaitingForPickup" or "OnTrip".
const char* clientStatusFor(RideState);

// How a product's surge is offered: the seconds its rate holds (none: no expiry), the screen
// ("standard", or "sobriety" where the rider types the multiplier), the service's own page
// instead of the native screen, and the offer to hear when the surge drops.
struct SurgeDetails {
    std::optional<int> expirationSeconds { 120 };
    std::string screenType { "standard" };
    bool webPage { false };
    bool dropNotification { true };
};

struct Coordinate {
    double latitude { 0 };
    double longitude { 0 };
};

// One product of the sandbox's city.
struct Product {
    int id { 0 };
    int position { 0 }; // Where the city lists it, before later positions; ties by id.
    std::string name;
    int capacity { 4 };
    std::string base, perMinute, perDistanceUnit, minimum;
    std::string fareType { "timeanddistance" }; // Or "timeordistance": above a speed, by distance.
    double speedThresholdMps { 0 };             // 0: none.
    std::string safeRidesFee;                   // Empty: none.
    std::string fareMessage;                    // Shown instead of the rates; empty: none.
    double surgeMultiplier { 1.0 }; // 1 is no surge.
    std::int64_t surgeFareId { 0 };
    // How the surge is offered (see SurgeService.h).
    SurgeDetails surge;
    int vehicleCount { 3 }; // 0: none available.
    int etaMinutes { 3 };
    // Stacking on the product slider: the product it stacks under, and the group it shares a
    // stop with (empty: none), with the group's name.
    std::optional<int> parentId;
    std::string groupId;
    std::string groupDisplayName;
    // The line shown under the picker while the product is chosen (empty title: none).
    std::string taglineTitle;
    std::string taglineDetail;
    // "optional", "requiredNotEditable" (no ride without one) or "hidden".
    std::string destinationEntry { "optional" };
    // The only payment methods ("PayPal", ...) the product may be paid with; empty: any.
    std::vector<std::string> permittedPaymentMethods;
    // The most riders who may split a ride's fare, its initiator counted ("maxFareSplits"); 0: none.
    int maxFareSplit { 4 };
};

// What every ride driven in the sandbox costs: the fixed fare of a short city ride, as the support
// service itemises it (SupportService.cpp). The receipt after the ride bills the same total.
inline constexpr const char* kRideFareText = "$9.70";

// A ride from its request to its rating; "trip" and "tripPendingRating" are both built from it.
struct Ride {
    std::string id;
    int productId { 0 };
    platform::Json pickupLocation;          // As the rider sent it, or built from the message.
    platform::Json destination;             // Null when there is none.
    std::optional<std::int64_t> fareId;
    Coordinate pickup;
    Coordinate dropoff;                     // The destination, or a point a little north.
    int etaSeconds { 240 };                 // To the pickup; counts down while the driver comes.
    int secondsToDestination { 600 };       // Counts down on the trip.
    // Where the driver set off for the dropoff and the seconds that leg takes in all: the pickup
    // and 600 at first; a destination changed on the trip starts a new leg from where the driver is.
    std::optional<Coordinate> tripFrom;
    int tripSeconds { 600 };
    std::int64_t dropoffEpoch { 0 };
    bool shared { false };                  // The rider asked for a link to share the ride.
    // A pooled ride: the partner picked up after the rider, and the pool's discount text ("20%
    // off"). An empty partner: the ride is not pooled.
    std::string poolPartner;
    std::string poolPromo;
    // The stars the rider gave the driver, once rated (the receipts of past trips show them).
    std::optional<double> rating;
    // The ride's payment choice as the ping's "trip" carries it (TripPaymentService.h).
    platform::Json payment = platform::Json::object();
};

// A one-time code sent for an inactive wallet profile (WalletService.h), and when, on the
// sandbox's clock.
struct WalletCode {
    std::string code;
    std::int64_t issuedAtMs { 0 };
};

// A charge the rider owes (ArrearsService.h): its id, the amount as decimal text ("12.50") and
// its ISO 4217 currency.
struct UnpaidBill {
    std::int64_t id { 0 };
    std::string amount;
    std::string currency;
};

struct Rider {
    std::string token;
    std::string uuid;
    std::string email;
    std::string firstName { "Ann" };
    std::string lastName { "Sandbox" };
    std::string mobile { "+15550100" };
    std::string mobileCountryIso2 { "US" };
    std::optional<std::string> pictureUrl;
    bool hasConfirmedMobile { true };
    std::optional<bool> hasToOptInSMSNotifications;
    // The confirmation of the number (SandboxMobileConfirmation.h): the code last "sent", how many
    // codes were asked for, and the refusal (status, message) chosen for the next request.
    std::optional<std::string> mobileCode;
    int mobileCodeRequests { 0 };
    std::optional<std::pair<int, std::optional<std::string>>> nextMobileRequestRefusal;
    bool rideNow { false }; // A ride-now guest (registration status 1).
    // Known to the service only through a wallet (registration status 2), until the rider
    // chooses a password (SandboxPassword.h).
    bool walletOnly { false };
    // The "epoch" of the "SignUpClient" that made the account: a retry of a message carries its
    // first attempt's.
    std::optional<std::int64_t> signUpEpoch;
    platform::Json paymentProfiles = platform::Json::array();
    // Profiles the service holds until confirmed: wallets linked but not yet confirmed with their
    // one-time code, Alipay accounts not yet verified.
    platform::Json inactivePaymentProfiles = platform::Json::array();
    // Each unconfirmed wallet's live code, by profile uuid (WalletService.h).
    std::map<std::string, WalletCode> walletCodes;
    // The pings each linked Alipay account still waits (RewardsService.h).
    std::map<std::string, int> alipayPingsUntilVerified;
    std::string selectedPaymentProfile;
    bool useCredits { true };
    // Account credit in cents of US dollars, and free rides left (PaymentService.h).
    std::int64_t creditCents { 0 };
    int freeRides { 0 };
    // The trip balances set outright, which then stand in place of the free rides (SandboxTripBalances.h).
    std::optional<platform::Json> tripBalances;
    // Paytm wallets' balances in whole rupees, by profile uuid (WalletTopUp.h).
    std::map<std::string, std::int64_t> walletRupees;
    platform::Json expenseInfo;
    // Whether the rider linked the expense service: the ping's client names its identity.
    bool expenseServiceLinked { false };
    // Whether the rider is one of the service's employees ("isAdmin"), who may choose the
    // developer settings.
    bool admin { false };
    // The outside identities linked to the account, by type (SandboxProfile.h).
    std::set<std::string> linkedIdentities;
    // While set, every change of the profile is refused with 401 and this message.
    std::optional<std::string> profileLockMessage;
    // How many of the next photo uploads are refused, with status 400 and no message.
    int pictureRefusals { 0 };
    platform::Json lastEstimatedTrip;
    // The experiments this rider is in, by name, as "activeExperiments" of the answers' client.
    platform::Json activeExperiments = platform::Json::object();
    // Arrears (ArrearsService.h): bills that refuse every ride request until paid, and profiles
    // that the service will not take for a ride.
    std::vector<UnpaidBill> unpaidBills;
    std::vector<std::string> unavailablePaymentProfiles;
    std::int64_t billsIssued { 0 };

    RideState state { RideState::Looking };
    std::optional<Ride> ride;
    int ridesCreated { 0 };    // Rides that a "Pickup" started: never two for one request.
    std::vector<Ride> completedRides; // Rides that reached their dropoff, oldest first.
    int pingsSinceAdvance { 0 };
    std::int64_t tick { 0 };   // Ping answers given: the nearby vehicles move one step each.
    std::int64_t lastEpochMs { 0 }; // The client's time of its last message.
    Coordinate anchor { 37.7749, -122.4194 }; // The last place the rider's messages named.
    // Promotion codes (SandboxPromotions.h): those on the account, the last ride request's, how
    // many promotion commands came, and the failure (status, message) chosen for the next one.
    std::vector<std::string> appliedPromotions;
    std::optional<std::string> pickupPromotionCode;
    int promotionChecks { 0 };
    std::optional<std::pair<int, std::optional<std::string>>> nextPromotionFailure;
};

} // namespace tavo::sandbox
