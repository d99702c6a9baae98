#pragma once

// The sandbox's stand-in for the dispatch service, without any network: it takes the body of one
// dispatch message and gives the answer, keeping each rider's state by token, and serves the
// files the client fetches besides (configuration, string tables, pictures). Thread-safe: every
// member takes the one mutex.
//
//   DispatchService service;
//   service.seedRider("TOKEN");
//   auto answer = service.handle(R"({"messageType":"PingClient","token":"TOKEN"})", "TOKEN");
//   service.advance("TOKEN");                       // The driver accepts, when dispatching.

#include "sandbox/SandboxLogin.h"
#include "sandbox/SandboxModel.h"
#include "sandbox/SandboxProfile.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::sandbox {

struct SandboxWorld;

// A file the client fetches with GET.
struct Resource {
    int status { 404 };
    std::string contentType { "text/plain" };
    std::string body;
};

// What the support service knows of a rider: the uuid, the numeric id the ping gives as "id", and
// the rides that reached their dropoff, oldest first, each with its product's name.
struct RiderRecord {
    struct CompletedRide {
        Ride ride;
        std::string productName;
    };
    std::string uuid;
    std::int64_t numericId { 0 };
    std::vector<CompletedRide> completedRides;
};

// Whether `path` is one of `pattern`'s ("/clients/{id}/confirm_mobile"): each segment the same, a
// "{id}" segment any non-empty one, which `id` receives.
bool apiRouteMatches(std::string_view pattern, std::string_view path, std::string& id);

class DispatchService {
public:
    DispatchService();
    ~DispatchService();
    DispatchService(const DispatchService&) = delete;
    DispatchService& operator=(const DispatchService&) = delete;

    // Where the answers say the sandbox serves its files: "http://127.0.0.1:PORT".
    void setBaseUrl(std::string);

    // Answers one dispatch message: always a JSON object. A body that is no message, a token the
    // sandbox does not know where the message needs a rider, or a "token" that differs from the
    // "X-Tavo-Token" header gets "messageType" "Error" with a "description".
    platform::Json handle(std::string_view body, const std::optional<std::string>& headerToken);
    // What the service says when it refuses a message at the application level without acting
    // on it: "Error" with `description`, on the rider's current ping answer when the message
    // names a known rider (so the client's models keep what they hold).
    platform::Json refuse(std::string_view body, const std::string& description);

    // "/rt/config/app-config", "/strings/<code>.json", "/images/.../<name>.png", "/share/<trip>".
    Resource resource(const std::string& path) const;

    // Adds a rider with this token, e-mail "<token>@sandbox.example"; false when one exists.
    bool seedRider(const std::string& token);
    // Sign-in (SandboxLogin.h): an account that "Login" accepts, the identity the social dialog
    // grants next, and that dialog's page for its query.
    bool addAccount(const std::string& email, std::string_view password);
    void setNextSocialIdentity(SocialIdentity);
    void setSignUpRedirect(std::string url);
    SocialDialogPage socialDialogPage(const std::map<std::string, std::string>& query);
    // The music partner's authorize page (SandboxProfile.h).
    SandboxMusicPartner::Page musicPartnerAuthorizePage(const std::map<std::string, std::string>& query);
    // Every change of the rider's profile refused with 401 and `message`, until none; false for an
    // unknown token.
    bool setProfileLock(const std::string& token, std::optional<std::string> message);
    // The next `count` photo uploads of the rider refused with status 400 and no message.
    bool refusePictures(const std::string& token, int count);
    // The rider's profile as the service keeps it: "firstName", "lastName", "email", "mobile",
    // "mobileCountryIso2", "thirdPartyIdentities" and whether an account with a password has its
    // e-mail ("passwordAccount"). Null for an unknown token.
    platform::Json profile(const std::string& token) const;
    // Moves the rider's ride one step on the cycle, or on until it reaches `state`. An empty token
    // means every rider. False when there is no such rider.
    bool advance(const std::string& token);
    bool advanceTo(const std::string& token, RideState);
    std::optional<RideState> rideState(const std::string& token) const;
    // How many rides "Pickup" (or "PickupRideNow") has started for the rider.
    int ridesCreated(const std::string& token) const;
    // The token of the rider with that e-mail address; none when no rider has it.
    std::optional<std::string> riderTokenWithEmail(const std::string& email) const;
    // The rider as the control interface shows it: "token", "uuid", "email", "state",
    // "ridesCreated", "paymentProfileId" (the one it pays with) and, during a ride, "tripId". Null
    // for an unknown token.
    platform::Json riderSummary(const std::string& token) const;

