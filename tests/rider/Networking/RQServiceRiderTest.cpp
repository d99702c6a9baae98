/*
 * Checks the messages a rider service sends by running it against a local HTTP server and reading
 * the raw requests back. Each test calls the service with recording callbacks; the message goes
 * through a dispatch server to the local one, and the answer comes back as named events in one
 * shared list, beside an event from the ping delegate. Tests clear that list between cases, wait
 * for the cleanup event, and then compare body, token, coordinate and event counts. The largest
 * test runs one table twice, first for the content of a message and then for how it behaves beside
 * a ride request still waiting for its answer.
 */
#include "rider/Networking/RQServiceRider.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/Models/Location/RQCoordinateSystems.h"
#include "rider/Models/RQAppConfig.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQDeviceUtilitiesRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingResponseDelegate.h"
#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Coordinate2D;
using platform::Json;
using rider::RQDispatchBlock;
using rider::RQDispatchMode;
using rider::RQDispatchResponse;
using rider::RQServiceRider;
using Answer = LocalHttpServer::Answer;

// The server's default answer. Its messageType of OK matters: the sign-in test shows that the same
// status without that entry reaches the caller's success block but not the ping delegate.
const char* kOK = R"({"messageType":"OK","client":{"status":1}})";

// What the dispatch server adds to every message; a case names one of these only when the
// message sets it itself.
const char* const kCommonEntries[] = { "device", "deviceId", "deviceOS", "deviceModel", "app", "language",
    "version", "deviceIds", "userIds", "localeFileMD5", "latitude", "longitude", "epoch", "altitude",
    "verticalAccuracy", "horizontalAccuracy", "speed", "course", "token" };
// The same idea one level down: these are added inside apiParameters. Other entries there, such as
// device or latitude, are not stripped and so must be named by the case.
const char* const kCommonApiEntries[] = { "_LOCALE_", "epoch" };

// Stands in for the ping controller. It drops the payload and reports just that a response was
// passed on, which is enough to test whether and when an answer counts as a ping result.
class PingRecordingDelegate final : public platform::Object, public rider::RQPingResponseDelegate {
public:
    // The callback is called without a check for emptiness, so it must hold a function.
    explicit PingRecordingDelegate(std::function<void()> heard)
        : m_heard(std::move(heard))
    {
    }
    void handlePingResponse(const std::shared_ptr<const Json>&) override { m_heard(); }

private:
    std::function<void()> m_heard;
};

// What one message carried over the wire.
struct Sent {
    Json body; // Without the common entries.
    // The token is kept from two places, the body and the X-Tavo-Token header, so that a case can
    // require both to agree. Empty means that the place carried no token.
    std::optional<std::string> bodyToken;
    std::optional<std::string> headerToken;
    Coordinate2D coordinate;
};

// Holds one server, dispatch server and event list per test. The service itself is the
// process-wide instance, so SetUp points it at the new dispatch server each time; otherwise it
// would go on using the one from the previous test.
class RQServiceRiderTest : public PlatformTest {
protected:
    struct Blocks {
        RQDispatchBlock cleanup;
        RQDispatchBlock success;
        RQDispatchBlock failure;
    };

    void SetUp() override
    {
        // The base class is set up first, and the base URL and default answer are in place before
        // any test can send. An answer scripted by a test takes precedence over this default.
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
        http.setDefault(Answer::json(200, kOK));
        rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
        server = rider::RQDispatchServer::create();
        server->setDelaySuspendForPingSource([] { return false; });
        // The delegate writes into the same list as the callbacks, which lets a test check the
        // order between the ping result and the caller's blocks and not just that both happened.
        delegate = std::make_shared<PingRecordingDelegate>([this] { events.push_back("pingResult"); });
        server->setDelegate(delegate);
        service = RQServiceRider::sharedInstance();
        service->setDispatchServer(server);
    }

    // Builds three callbacks that append their own name to the events and keep the response. They
    // capture the fixture, so a test should wait for its cleanup event before it ends. Calling
    // this does not clear earlier events.
    Blocks recorders()
    {
        auto record = [this](std::string name) {
            // The name is captured by value because the returned callback is called long after
            // record has returned.
            return [this, name](const RQDispatchResponse& response) {
                events.push_back(name);
                responses.push_back(response);
            };
        };
        return { record("cleanup"), record("success"), record("failure") };
    }
    // Counts since the last clear of the list, not since the last call. The signed result of the
    // algorithm becomes unsigned here, which is why the tests compare with 1u.
    std::size_t count(const std::string& event) const { return std::ranges::count(events, event); }
    // Runs pending work until n cleanups in total have been recorded. A test that does not clear
    // the events must raise n with each call, as the fire-and-forget test does with 1, 2 and 3.
    // Callers assert the result, since what follows reads the outcome.
    bool waitForCleanups(std::size_t n)
    {
        return runUntil([&] { return count("cleanup") >= n; });
    }

    // The last message that arrived, with the common entries the case did not expect taken out.
    Sent lastSent(const Json& expected) const
    {
        // A local copy of the request list, so the last entry stays valid while it is read. The
        // caller must make sure that at least one request has arrived, since back() on an empty
        // list is undefined.
        auto requests = http.requests();
        auto body = Json::parse(requests.back().body);
        Sent sent;
        // Token and coordinate are themselves common entries, so they are taken out before the
        // loop below erases them. A missing token leaves bodyToken empty, which a case expects
        // when its own token is std::nullopt.
        if (auto* token = platform::jsonFind(body, "token"))
            sent.bodyToken = token->get<std::string>();
        sent.headerToken = requests.back().header("X-Tavo-Token");
        sent.coordinate = { body["latitude"].get<double>(), body["longitude"].get<double>() };
        // An entry stays if the case names it. RegisterPushToken expects app to be client, so app
        // survives and is compared; for Login, which does not name it, app is erased. Without
        // this, values that depend on device and time would break the exact comparison of the
        // body.
        for (const char* key : kCommonEntries) {
            if (!expected.contains(key))
                body.erase(key);
        }
        if (body.contains("apiParameters")) {
            // Reads the expected apiParameters, so a case for a tunnelled command must always
            // provide that entry, even if it is an empty object.
            for (const char* key : kCommonApiEntries) {
                if (!expected["apiParameters"].contains(key))
                    body["apiParameters"].erase(key);
            }
        }
        sent.body = std::move(body);
        return sent;
    }

    // Declared first and therefore destroyed last, after the fixture has let go of the dispatch
    // server and the service that send to it.
    LocalHttpServer http;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<PingRecordingDelegate> delegate;
    std::shared_ptr<RQServiceRider> service;
    // Names in the order of arrival: cleanup, success, failure and pingResult. Tests either count
    // them or compare the whole list when the order matters.
    std::vector<std::string> events;
    std::vector<RQDispatchResponse> responses;
};

