#pragma once

// The sandbox dispatch service over real HTTP on 127.0.0.1: the one stand-in for the whole
// service that the client, its tests and a person trying the program talk to. It answers every
// dispatch message (a JSON POST to any path outside "/sandbox/"), serves the configuration,
// string tables and pictures (GET), and offers a control interface, in C++ here and as HTTP
// endpoints under "/sandbox/" (listed in README.md), to drive rides and inject faults.
//
//   tavo::sandbox::Sandbox sandbox;
//   sandbox.start();                                  // An ephemeral port.
//   sandbox.seedRider("TOKEN");
//   client.setBaseUrl(sandbox.baseUrl());
//   sandbox.failNext("Pickup", { tavo::sandbox::FaultKind::Hold });
//   ...                                               // The client sends "Pickup"; it waits.
//   sandbox.waitForWaiting("Pickup", 1);
//   sandbox.release("Pickup");
//   sandbox.advanceTo("TOKEN", tavo::sandbox::RideState::Accepted);
//
// Every member is thread-safe. The server answers on a thread pool of its own.

#include "sandbox/SandboxLogin.h"
#include "sandbox/SandboxModel.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavo::sandbox {

class DispatchService;

// How the next answer of a message type goes wrong.
enum class FaultKind {
    Refuse,        // The connection closes at once: no answer at all.
    Stall,         // No answer until released (then the connection closes) or the client gives up.
    ResetMidBody,  // The headers and half the body, then the connection is reset.
    Truncate,      // A Content-Length larger than the body that is sent; then the connection closes.
    Unavailable,   // HTTP 503.
    ServerError,   // HTTP 5xx: `status`, 500 by default.
    MalformedJson, // HTTP 200, "application/json", and half of the answer's text.
    Error,         // HTTP 200 "messageType" "Error" with `text` as its "description" (and `status`, when
                   // set, as its "errorCode").
    SlowDrip,      // The whole answer, trickled in pieces `drip` apart.
    Redirect,      // HTTP `status` (307 by default, or 302) to `text` (another host by default).
    Hold,          // The right answer, sent only when released.
};

// "refuse", "stall", "reset", "truncate", "503", "5xx", "malformed", "error", "drip",
// "redirect", "hold"; and back.
const char* faultKindName(FaultKind);
std::optional<FaultKind> faultKindNamed(std::string_view);

struct Fault {
    FaultKind kind { FaultKind::Refuse };
    int status { 0 };      // For ServerError and Redirect (0 is their default); Error's "errorCode".
    std::string text;      // The description of Error, the Location of Redirect.
    int times { 1 };       // How many matching messages it hits; 0 or less: every one until reset.
    std::chrono::milliseconds drip { 20 };
};

// One dispatch message as it arrived.
struct LoggedMessage {
    std::string messageType;               // Empty when the body names none.
    std::optional<std::string> token;      // The body's "token".
    std::string path;
    std::string body;                      // As received.
    std::vector<std::pair<std::string, std::string>> headers;
    // When the whole message had been read, on the steady clock: benchmarks time a message's way
    // from the client to here with it.
    std::chrono::steady_clock::time_point receivedAt;
};

// One batch of analytics events as it arrived at a collector.
struct CollectedEventBatch {
    std::string path;   // "/event/user/" or "/event/monitoring/".
    std::string body;   // As received.
    platform::Json events; // The body's "events"; JSON null when it has none.
};

// One GET of the place endpoints (location search, web geocoding) as it arrived.
struct PlaceRequest {
    std::string path;   // Decoded.
    std::string target; // As sent: the path still encoded, with its query.
    std::map<std::string, std::string> parameters; // The query's, decoded.
    std::vector<std::pair<std::string, std::string>> headers;
    // The value of the header `name` (compared ignoring case), or none.
    std::optional<std::string> header(std::string_view name) const;
};

// One request of the support service as it arrived.
struct SupportRequest {
    std::string method;
    std::string path;        // Decoded, without the query.
    platform::Json parameters; // A GET's query (texts), a POST's JSON body (null when it is none).
    std::vector<std::pair<std::string, std::string>> headers;
};

class SupportService;
class SandboxRealtime;
class MobileConfirmation;
class SandboxPromotions;
class WalletService;
class WalletTopUp;

class Sandbox {
public:
    struct Options {
        int port { 0 };          // 0: an ephemeral port.
        int threads { 8 };       // The server's thread pool.
        int autoAdvancePings { 0 };
        // A ping where no place of the directory is near still names a street address, so that
        // a pin dropped anywhere has one (the program's own sandbox).
        bool streetsEverywhere { false };
    };

    Sandbox();
    explicit Sandbox(Options);
    ~Sandbox(); // Stops.
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Binds 127.0.0.1 and starts answering; throws std::runtime_error when the port is taken.
    void start();
    // Releases every waiting answer, closes every connection and stops. Idempotent.
    void stop();
    int port() const;
    std::string baseUrl() const; // "http://127.0.0.1:PORT"