    // The rider's record for the support service; none for an unknown token.
    std::optional<RiderRecord> riderRecord(const std::string& token) const;

    // A multiplier of 1 or less ends the product's surge. False for an unknown product.
    bool setSurge(int productId, double multiplier, std::int64_t fareId, const SurgeDetails& = {});
    // How many cars of the product drive near every rider (0: none available) and their ETA.
    bool setNearby(int productId, int vehicleCount, int etaMinutes);
    // The payment methods the product may only be paid with (none: any). False for an unknown
    // product.
    bool setPermittedPaymentMethods(int productId, std::vector<std::string> methods);
    // Pools the rider's current ride with `partner` at the discount `promo` ("20% off"); an empty
    // partner ends the pooling. False without such a rider or ride.
    bool setPoolPartner(const std::string& token, const std::string& partner, const std::string& promo);
    // The service moves the pickup of the rider's ride to that spot (one the driver can reach,
    // say), keeping what else the pickup names; false without a ride.
    bool setRidePickup(const std::string& token, double latitude, double longitude);
    // The place the rider's ride goes to, as if the rider had set it; false without a ride.
    bool setRideDestination(const std::string& token, double latitude, double longitude, const std::string& nickname);
    // The same with the place written as the service writes one: its "latitude" and "longitude",
    // and whatever more it names (a title, the reference of a search result and its
    // "referenceType", the "language" it is written in); false too without its coordinate.
    bool setRideDestination(const std::string& token, platform::Json place);
    // Gives the rider the organisation's payment profile ("cardType" "Delegate", which asks for
    // expense details) named `organisation`; its uuid, or none for an unknown rider.
    std::optional<std::string> addOrganisationProfile(const std::string& token, const std::string& organisation);
    // Links (or unlinks) the rider's expense service; false for an unknown rider.
    bool setExpenseServiceLinked(const std::string& token, bool linked);
    // Gives the rider an American Express card ending in 0005 that was never asked about the
    // issuer's points programme, so the client offers the enrolment; its uuid, or none for an
    // unknown rider.
    std::optional<std::string> addAmexCardPendingEnrollment(const std::string& token);
    // Gives the rider a MasterCard ending in 5100 that expired in January 2001, which the client
    // asks to renew before it pays with it; its uuid, or none for an unknown rider. With
    // `enrolledInPoints` the card is an American Express ending in 1009 enrolled in the issuer's
    // points programme, which pays with points or earns them.
    std::optional<std::string> addExpiredCard(const std::string& token, bool enrolledInPoints = false);
    // Makes the rider an employee (or not); false for an unknown rider.
    bool setEmployee(const std::string& token, bool employee);
    // The address of the rider's photo in the answers' client ("pictureUrl"), or none; false for
    // an unknown rider.
    bool setPicture(const std::string& token, std::optional<std::string> pictureUrl);
    // Makes the rider one known only through a wallet (the answers' "isApplePayAuthenticated"),
    // or not; false for an unknown rider.
    bool setWalletOnly(const std::string& token, bool walletOnly);
    // Every "RatingDriver" received from the rider (every rider for ""), in order: a JSON array
    // of {"token", "tripId", "rating", "favorite", "feedbackId", "feedback", "pickupLocation",
    // "taken"}, null where the message had no such entry; "taken" is false for a refused one.
    platform::Json ratings(const std::string& token = {}) const;
    // Every account invitation received, in order (SandboxInvitations).
    platform::Json accountInvitations() const;
    // The next `count` ratings are refused ("Error", the trip still waiting for its rating), as a
    // service that cannot save them would.
    void refuseNextRatings(int count);
    // Every `pings` "PingClient" of a rider on a ride move the ride one step (0: never).
    // The rating is left to the rider.
    void setAutoAdvance(int pings);
    // The "pingUpdateIntervalMs" of the configuration every answer carries; false (and no change)
    // unless positive.
    bool setPingInterval(std::int64_t milliseconds);
    // How the configuration tells the product slider to stack the products (sliderStyleName,
    // PingContent.h); false (and no change) outside 0 to 3.
    bool setSliderStyle(int style);
    // In-app messages every ping answer carries in the city's "messages" list, in the order they
    // were published: a message object with a text "id" and a "modules" list replaces the one of
    // the same id, else goes last; false (and no change) for anything else. Forgotten by reset().
    bool publishInAppMessage(const platform::Json& message);
    void clearInAppMessages();
    // Sets an entry of the configuration's "rider" ("routeProvider": "apple" routes on the
    // device, "newConfirmation": true); null removes it. False for an empty key. Forgotten by
    // reset().
    bool setRiderConfig(const std::string& key, platform::Json value);
    // "GCJ02" puts the riders' city in mainland China (Beijing) with the configuration's
    // "coordinateSystem" "GCJ02", so that a client standing there draws the service's places
    // shifted; "WGS84" brings the sandbox's own city back. False (and no change) for any other
    // name. Forgotten by reset().
    bool setCoordinateSystem(const std::string& system);
    // Puts a rider in an experiment's treatment group (the client's "product_view", say), or takes
    // it out with none; false for an unknown rider.
    bool setExperiment(const std::string& token, const std::string& name, std::optional<int> treatmentGroup);
    // Whether a ping where no place is near still gets a street address (PlaceService). Kept by
    // reset().
    void setStreetsEverywhere(bool);
    // Sets the rider's account credit in cents of US dollars and the free rides left, each when
    // given; the next ping carries them. False (and no change) for an unknown rider or a negative
    // value.
    bool setCredits(const std::string& token, std::optional<std::int64_t> cents, std::optional<int> freeRides);
    // Sets the rider's trip balances outright (SandboxTripBalances.h), or with none goes back to
    // the free rides of setCredits; false for an unknown rider.
    bool setTripBalances(const std::string& token, std::optional<platform::Json> balances);
    // Whether the configuration offers Paytm wallets to riders ("enablePayTM"). Forgotten by
    // reset().
    void setPaytmOffered(bool);
    // Arrears (ArrearsService.h): unpaid bills of the given amounts in `currency` (none clears
    // them), and profiles a ride cannot be paid with (none clears them). False, and no change, for
    // an unknown rider, a malformed amount or currency, or a uuid that is not the rider's.
    bool setUnpaidBills(const std::string& token, const std::vector<std::string>& amounts, const std::string& currency);
    bool setUnavailablePaymentProfiles(const std::string& token, const std::vector<std::string>& uuids);
    // {"bills", "unavailable"} of the rider; null for an unknown token.
    platform::Json arrears(const std::string& token) const;
    // Runs `change` on the rider under the service's lock (it must not call back into the
    // service); false, without running it, for an unknown rider.
    bool changeRider(const std::string& token, const std::function<void(Rider&)>& change);
    // The string table served for a language code; its MD5 is what pings are compared with.
    void setStringTable(const std::string& languageCode, std::string json);

    // Forgets every rider and setting but the streets.
    void reset();

    // The fare split (SandboxFareSplit.h): while a description is set, every "FareSplitAccept" of
    // a pending invitee is answered "Error" with it; none turns the switch off. Forgotten by
    // reset().
    void setFareSplitAcceptError(std::optional<std::string> description);
    // The split the rider takes part in (fareSplitSummary); null when none.
    platform::Json fareSplit(const std::string& token) const;

    // The employee build lookup (SandboxUpgrades.h): the style the lookup answers for `branch`,
    // and every branch's, {"branch": "style"}. Forgotten by reset().
    void setUpgradeLookup(const std::string& branch, const std::string& style);
    platform::Json upgradeLookups() const;

private:
    mutable std::mutex m_mutex; // Guards *m_world.
    std::unique_ptr<SandboxWorld> m_world;
};

} // namespace tavo::sandbox