// Differs from the pickup in both axes, so a message that carried the wrong one of the two would
// fail the coordinate check.
constexpr Coordinate2D kRiderHere { 37.7749, -122.4194 };
constexpr Coordinate2D kPickup { 37.7801, -122.4101 };
const platform::Location kHereLocation { kRiderHere };
const platform::Location kPickupLocation { kPickup };
// What a message carries when its call was given no location: the coordinate entries are still
// present, as zeros.
constexpr Coordinate2D kNowhere { 0, 0 };
const char* kRiderToken = "t0k3n";

// Goes through the table twice. The first pass checks what is sent and who hears the answer; the
// second repeats each call while a ride request is held, to tell the three dispatch modes apart by
// their effects. A new operation needs just a new row to be covered by both.
TEST_F(RQServiceRiderTest, EveryOperationSendsItsMessageWithItsLocationTokenPingResultAndMode)
{
    expectUnsetSeam("RQAppConfig.sharedInstanceProvider"); // No configuration: its defaults.
    auto pickupPlace = rider::RQLocation::create(kPickup, "manual");
    // Expected and sent values both come from the location's own ping format. The cases thus check
    // that the service passes it on untouched, not the format itself.
    const Json pickup = pickupPlace->pingFormattedLocation();
    const Json destination = rider::RQLocation::create({ 37.7, -122.5 }, "google")->pingFormattedLocation();
    auto tripRequest = std::make_shared<rider::RQTripRequestInfo>();
    tripRequest->setPickupLocation(pickupPlace);
    tripRequest->setVehicleViewID(8);
    auto card = rider::RQPaymentProfile::paymentProfileFromJSONDictionary(
        Json::parse(R"({"uuid": "card-1", "cardType": "Visa", "cardNumber": "4242"})"));
    auto paymentInfo = std::make_shared<rider::RQPaymentInfo>();
    paymentInfo->setPaymentProfile(card);
    paymentInfo->setUseCredits(true);
    rider::RQExpenseInfo expense("ACME-7", "client dinner", true, true);
    const auto advertiser = rider::RQSharedDeviceUtilitiesRider()->advertisingIdentifier();
    // The identifier is part of two expected bodies below. The length check stops the test early
    // when there is none, since otherwise an empty value on both sides would count as a match.
    ASSERT_EQ(advertiser.size(), 36u);
    // A model's JSON form goes unchanged, with the message type after it.
    auto apiCommand = [](const char* method, const char* url, Json parameters) {
        // The envelope for REST commands: method, path and parameters travel as entries of one
        // message, so on the wire they are all a POST to the same address. The verb in a case is
        // data, not the HTTP method used.
        return Json { { "messageType", "ApiCommand" }, { "apiMethod", method }, { "apiUrl", url },
            { "apiParameters", std::move(parameters) } };
    };
    // Takes the form by value, so setting the type changes a copy. An expected body made this way
    // holds exactly the model's entries plus messageType; anything else the service added would
    // make the comparison fail.
    auto formWithType = [](Json form, const char* type) {
        form["messageType"] = type;
        return form;
    };

    using Call = std::function<void(RQServiceRider&, const Blocks&)>;
    // One row: the call, and what it must lead to. An empty token means that neither body nor
    // header has one, even if the call was given a token. The pingResult flag says whether the
    // delegate hears the answer, and mode is used by the second pass alone. Both vary
    // independently: the surge notification is reliable but gives no ping result.
    struct Case {
        const char* name;
        Call call;
        Json body;
        std::optional<std::string> token;
        Coordinate2D location;
        bool pingResult;
        RQDispatchMode mode;
    };
    // The calls capture locals such as tripRequest and card by reference, so the table must not
    // outlive this test.
    const std::vector<Case> cases = {
        { "Login",
            [](auto& s, auto& b) {
                // Sent is the digest of the password, not the text itself. Sign-in takes no token,
                // so none may show up in the message or its header.
                s.safeSignInWithUsername(
                    "ada@example.com", "a", kHereLocation, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "Login" }, { "email", "ada@example.com" },
                { "password", rider::RQLoginPasswordDigest("a") } },
            std::nullopt, kRiderHere, true, RQDispatchMode::Reliable },
        { "SignUpClient for a scanned card, the values' own type overridden",
            [](auto& s, auto& b) {
                // The values bring their own messageType, Mine, and the service's must win. The
                // rider token is passed but not expected in the message, because it goes out just
                // for an administrator's sign-up, as in the next case. A scanned card shows as
                // cardio with the number 1, not true.
                s.signUpWithValues({ { "messageType", "Mine" }, { "email", "ada@example.com" } },
                    kHereLocation, false, true, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "SignUpClient" }, { "email", "ada@example.com" }, { "cardio", 1 } },
            std::nullopt, kRiderHere, true, RQDispatchMode::Reliable },
        { "SignUpClient by an administrator",
            [](auto& s, auto& b) {
                // The administrator flag makes the token travel. With no scanned card, cardio is
                // left out altogether, and the missing location becomes 0, 0.
                s.signUpWithValues({ { "email", "x@y.z" } }, std::nullopt, true, false, kRiderToken, b.cleanup,
                    b.success, b.failure);
            },
            { { "messageType", "SignUpClient" }, { "email", "x@y.z" } }, kRiderToken, kNowhere, true,
            RQDispatchMode::Reliable },
        { "PingClient",
            [](auto& s, auto& b) {
                s.pingWithLocation(kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "PingClient" }, { "cachedMessages", { { "version", "2.0" } } } }, kRiderToken,
            kRiderHere, true, RQDispatchMode::Ping },
        { "Pickup from the pickup, not the rider's location",
            [&](auto& s, auto& b) {
                // The rider's location is given on purpose although the message must carry the
                // pickup's coordinate. The second argument picks the type: true gives Pickup,
                // false gives PickupRideNow.
                s.requestTavoWithTripRequestInfo(
                    *tripRequest, true, kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            formWithType(tripRequest->JSONDictionary(), "Pickup"), kRiderToken, kPickup, true,
            RQDispatchMode::Reliable },
        { "PickupRideNow",
            [&](auto& s, auto& b) {
                // No rider location at all gives the same coordinate as the case above, since the
                // pickup supplies it. Here 0, 0 would be an error.
                s.requestTavoWithTripRequestInfo(
                    *tripRequest, false, std::nullopt, kRiderToken, b.cleanup, b.success, b.failure);
            },
            formWithType(tripRequest->JSONDictionary(), "PickupRideNow"), kRiderToken, kPickup, true,
            RQDispatchMode::Reliable },
        { "PickupCanceledClient with feedback",
            [](auto& s, auto& b) {
                s.cancelTavoRequestWithLocation(kHereLocation, 3, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "PickupCanceledClient" }, { "feedbackType", 3 } }, kRiderToken, kRiderHere, true,
            RQDispatchMode::Reliable },
        { "PickupCanceledClient without feedback",
            [](auto& s, auto& b) {
                // An absent feedback type removes the entry; it is not sent as null or zero.
                s.cancelTavoRequestWithLocation(
                    kHereLocation, std::nullopt, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "PickupCanceledClient" } }, kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "SetDestination",
            [&](auto& s, auto& b) {
                s.setDestinationWithCurrentLocation(
                    kHereLocation, 8, 42, pickup, destination, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "SetDestination" }, { "vehicleViewId", 8 }, { "performFareEstimate", true },
                { "pickupLocation", pickup }, { "destination", destination }, { "fareId", 42 },
                { "cachedMessages", { { "version", "2.0" } } } },
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "SetDestination without a destination",
            [&](auto& s, auto& b) {
                // The two missing values are treated differently: destination is sent as an
                // explicit null, while fareId is left out. Both forms are compared exactly, so
                // neither can change to the other unnoticed.
                s.setDestinationWithCurrentLocation(kHereLocation, 8, std::nullopt, pickup, std::nullopt,
                    kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "SetDestination" }, { "vehicleViewId", 8 }, { "performFareEstimate", true },
                { "pickupLocation", pickup }, { "destination", nullptr },
                { "cachedMessages", { { "version", "2.0" } } } },
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "RatingDriver",
            [&](auto& s, auto& b) {
                s.submitTripFeedback(kHereLocation, "trip-9", pickup, 5, true, 11, "Smooth", kRiderToken,
                    b.cleanup, b.success, b.failure);
            },
            { { "messageType", "RatingDriver" }, { "tripId", "trip-9" }, { "rating", 5 },
                { "favorite", true }, { "feedbackId", 11 }, { "feedback", "Smooth" },
                { "pickupLocation", pickup } },
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "RatingDriver with an empty feedback text",
            [](auto& s, auto& b) {
                // The empty text counts as not given and is dropped, as are the absent pickup and
                // feedback id. The false favourite is still sent, because a rating states it
                // either way.
                s.submitTripFeedback(kHereLocation, "trip-9", std::nullopt, 4, false, std::nullopt, "",
                    kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "RatingDriver" }, { "tripId", "trip-9" }, { "rating", 4 },
                { "favorite", false } },
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "LocationSearch",
            [](auto& s, auto& b) {
                // One of the messages sent with fire-and-forget: its answer is not a ping result,
                // and the second pass checks that it leaves a waiting ride request alone.
                s.locationSearchWithQuery("Ferry Building", Json::array({ "places", "addresses" }),
                    kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "LocationSearch" }, { "searchTypes", Json::array({ "places", "addresses" }) },
                { "query", "Ferry Building" } },
            kRiderToken, kRiderHere, false, RQDispatchMode::FireAndForget },
        { "SelectPaymentProfile",
            [&](auto& s, auto& b) {
                s.selectPaymentInfo(*paymentInfo, kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            formWithType(paymentInfo->JSONDictionary(), "SelectPaymentProfile"), kRiderToken, kRiderHere, true,
            RQDispatchMode::Reliable },
        { "PaymentRewardUpdate of use",
            [&](auto& s, auto& b) {
                // The number picks the key that holds the flag. With 1 and true the reward data
                // has enable set to true; with 0 and false, in the next case, it has enroll set to
                // false. The payment profile is named by its uuid, card-1.
                s.updateRewardsStatus(*card, 1, true, kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "PaymentRewardUpdate" }, { "paymentProfileId", "card-1" },
                { "rewardData", { { "type", "amex_reward" }, { "enable", true } } } },
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "PaymentRewardUpdate of enrolment",
            [&](auto& s, auto& b) {
                s.updateRewardsStatus(
                    *card, 0, false, kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "PaymentRewardUpdate" }, { "paymentProfileId", "card-1" },
                { "rewardData", { { "type", "amex_reward" }, { "enroll", false } } } },
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "PaymentRewardUpdate of another type",
            [&](auto& s, auto& b) {
                // For 7, which is neither 0 nor 1, the flag has no key to go under and is left
                // out, though the message is still sent with the reward type alone.
                s.updateRewardsStatus(*card, 7, true, kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "PaymentRewardUpdate" }, { "paymentProfileId", "card-1" },
                { "rewardData", { { "type", "amex_reward" } } } },
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "SetUseCredits",
            [](auto& s, auto& b) {
                s.updateUseCredits(false, kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "SetUseCredits" }, { "useCredits", false } }, kRiderToken, kRiderHere, true,
            RQDispatchMode::Reliable },
        { "FareSplitInvite",
            [](auto& s, auto& b) {
                // The fare split calls take the token before the location, the reverse of the
                // calls above.
                s.fareSplitInviteWithMobileNumbers({ "+14155550100", "+14155550101" }, kRiderToken, kHereLocation,
                    b.cleanup, b.success, b.failure);
            },
            { { "messageType", "FareSplitInvite" },
                { "invitees", Json::array({ "+14155550100", "+14155550101" }) } },
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "FareSplitUninvite",
            [](auto& s, auto& b) {
                s.fareSplitUninviteWithMobileNumber(
                    "+14155550100", kRiderToken, kHereLocation, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "FareSplitUninvite" }, { "invitee", "+14155550100" } }, kRiderToken, kRiderHere, true,
            RQDispatchMode::Reliable },
        { "FareSplitAccept",
            [&](auto& s, auto& b) {
                s.fareSplitAcceptInvitationWithPaymentInfo(
                    *paymentInfo, kRiderToken, kHereLocation, b.cleanup, b.success, b.failure);
            },
            formWithType(paymentInfo->JSONDictionary(), "FareSplitAccept"), kRiderToken, kRiderHere, true,
            RQDispatchMode::Reliable },
        { "FareSplitDecline",
            [](auto& s, auto& b) {
                s.fareSplitDeclineInvitationWithToken(kRiderToken, kHereLocation, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "FareSplitDecline" } }, kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "ShareYoRide",
            [](auto& s, auto& b) {
                s.shareYourRideWithToken(kRiderToken, kHereLocation, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "ShareYoRide" } }, kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "SignUpRedirect",
            [](auto& s, auto& b) { s.signUpRedirectWithCleanup(b.cleanup, b.success, b.failure); },
            { { "messageType", "SignUpRedirect" } }, std::nullopt, kNowhere, false,
            RQDispatchMode::FireAndForget },
        { "AddExpenseInfo",
            [&](auto& s, auto& b) {
                // The code and memo go out under their own names, and a single flag is sent, as
                // expenseTrip, although the expense was built with two.
                s.addExpenseInfo(expense, kRiderToken, kHereLocation, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "AddExpenseInfo" }, { "code", "ACME-7" }, { "memo", "client dinner" },
                { "expenseTrip", true } },
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "RegisterPushToken",
            [](auto& s, auto& b) { s.registerPushToken("a1b2c3", kRiderToken, b.cleanup, b.success, b.failure); },
            { { "messageType", "RegisterPushToken" }, { "app", "client" }, { "deviceTokenType", "apns" },
                { "certificate", "production" }, { "deviceToken", "a1b2c3" } },
            kRiderToken, kNowhere, false, RQDispatchMode::FireAndForget },
        { "UnregisterPushToken without a device token",
            [](auto& s, auto& b) {
                // Without a device token the message still goes out and simply lacks that entry.
                // The app entry is one of the common ones and is compared here because the
                // expected body names it.
                s.unregisterPushToken(std::nullopt, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "UnregisterPushToken" }, { "app", "client" }, { "deviceTokenType", "apns" },
                { "certificate", "production" } },
            kRiderToken, kNowhere, false, RQDispatchMode::FireAndForget },
        { "OptInNotification",
            [&](auto& s, auto& b) {
                // The coordinate of the message is the location passed in, here the pickup's, and
                // pickupLocation is sent separately in the body.
                s.scheduleSurgeDropNotificationWithFareId(
                    42, kPickupLocation, pickup, 8, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "OptInNotification" }, { "notificationName", "SurgeDrop" }, { "fareId", 42 },
                { "vehicleViewId", 8 }, { "pickupLocation", pickup } },
            kRiderToken, kPickup, false, RQDispatchMode::Reliable },
        { "OptInNotification with nothing given",
            [](auto& s, auto& b) {
                // Each of the three optional values is left out when absent, which leaves the type
                // and the notification's name.
                s.scheduleSurgeDropNotificationWithFareId(std::nullopt, kPickupLocation, std::nullopt,
                    std::nullopt, kRiderToken, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "OptInNotification" }, { "notificationName", "SurgeDrop" } }, kRiderToken, kPickup,
            false, RQDispatchMode::Reliable },
        { "AuthenticateThirdParty",
            [](auto& s, auto& b) {
                // The third party's access token goes into credentials. It is not the rider's
                // token, so bodyToken and headerToken both stay empty.
                s.authenticateThirdPartyWithType(
                    "facebook", "fb-access", kHereLocation, b.cleanup, b.success, b.failure);
            },
            { { "messageType", "AuthenticateThirdParty" },
                { "credentials", { { "type", "facebook" }, { "accessToken", "fb-access" } } } },
            std::nullopt, kRiderHere, true, RQDispatchMode::Reliable },
        // REST commands, tunnelled.
        { "validate an account",
            [&](auto& s, auto& b) {
                s.validateAccountWithEmail("ada@example.com", "4155550100", "US", "pw", kHereLocation,
                    b.cleanup, b.success, b.failure);
            },
            apiCommand("GET", "/clients/validate",
                { { "email", "ada@example.com" }, { "password", "pw" }, { "mobile", "4155550100" },
                    { "mobile_country_iso2", "US" }, { "device", "iphone" }, { "advertiser_id", advertiser },
                    { "advertiser_tracking_enabled", false } }),
            std::nullopt, kRiderHere, false, RQDispatchMode::Reliable },
        { "validate an account: a mobile number without its country",
            [&](auto& s, auto& b) {
                // A mobile number is sent together with its country or not at all: 4155550100
                // without a country drops both entries. The device and advertiser entries do not
                // depend on what the caller gives.
                s.validateAccountWithEmail(std::nullopt, "4155550100", std::nullopt, std::nullopt,
                    kHereLocation, b.cleanup, b.success, b.failure);
            },
            apiCommand("GET", "/clients/validate",
                { { "device", "iphone" }, { "advertiser_id", advertiser },
                    { "advertiser_tracking_enabled", false } }),
            std::nullopt, kRiderHere, false, RQDispatchMode::Reliable },
        { "apply a promotion",
            [](auto& s, auto& b) {
                // For this command the rider's token appears twice, in the message itself and
                // again among the parameters.
                s.applyPromo("RIDE5", kHereLocation, true, kRiderToken, b.cleanup, b.success, b.failure);
            },
            apiCommand("POST", "/clients_promotions",
                { { "token", kRiderToken }, { "code", "RIDE5" }, { "confirmed", true } }),
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "apply a promotion with nothing given",
            [](auto& s, auto& b) {
                // Everything is optional here, even the token. The parameters then are an empty
                // object rather than missing, and the message still counts as a ping result.
                s.applyPromo(
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, b.cleanup, b.success, b.failure);
            },
            apiCommand("POST", "/clients_promotions", Json::object()), std::nullopt, kNowhere, true,
            RQDispatchMode::Reliable },
        { "validate a promotion",
            [](auto& s, auto& b) {
                // The location is sent twice: as the message's own coordinate, which lastSent
                // takes out, and as parameters, which stay and are compared. A confirmed value of
                // false is sent as well.
                s.validatePromo("RIDE5", kHereLocation, false, b.cleanup, b.success, b.failure);
            },
            apiCommand("GET", "/validate/promotion",
                { { "promotion_code", "RIDE5" }, { "confirmed", false }, { "latitude", kRiderHere.latitude },
                    { "longitude", kRiderHere.longitude } }),
            std::nullopt, kRiderHere, false, RQDispatchMode::Reliable },
        { "validate a promotion without a location",
            [](auto& s, auto& b) {
                // The two absences differ: the parameters have no latitude or longitude, while the
                // message around them still has its coordinate, at 0, 0.
                s.validatePromo("RIDE5", std::nullopt, std::nullopt, b.cleanup, b.success, b.failure);
            },
            apiCommand("GET", "/validate/promotion", { { "promotion_code", "RIDE5" } }), std::nullopt,
            kNowhere, false, RQDispatchMode::Reliable },
        { "update the client",
            [](auto& s, auto& b) {
                // The client's identifier becomes part of the path, and the token is added to the
                // caller's values.
                s.updateClientInfo("client-1", { { "first_name", "Ada" } }, kHereLocation, kRiderToken, b.cleanup,
                    b.success, b.failure);
            },
            apiCommand("PUT", "/clients/client-1", { { "first_name", "Ada" }, { "token", kRiderToken } }), kRiderToken,
            kRiderHere, true, RQDispatchMode::Reliable },
        { "create a scanned card",
            [](auto& s, auto& b) {
                s.createCard({ { "card_number", "4242" } }, true, kHereLocation, kRiderToken, b.cleanup, b.success,
                    b.failure);
            },
            apiCommand("POST", "/payment_profiles",
                { { "card_number", "4242" }, { "token", kRiderToken }, { "cardscan", true } }),
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "create a typed card",
            [](auto& s, auto& b) {
                // A typed card is marked by the absence of cardscan, not by false. This matches
                // cardio in the sign-up cases.
                s.createCard({ { "card_number", "4242" } }, false, kHereLocation, kRiderToken, b.cleanup,
                    b.success, b.failure);
            },
            apiCommand("POST", "/payment_profiles", { { "card_number", "4242" }, { "token", kRiderToken } }),
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "update a card",
            [](auto& s, auto& b) {
                s.updateCardForUUID("card-1", { { "use_case", "business" } }, kHereLocation, kRiderToken,
                    b.cleanup, b.success, b.failure);
            },
            apiCommand(
                "PUT", "/payment_profiles/card-1", { { "use_case", "business" }, { "token", kRiderToken } }),
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "delete a card",
            [](auto& s, auto& b) {
                s.deleteCardForUUID("card-1", kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            apiCommand("DELETE", "/payment_profiles/card-1", { { "token", kRiderToken } }), kRiderToken, kRiderHere, true,
            RQDispatchMode::Reliable },
        { "pay a bill",
            [](auto& s, auto& b) {
                // The bill goes into the path and the payment profile into the parameters. The two
                // are both strings, with the location between them in the call.
                s.payBill("bill-3", kHereLocation, "card-1", kRiderToken, b.cleanup, b.success, b.failure);
            },
            apiCommand(
                "PUT", "/client_bills/bill-3", { { "token", kRiderToken }, { "payment_profile_id", "card-1" } }),
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "request a mobile confirmation",
            [](auto& s, auto& b) {
                s.requestMobileConfirmation(
                    "client-1", kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            apiCommand("PUT", "/clients/client-1/request_mobile_confirmation", { { "token", kRiderToken } }),
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "confirm the mobile",
            [](auto& s, auto& b) {
                s.confirmMobile("client-1", "1234", kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            apiCommand("PUT", "/clients/client-1/confirm_mobile",
                { { "token", kRiderToken }, { "mobile_token", "1234" } }),
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "invite contacts, sent by the server",
            [](auto& s, auto& b) {
                s.sendAccountInvitationWithContactsArray(Json::array({ "a@b.c" }), "inv-1", true, kRiderToken,
                    kHereLocation, b.cleanup, b.success, b.failure);
            },
            apiCommand("POST", "/account_invitations",
                { { "token", kRiderToken }, { "invite_contacts", Json::array({ "a@b.c" }) },
                    { "invite_id", "inv-1" }, { "server_should_send_invite", true } }),
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "invite contacts without the server sending",
            [](auto& s, auto& b) {
                // A false flag is left out here, unlike confirmed in the promotion cases, which is
                // sent when false. With the other values absent too, the token is the one
                // parameter left.
                s.sendAccountInvitationWithContactsArray(std::nullopt, std::nullopt, false, kRiderToken,
                    kHereLocation, b.cleanup, b.success, b.failure);
            },
            apiCommand("POST", "/account_invitations", { { "token", kRiderToken } }), kRiderToken, kRiderHere, true,
            RQDispatchMode::Reliable },
        { "look up an upgrade",
            [](auto& s, auto& b) { s.checkCurrentVersionWithToken(kRiderToken, b.cleanup, b.success, b.failure); },
            apiCommand("GET", "/upgrades/lookup_upgrade",
                { { "appName", "rider" }, { "device", "iphone" }, { "token", kRiderToken } }),
            kRiderToken, kNowhere, false, RQDispatchMode::FireAndForget },
        { "link a third-party identity",
            [](auto& s, auto& b) {
                // The second argument is a parameter name, not a value: fb-access is sent under
                // the key fb_token. The rider's token is in the message and its header but not
                // among the parameters.
                s.linkThirdPartyIdentityWithType("facebook", "fb_token", "fb-access", kRiderToken, kHereLocation,
                    b.cleanup, b.success, b.failure);
            },
            apiCommand("POST", "/third_party_identities",
                { { "identity_type", "facebook" }, { "fb_token", "fb-access" } }),
            kRiderToken, kRiderHere, true, RQDispatchMode::Reliable },
        { "unlink a third-party identity",
            [](auto& s, auto& b) {
                s.unlinkThirdPartyIdentityWithType(
                    "facebook", kRiderToken, kHereLocation, b.cleanup, b.success, b.failure);
            },
            apiCommand("DELETE", "/third_party_identities/facebook", { { "token", kRiderToken } }), kRiderToken, kRiderHere,
            true, RQDispatchMode::Reliable },
        { "an identifier stays one path segment",
            [](auto& s, auto& b) {
                // The slashes are percent-encoded, so ../clients/x becomes ..%2Fclients%2Fx and
                // remains one segment below payment_profiles. Sent as it is, the path would lead
                // to another resource.
                s.deleteCardForUUID("../clients/x", kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
            },
            apiCommand("DELETE", "/payment_profiles/..%2Fclients%2Fx", { { "token", kRiderToken } }), kRiderToken,
            kRiderHere, true, RQDispatchMode::Reliable },
    };

    // First pass, with the default answer and nothing else waiting. The events are cleared for
    // each case, so one cleanup means that this case is done.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The server's list grows over the whole test, so the cases compare with the count before
        // the call. Exactly one more request also rules out a repeat or an extra ping.
        const auto before = http.requests().size();
        c.call(*service, recorders());
        // Cleanup comes after the ping result and the success block, as the sign-in test shows, so
        // the counts below are final once it has arrived. It is asserted because without a request
        // lastSent would read the message of the previous case.
        ASSERT_TRUE(waitForCleanups(1));
        ASSERT_EQ(http.requests().size(), before + 1);
        auto sent = lastSent(c.body);
        EXPECT_EQ(sent.body, c.body) << "sent " << sent.body.dump();
        EXPECT_EQ(sent.bodyToken, c.token);
        EXPECT_EQ(sent.headerToken, c.token);
        EXPECT_DOUBLE_EQ(sent.coordinate.latitude, c.location.latitude);
        EXPECT_DOUBLE_EQ(sent.coordinate.longitude, c.location.longitude);
        EXPECT_EQ(count("pingResult"), c.pingResult ? 1u : 0u);
        EXPECT_EQ(count("success"), 1u);
    }

    // The mode, by what each message does to a ride request waiting for its answer in the request
    // slot: a reliable message replaces it, a ping is refused while it waits, a fire-and-forget
    // message goes beside it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // The delay is for the next request, which is the held pickup. The message under test then
        // gets the default answer at once, while the pickup still waits.
        http.script("POST", "/", Answer::json(200, kOK).after(30s));
        // A list of its own, so that the outcome of the held request does not mix with the events
        // of the message under test. The callbacks refer to it, so it must live until the held
        // cleanup has come.
        std::vector<std::string> held;
        auto note = [&held](std::string name) {
            return [&held, name](const RQDispatchResponse&) { held.push_back(name); };
        };
        // The count to reach once the held request is out. With 40 requests before, this is 41; a
        // message that is sent brings it to 42, and a refused ping leaves it at 41.
        const auto sentBefore = http.requests().size() + 1; // With the held request.
        service->requestTavoWithTripRequestInfo(
            *tripRequest, true, std::nullopt, kRiderToken, note("cleanup"), note("success"), note("failure"));
        // The case's call must wait until the held request is really at the server. Otherwise the
        // comparison could run before the request slot had been filled on the wire and the counts
        // would mean nothing.
        ASSERT_TRUE(http.waitForRequestCount("/", sentBefore));

        c.call(*service, recorders());
        // A refused ping ends in cleanup too, so the same wait serves all three modes; success is
        // what tells them apart.
        ASSERT_TRUE(waitForCleanups(1));
        switch (c.mode) {
        case RQDispatchMode::Reliable:
            // The replaced request gets its cleanup alone, with neither success nor failure. That
            // cleanup may come later than the one of the new message, hence the second wait.
            ASSERT_TRUE(runUntil([&] { return !held.empty(); }));
            EXPECT_EQ(held, std::vector<std::string> { "cleanup" }) << "the held request was not replaced";
            EXPECT_EQ(http.requests().size(), sentBefore + 1);
            EXPECT_EQ(count("success"), 1u);
            break;
        case RQDispatchMode::Ping:
            EXPECT_TRUE(held.empty());
            EXPECT_EQ(http.requests().size(), sentBefore) << "the ping went out beside the held request";
            EXPECT_EQ(count("success"), 0u);
            break;
        case RQDispatchMode::FireAndForget:
            EXPECT_TRUE(held.empty()) << "the held request was touched";
            EXPECT_EQ(http.requests().size(), sentBefore + 1);
            EXPECT_EQ(count("success"), 1u);
            break;
        }
        // Lets the held answer go now instead of after 30 seconds. For a ping or a fire-and-forget
        // message the pickup is still waiting at this point.
        http.releaseDelayedAnswers();
        // Keeps held alive until its callback has run; leaving the loop body earlier would let the
        // callback write to a destroyed list. For a reliable message the cleanup is already there
        // and this returns at once.
        ASSERT_TRUE(runUntil([&] { return std::ranges::count(held, "cleanup") == 1; }));
    }
}

// With a map in the shifted system, the pickup chosen on it has to be converted back before it is
// sent, both as the message's coordinate and as pickupLocation. Neither may change the trip
// request itself.
TEST_F(RQServiceRiderTest, ARideRequestFromMainlandChinaSendsItsPickupInTheWorldSystem)
{
    // Tiananmen Square in the world geodetic system; the map of mainland China shows it shifted.
    constexpr Coordinate2D kBeijing { 39.9087, 116.3975 };
    constexpr double kUnshiftPrecisionDegrees = 5e-5; // The one-step inverse comes back within metres.
    // The configuration comes first, since the shift below is applied according to the coordinate
    // system it names.
    rider::RQAppConfig::setSharedInstanceProvider([] { return rider::RQSharedAppConfigRider(); });
    rider::RQAppConfig::sharedInstance()->setCoordinateSystem("GCJ02");
    // Makes sure that the shift took place. A sum above 0.001 means that at least one axis moved
    // by 0.0005 degrees, ten times the precision allowed below, so a pickup sent without
    // conversion could not pass.
    const auto onMap = rider::RQShiftCoordinateIfNeeded(kBeijing);
    ASSERT_GT(
        std::abs(onMap.latitude - kBeijing.latitude) + std::abs(onMap.longitude - kBeijing.longitude), 1e-3);
    rider::RQTripRequestInfo request;
    request.setPickupLocation(rider::RQLocation::create(onMap, "manual"));

    for (bool registered : { true, false }) {
        SCOPED_TRACE(registered ? "Pickup" : "PickupRideNow");
        events.clear();
        auto b = recorders();
        // The rider's own location is far from Beijing, so the coordinate checks also confirm that
        // the pickup supplied the message's location.
        service->requestTavoWithTripRequestInfo(
            request, registered, kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
        ASSERT_TRUE(waitForCleanups(1));
        // Reads the body directly, as the coordinates are the subject here and nothing needs to be
        // stripped.
        const Json body = Json::parse(http.requests().back().body);
        EXPECT_EQ(body["messageType"], registered ? "Pickup" : "PickupRideNow");
        // The message's location and the pickup it names.
        EXPECT_NEAR(body["latitude"].get<double>(), kBeijing.latitude, kUnshiftPrecisionDegrees);
        EXPECT_NEAR(body["longitude"].get<double>(), kBeijing.longitude, kUnshiftPrecisionDegrees);
        EXPECT_NEAR(
            body["pickupLocation"]["latitude"].get<double>(), kBeijing.latitude, kUnshiftPrecisionDegrees);
        EXPECT_NEAR(
            body["pickupLocation"]["longitude"].get<double>(), kBeijing.longitude, kUnshiftPrecisionDegrees);
    }
    // The request keeps the map's coordinate.
    EXPECT_EQ(request.pickupLocation()->locationCoordinate2D(), onMap);
}

// The rider's status and the caches are shared state, and each case builds on what the one before
// left. The order of the rows therefore matters: the first expects that nothing is cached and that
// no ride-now status is set.
TEST_F(RQServiceRiderTest, APingCarriesWhatTheRiderAndTheCachesHold)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        Json expected;
    };
    // One dictionary serves both kinds of web view pages, so the expected body shows it under two
    // keys. The tags end up inside cachedMessages, next to its version.
    const Json pages = { { "8", "surge-page-1" } };
    const Json tags = { { "msg-1", "etag-a" } };
    const std::vector<Case> cases = {
        { "a registered rider with nothing cached", [] {},
            { { "messageType", "PingClient" }, { "cachedMessages", { { "version", "2.0" } } } } },
        { "a ride-now guest",
            [] { rider::RQSharedRider()->setRegistrationStatus(rider::kRQRegistrationStatusRideNow); },
            { { "messageType", "PingClient" }, { "isRideNow", true },
                { "cachedMessages", { { "version", "2.0" } } } } },
        { "pages and messages held, through the application's hooks",
            [&] {
                // Undoes the status set by the previous case, without which the ping would still
                // carry isRideNow.
                rider::RQSharedRider()->setRegistrationStatus(rider::kRQRegistrationStatusRegistered);
                rider::RQInstallServiceRider();
                // The caches are filled through the shared hooks and not on the service, so the
                // case also checks that what is handed to the hooks reaches the service's next
                // ping.
                auto& hooks = rider::RQApplicationHooks::shared();
                hooks.setSurgeWebViewIDDictionary(pages);
                hooks.setConfirmWebViewIDDictionary(pages);
                hooks.setCachedMessagesDictionary(tags);
            },
            { { "messageType", "PingClient" }, { "surgeWebViewIds", pages }, { "confirmWebViewIds", pages },
                { "cachedMessages", { { "version", "2.0" }, { "eTags", tags } } } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        c.prepare();
        auto b = recorders();
        service->pingWithLocation(kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
        ASSERT_TRUE(waitForCleanups(1));
        // Empty caches must not appear as empty objects: the exact comparison in the first two
        // cases fails if surgeWebViewIds or eTags is present.
        auto sent = lastSent(c.expected);
        EXPECT_EQ(sent.body, c.expected) << sent.body.dump();
        EXPECT_EQ(sent.bodyToken, kRiderToken);
        EXPECT_DOUBLE_EQ(sent.coordinate.latitude, kRiderHere.latitude);
        EXPECT_EQ(count("pingResult"), 1u);
    }
}

// A ping leaves state behind for the repeats that follow it: location, token and a fire date.
// Signing out has to remove all three, or a later ping could go out with the token of a rider who
// has left.
TEST_F(RQServiceRiderTest, PingingSavesTheLocationAndTokenUntilSignOut)
{
    // Null blocks are accepted here; the ping has no outcome to report, so the test waits for the
    // request at the server instead of a cleanup.
    service->pingWithLocation(kHereLocation, kRiderToken, nullptr, nullptr, nullptr);
    EXPECT_TRUE(server->isPingActive());
    EXPECT_EQ(service->savedPingToken(), kRiderToken);
    ASSERT_TRUE(http.waitForRequestCount("/", 1));

    service->signOut();
    EXPECT_FALSE(server->isPingActive());
    EXPECT_EQ(service->savedPingToken(), std::nullopt);
    EXPECT_EQ(service->savedPingLocation(), std::nullopt);
    // No ping is left on the schedule after sign-out.
    EXPECT_EQ(server->pendingPingFireDateForTesting(), std::nullopt);
}

// The answer goes to the ping delegate first and to the caller second, so the caller's success
// block runs when the delegate has already handled it. Cleanup comes last.
TEST_F(RQServiceRiderTest, AnAcceptedSignInFeedsThePingControllerBeforeTheCaller)
{
    struct Case {
        const char* answer;
        std::vector<std::string> events;
    };
    // All three answers have status 200 and so lead to success, never to failure. Just the first
    // is accepted: the second is an Error message and the third has no messageType, and for both
    // the delegate hears nothing. A caller thus has to look at the message to see that the
    // password was wrong.
    const Case cases[] = {
        { kOK, { "pingResult", "success", "cleanup" } },
        { R"({"messageType":"Error","description":"Wrong password"})", { "success", "cleanup" } },
        { R"({"client":{"token":"x"}})", { "success", "cleanup" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        events.clear();
        http.script("POST", "/", Answer::json(200, c.answer));
        auto b = recorders();
        service->safeSignInWithUsername(
            "ada@example.com", "secret", kHereLocation, b.cleanup, b.success, b.failure);
        ASSERT_TRUE(waitForCleanups(1));
        // Compares the whole list, which checks the order as well as the absence of further
        // events.
        EXPECT_EQ(events, c.events);
    }
    // The password never leaves the device.
    EXPECT_EQ(http.requests().back().body.find("secret"), std::string::npos);
}

// Follows one held ride request through several other calls in a row, where the table test starts
// anew for each message. The events are not cleared, so all counts are running totals.
TEST_F(RQServiceRiderTest, AFireAndForgetMessageGoesBesideAHeldRideRequestWhileAPingWaits)
{
    expectUnsetSeam("RQAppConfig.sharedInstanceProvider"); // No configuration: its defaults.
    auto tripRequest = std::make_shared<rider::RQTripRequestInfo>();
    tripRequest->setPickupLocation(rider::RQLocation::create(kPickup, "manual"));
    // Far longer than the test should take, so the pickup is still unanswered during all the steps
    // below and ends through signOut.
    http.script("POST", "/", Answer::json(200, kOK).after(30s));
    std::vector<std::string> pickup;
    auto note = [&](std::string name) {
        return [&pickup, name](const RQDispatchResponse&) { pickup.push_back(name); };
    };
    service->requestTavoWithTripRequestInfo(
        *tripRequest, true, std::nullopt, kRiderToken, note("cleanup"), note("success"), note("failure"));
    ASSERT_TRUE(http.waitForRequestCount("/", 1));

    auto b = recorders();
    service->locationSearchWithQuery(
        "Ferry", Json::array({ "places" }), kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
    ASSERT_TRUE(waitForCleanups(1));
    EXPECT_EQ(count("success"), 1u);
    b = recorders();
    service->registerPushToken("a1b2", kRiderToken, b.cleanup, b.success, b.failure);
    // Two cleanups and two successes in total: one each from the search and from the push token,
    // both finished beside the held request.
    ASSERT_TRUE(waitForCleanups(2));
    EXPECT_EQ(count("success"), 2u);
    EXPECT_TRUE(pickup.empty()) << "the held ride request was touched";

    // The ping waits its turn rather than replacing the ride request.
    b = recorders();
    service->pingWithLocation(kHereLocation, kRiderToken, b.cleanup, b.success, b.failure);
    // The ping has its cleanup as the third, but success stays at 2 and the server has seen 3
    // requests: the pickup, the search and the push token. It was not sent.
    ASSERT_TRUE(waitForCleanups(3));
    EXPECT_EQ(count("success"), 2u);
    EXPECT_TRUE(pickup.empty());
    EXPECT_EQ(http.requests().size(), 3u);

    // Signing out also ends the waiting ride request, with cleanup alone. The wait is needed
    // because its callbacks refer to the local pickup list.
    service->signOut();
    ASSERT_TRUE(runUntil([&] { return !pickup.empty(); }));
    EXPECT_EQ(pickup, std::vector<std::string> { "cleanup" });
}

// Positive values are used as they are, fractions included, so 2.5 becomes 2500 milliseconds. Zero
// and negative values give the default and do not keep the interval of the previous case: after
// 10, the 0 must lead back to the default.
TEST_F(RQServiceRiderTest, TheConfigurationsPingIntervalReachesTheDispatchServer)
{
    struct Case {
        double seconds;
        platform::Duration interval;
    };
    const Case cases[] = {
        { 10, 10s },
        { 0, rider::RQDispatchServer::kDefaultPingUpdateInterval },
        { 2.5, 2500ms },
        { -1, rider::RQDispatchServer::kDefaultPingUpdateInterval },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The value has to be set before the notification is posted, since the check right after
        // the post expects the new interval with no waiting in between.
        rider::RQAppConfigRider::sharedInstance()->setPingUpdateInterval(c.seconds);
        platform::NotificationCenter::defaultCenter().post(
            rider::kAppConfigRiderPropChangedNotification, nullptr);
        EXPECT_EQ(server->pingUpdateInterval(), c.interval);
    }
}

// Missing required values are reported by an exception at the call itself and not through the
// failure block. The calls pass null blocks, so there is no other way to hear of it.
TEST_F(RQServiceRiderTest, AMissingRequiredValueIsTheCallersMistakeAndSendsNothing)
{
    // A profile can be created without a uuid, but a reward update needs one to name the profile.
    // The pointer is asserted because it is dereferenced below.
    auto profileWithoutUUID = rider::RQPaymentProfile::paymentProfileFromJSONDictionary(
        Json::parse(R"({"cardType": "Visa", "cardNumber": "4242"})"));
    ASSERT_TRUE(profileWithoutUUID);
    const std::function<void()> calls[] = {
        [&] { service->deleteCardForUUID("card-1", kHereLocation, std::nullopt, nullptr, nullptr, nullptr); },
        [&] { service->payBill("bill-1", kHereLocation, "card-1", std::nullopt, nullptr, nullptr, nullptr); },
        [&] {
            service->requestMobileConfirmation("c", kHereLocation, std::nullopt, nullptr, nullptr, nullptr);
        },
        [&] { service->confirmMobile("c", "1234", kHereLocation, std::nullopt, nullptr, nullptr, nullptr); },
        [&] {
            service->unlinkThirdPartyIdentityWithType(
                "facebook", std::nullopt, kHereLocation, nullptr, nullptr, nullptr);
        },
        [&] {
            service->updateRewardsStatus(
                *profileWithoutUUID, 1, true, kHereLocation, kRiderToken, nullptr, nullptr, nullptr);
        },
    };
    for (const auto& call : calls)
        EXPECT_THROW(call(), std::invalid_argument);
    // Done after the loop, so that the calls above fail for their missing value and not for the
    // missing dispatch server. The call below has all its values and lacks just the server. Note
    // that std::invalid_argument derives from std::logic_error, so this expectation would accept
    // either.
    service->setDispatchServer(nullptr);
    EXPECT_THROW(
        service->updateUseCredits(true, kHereLocation, kRiderToken, nullptr, nullptr, nullptr), std::logic_error);
    // Lets queued work run before looking at the server; a message sent in spite of the exception
    // would otherwise go unnoticed.
    runPending();
    EXPECT_TRUE(http.requests().empty());
}

// The answer has to ask for confirmation and bring three usable texts: message, confirm label and
// cancel label. If one of these is lacking, the result is false and the caller's strings keep
// their values.
TEST_F(RQServiceRiderTest, APromotionAnswerAsksForConfirmationOnlyWithAllThreeTexts)
{
    struct Case {
        const char* errorObject;
        bool asks;
    };
    // The flag may be true or the number 1, but the string "true" does not count. A text fails if
    // it is empty, missing or not a string, such as the 7. The last row checks that an error
    // object of the wrong kind gives false and not an exception.
    const Case cases[] = {
        { R"({"require_confirmation":true,"confirmation_message":"Replace RIDE5?","confirmation_confirm_copy":"Replace","confirmation_cancel_copy":"Keep"})",
            true },
        { R"({"require_confirmation":1,"confirmation_message":"Replace RIDE5?","confirmation_confirm_copy":"Replace","confirmation_cancel_copy":"Keep"})",
            true },
        { R"({"require_confirmation":false,"confirmation_message":"M","confirmation_confirm_copy":"C","confirmation_cancel_copy":"K"})",
            false },
        { R"({"require_confirmation":"true","confirmation_message":"M","confirmation_confirm_copy":"C","confirmation_cancel_copy":"K"})",
            false },
        { R"({"require_confirmation":true,"confirmation_message":"M","confirmation_confirm_copy":"","confirmation_cancel_copy":"K"})",
            false },
        { R"({"require_confirmation":true,"confirmation_message":"M","confirmation_confirm_copy":"C"})",
            false },
        { R"({"require_confirmation":true,"confirmation_message":7,"confirmation_confirm_copy":"C","confirmation_cancel_copy":"K"})",
            false },
        { R"(["not an object"])", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errorObject);
        // The error object sits at apiResponse, data, error_obj; the row supplies just the
        // innermost part.
        Json answer = { { "apiResponse", { { "data", { { "error_obj", Json::parse(c.errorObject) } } } } } };
        // Starting values that are not empty make a partial write visible. In the row with the
        // empty confirm label the message M is valid, yet m0 must remain, so nothing may be
        // written until all three texts are known to be good.
        std::string message = "m0", confirm = "c0", cancel = "k0";
        EXPECT_EQ(RQServiceRider::handlePromoWithConfirmation(answer, message, confirm, cancel), c.asks);
        if (c.asks) {
            EXPECT_EQ(message, "Replace RIDE5?");
            EXPECT_EQ(confirm, "Replace");
            EXPECT_EQ(cancel, "Keep");
        } else {
            // The three are joined so that one comparison covers them all: m0, c0 and k0 give
            // m0c0k0.
            EXPECT_EQ(message + confirm + cancel, "m0c0k0") << "the texts were touched";
        }
    }
    // An ordinary answer without apiResponse must also give false, so the check can be applied to
    // a response of any shape used here.
    std::string message, confirm, cancel;
    EXPECT_FALSE(RQServiceRider::handlePromoWithConfirmation(Json::parse(kOK), message, confirm, cancel));
}

} // namespace
} // namespace tavo::test