    // The rides.
    bool seedRider(const std::string& token);
    // An account that "Login" accepts with the digest of `password` (SandboxLogin.h); false for an
    // empty e-mail or a password shorter than 5 characters. POST /sandbox/accounts?email=E&password=P.
    bool addAccount(const std::string& email, std::string_view password);
    // Who the rider is at the social network the next time its dialog grants a token. POST
    // /sandbox/social-identity?email=E&first=F&last=L.
    void setNextSocialIdentity(SocialIdentity);
    // The rider's profile as the service keeps it (DispatchService::profile), and the lock that
    // refuses its changes with 401 and `message` until none.
    platform::Json profile(const std::string& token) const;
    bool setProfileLock(const std::string& token, std::optional<std::string> message);
    // The next `count` photo uploads refused with status 400 and no message. POST
    // /sandbox/picture-refusal?token=T&count=N.
    bool refusePictures(const std::string& token, int count);
    // The web address the answer to "SignUpRedirect" gives as "redirectUrl" (any text, as a
    // service might send it); empty, as at the start: new riders sign up in the application.
    // POST /sandbox/sign-up-redirect?url=U.
    void setSignUpRedirect(std::string url);
    bool advance(const std::string& token);          // One step; "" is every rider.
    bool advanceTo(const std::string& token, RideState);
    std::optional<RideState> rideState(const std::string& token) const;
    int ridesCreated(const std::string& token) const;
    // The fare split the rider takes part in (DispatchService::fareSplit); null when none. GET
    // /sandbox/fare-split?token=T.
    platform::Json fareSplit(const std::string& token) const;
    bool setSurge(int productId, double multiplier, std::int64_t fareId, const SurgeDetails& = {});
    bool setNearby(int productId, int vehicleCount, int etaMinutes);
    // The product may only be paid with these methods ("PayPal"); none lifts it. POST
    // /sandbox/permitted-payment?product=8&methods=PayPal.
    bool setPermittedPaymentMethods(int productId, std::vector<std::string> methods);
    bool setPoolPartner(const std::string& token, const std::string& partner, const std::string& promo);
    // The service moves the pickup of the rider's ride (DispatchService::setRidePickup).
    bool setRidePickup(const std::string& token, double latitude, double longitude);
    // Where the rider's ride goes, as if the rider had set it; false without a ride.
    bool setRideDestination(const std::string& token, double latitude, double longitude, const std::string& nickname);
    // The same with the place as the service writes one (DispatchService::setRideDestination).
    bool setRideDestination(const std::string& token, platform::Json place);
    // An organisation's payment profile for the rider (it asks for expense details); its uuid.
    std::optional<std::string> addOrganisationProfile(const std::string& token, const std::string& organisation);
    // Links (or unlinks) the rider's expense service; false for an unknown rider.
    bool setExpenseServiceLinked(const std::string& token, bool linked);
    // An American Express card pending the points enrolment for the rider; its uuid, or none for
    // an unknown rider. POST /sandbox/amex-pending-enrollment?token=T.
    std::optional<std::string> addAmexCardPendingEnrollment(const std::string& token);
    // A MasterCard that expired in January 2001 for the rider (an American Express enrolled in the
    // points programme with `enrolledInPoints`); its uuid, or none for an unknown rider.
    // POST /sandbox/expired-card?token=T[&points=true].
    std::optional<std::string> addExpiredCard(const std::string& token, bool enrolledInPoints = false);
    // Makes a rider one of the service's employees (the answers' "isAdmin"), or not; false for an
    // unknown rider. POST /sandbox/employee?token=T&employee=false.
    bool setEmployee(const std::string& token, bool employee);
    // The address of a rider's photo ("pictureUrl" of the answers' client; a picture under
    // baseUrl() + "/images/people/" is served), or none; false for an unknown rider.
    bool setPicture(const std::string& token, std::optional<std::string> pictureUrl);
    // Makes a rider one known only through a wallet (registration status 2, the answers'
    // "isApplePayAuthenticated"), or not, until a password is set; false for an unknown rider.
    // POST /sandbox/apple-pay-rider?token=T.
    bool setWalletOnly(const std::string& token, bool walletOnly);
    void setAutoAdvance(int pings);
    // How often the configuration tells the client to ping (4000 ms at first); only positive.
    bool setPingInterval(std::chrono::milliseconds);
    void setStringTable(const std::string& languageCode, std::string json);
    // How the configuration tells the product slider to stack the products: 0 one stop per
    // product, 1 and 2 under their parent product, 3 by group; false outside 0 to 3. Forgotten
    // by reset().
    bool setSliderStyle(int style);
    // An in-app message that every ping then carries (DispatchService::publishInAppMessage); false
    // for an object without a text "id" and a "modules" list.
    bool publishInAppMessage(const platform::Json& message);
    // Sets an entry of the configuration's "rider" ("routeProvider": "apple" has the client ask
    // this sandbox's routes, "newConfirmation": true); null removes it; false for an empty key.
    // Forgotten by reset(). POST /sandbox/rider-config?key=routeProvider&value="apple" (JSON).
    bool setRiderConfig(const std::string& key, platform::Json value);
    // "GCJ02": the riders' city in mainland China, whose configuration says "coordinateSystem"
    // "GCJ02"; "WGS84" back; false for any other name. Forgotten by reset(). POST
    // /sandbox/coordinate-system?system=GCJ02.
    bool setCoordinateSystem(const std::string& system);
    // Puts a rider in an experiment's treatment group ("product_view" shows the product panel),
    // or takes it out with none; false for an unknown rider.
    bool setExperiment(const std::string& token, const std::string& name, std::optional<int> treatmentGroup = 1);
    // Gives a rider account credit (cents of US dollars) and free rides, each when given; false
    // for an unknown rider or a negative value. POST /sandbox/credits?token=T&amount=12.50&free_rides=2.
    bool setCredits(const std::string& token, std::optional<std::int64_t> cents, std::optional<int> freeRides = std::nullopt);
    // Sets a rider's trip balances outright, or with none goes back to the free rides of
    // setCredits; false for an unknown rider. POST /sandbox/trip-balances (SandboxTripBalances.h).
    bool setTripBalances(const std::string& token, std::optional<platform::Json> balances);

    // Gives a rider an active Paytm wallet holding `rupees` and makes it the selected payment;
    // its uuid, or none for an unknown rider or a negative amount. POST
    // /sandbox/wallet?token=T&balance=50. The wallets' requests and the provider's pages:
    // WalletTopUp.h.
    std::optional<std::string> giveWallet(const std::string& token, std::int64_t rupees);
    WalletTopUp& wallets();

    // Faults. `messageType` "*" matches every dispatch message; a GET path ("/strings/en.json")
    // matches that file. Faults of one type apply in the order given.
    void failNext(const std::string& messageType, Fault);
    // Forgets the faults of one type not yet spent, those that hit every message among them.
    void clearFaults(const std::string& messageType);
    // Lets held and stalled answers go: those of one type, or all ("").
    void release(const std::string& messageType = {});
    // How many answers wait to be released; blocks until `count` of the type ("" any) wait.
    std::size_t waitingCount(const std::string& messageType = {}) const;
    bool waitForWaiting(const std::string& messageType, std::size_t count,
        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // The log of dispatch messages received, in order.
    std::vector<LoggedMessage> messages() const;
    bool waitForMessages(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // The bodies posted to the named-event collector ("/mobile/event/"), in order of arrival.
    std::vector<std::string> legacyEvents() const;
    bool waitForLegacyEvents(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The analytics batches received by the collectors, in order: those of `path`
    // ("/event/user/", "/event/monitoring/"), or all (""). A fault of the path changes the answer.
    std::vector<CollectedEventBatch> eventBatches(const std::string& path = {}) const;
    bool waitForEventBatches(std::size_t count, const std::string& path = {},
        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

    // The requests of the place endpoints received, in order.
    std::vector<PlaceRequest> placeRequests() const;
    bool waitForPlaceRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // The map: generated tiles at "/tiles/{z}/{x}/{y}.png" and routes at
    // "/route/v1/driving/{lon},{lat};{lon},{lat}". The requests received, in order: each path with
    // its query. A tile fails through failNext() with its path ("/tiles/3/4/2.png").
    std::vector<std::string> mapRequests() const;
    // How many requests asked for the tile at `path`, or for any tile ("").
    std::size_t tileRequestCount(const std::string& path = {}) const;
    // false: every route asked for answers "NoRoute", until reset.
    void setRoutesAvailable(bool);

    // The support service's requests below "/support/" (SupportService.h), in order; its tickets
    // and uploads are support()'s. A fault of a path ("/support/uploads") changes its answer.
    std::vector<SupportRequest> supportRequests() const;
    bool waitForSupportRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    SupportService& support();

    // Whether the configuration offers Paytm wallets ("enablePayTM"); the client offers them
    // where it is in India or its developer setting says so. POST /sandbox/wallet/offer?enabled=1.
    void setPaytmOffered(bool);
    // The wallets' one-time codes (WalletService.h): the live codes, the sandbox's clock for
    // their expiry, and the code requests received.
    WalletService& walletLinks();
    // The confirmation of the riders' mobile numbers (SandboxMobileConfirmation.h): the numbers,
    // the codes sent, and the refusal of the next code request.
    MobileConfirmation& mobileConfirmation();
    // The promotion codes (SandboxPromotions.h): what each rider applied, the code of the last
    // ride request, and a failure chosen for the next promotion command.
    SandboxPromotions& promotions();

    // Forgets riders, settings, faults and the log; releases what waits.
    void reset();

    // The service without the network, for the fuzz target and in-process checks.
    DispatchService& service();

    // The realtime publish/subscribe service beside the dispatch server (SandboxRealtime.h): its
    // own port, started and stopped with the sandbox.
    SandboxRealtime& realtime();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace tavo::sandbox
