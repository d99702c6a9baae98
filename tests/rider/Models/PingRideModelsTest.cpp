// The recorded answers of one ride (tests/fixtures/pings), each fed whole to the rider's models in
// one bulk update as the ping controller feeds it: which change notifications go out for each
// answer, in which order, from which sender and with which changed keys, and what the screens then
// read for each rider status. Then the ride's joints: nothing of the trip's driver, vehicle or
// product survives its end, a new trip drops the last one's driver, and an answer repeated posts
// only what posts on every parse.

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "rider/Models/FareSplit/RQFareSplit.h"
#include "rider/Models/FareSplit/RQFareSplitRider.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQDisplayEntity.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQNearbyVehicleViews.h"
#include "rider/Models/RQRider.h"
#include "rider/Models/RQSession.h"
#include "rider/Models/RQTripRider.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Models/Request/RQScheduledNotifications.h"
#include "rider/Models/Request/RQVehicleViewTagline.h"
#include "rider/Models/Trip/RQLeg.h"
#include "rider/Models/Trip/RQLegAction.h"
#include "rider/Models/Trip/RQFeedbackType.h"
#include "support/PingAnswerModels.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;

const char* const kConfig = rider::kAppConfigRiderPropChangedNotification;
const char* const kRider = rider::kRiderPropChangedNotification;
const char* const kToken = rider::kPersonTokenDidChangeNotification;
const char* const kCity = rider::kCityPropChangedNotification;
const char* const kTagline = rider::kVehicleViewTaglinePropChangedNotification;
const char* const kTrip = rider::kTripPropChangedNotification;
const char* const kEntity = rider::kEntityPropChangedNotification;
const char* const kLeg = rider::kLegPropChangedNotification;
const char* const kLegAction = rider::kLegActionPropChangedNotification;
const char* const kFareSplit = rider::kFareSplitPropChangedNotification;
const char* const kMessages = rider::kMessagesPropChangedNotification;
const char* const kNearby = rider::kNearbyVehicleViewNotification;

using Keys = std::vector<std::string>;

// What the finished trip waiting for its rating holds.
const Keys kPendingTripKeys { "ETA", "ETAString", "ETAToDestination", "cancelDialog", "currentLegIndex", "date",
    "destinationLocation", "driver", "dropoffLocation", "entities", "fareBilledToCardString", "fareString",
    "fareSummaryPromoTagline", "feedbackTypes", "legs", "locations", "paymentInfo", "pickupLocation", "tripId",
    "vehicle", "vehicleView", "vehicleViewId" };

// One notification as it must go out: its name, its sender (none for the models that post
// without one), and the changed keys it lists, sorted; no list for the notifications that carry
// no user information.
struct Heard {
    std::string name;
    std::shared_ptr<platform::Object> sender;
    std::optional<Keys> keys;
};

// The change key each notification lists its keys under.
std::string changeKeyOf(const std::string& name)
{
    static const std::vector<std::pair<std::string, std::string>> keys {
        { kConfig, rider::kAppConfigRiderPropChangedKey },
        { kRider, rider::kRiderPropChangedKey },
        { kCity, rider::kCityPropChangedKey },
        { kTagline, rider::kVehicleViewTaglinePropChangedKey },
        { kTrip, rider::kTripPropChangedKey },
        { kEntity, rider::kEntityPropChangedKey },
        { kLeg, rider::kLegPropChangedKey },
        { kLegAction, rider::kLegActionPropChangedKey },
        { kFareSplit, rider::kFareSplitPropChangedKey },
    };
    for (const auto& [notification, key] : keys) {
        if (notification == name)
            return key;
    }
    return {};
}

class PingRideModelsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        installRiderPingModels();
        log.emplace(std::vector<std::string> { kConfig, kRider, kToken, kCity, kTagline, kTrip, kEntity, kLeg, kLegAction,
            kFareSplit, kMessages, kNearby });
    }

    static Json load(const std::string& file)
    {
        return platform::parseJson(readFixture(TAVO_FIXTURES_DIR, "pings/" + file)).value();
    }

    // The next ping, a ping interval later.
    void ping(const Json& answer)
    {
        clock().advance(4s);
        log->clear();
        applyPingAnswer(answer);
    }
    void pingFile(const std::string& file) { ping(load(file)); }

    // Every answer of the ride up to and including `file`, in order.
    void rideUpTo(const std::string& file)
    {
        for (const char* each : kRide) {
            pingFile(each);
            if (file == each)
                return;
        }
        FAIL() << file << " is not an answer of the ride";
    }

    // What was heard, against what must have been, entry by entry.
    void expectHeard(const std::vector<Heard>& expected) const
    {
        const auto& entries = log->entries();
        std::vector<std::string> expectedNames;
        for (const auto& each : expected)
            expectedNames.push_back(each.name);
        ASSERT_EQ(log->names(), expectedNames);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "notification " << i << ", " << expected[i].name);
            const auto& entry = entries[i];
            EXPECT_EQ(entry.sender, expected[i].sender);
            if (!expected[i].keys) {
                EXPECT_TRUE(entry.userInfo.is_null()) << entry.userInfo.dump();
                continue;
            }
            const std::string changeKey = changeKeyOf(expected[i].name);
            EXPECT_TRUE(entry.userInfo.is_object() && entry.userInfo.size() == 1 && entry.userInfo.contains(changeKey))
                << entry.userInfo.dump();
            EXPECT_EQ(entry.keys, *expected[i].keys);
        }
    }

    static std::shared_ptr<rider::RQTripRider> trip() { return rider::RQTripRider::sharedInstance(); }

    static std::shared_ptr<rider::RQVehicleViewRider> product(const std::string& id)
    {
        const auto& products = rider::RQSharedCityRider()->vehicleViews();
        if (!products || !products->contains(id))
            return nullptr;
        return std::dynamic_pointer_cast<rider::RQVehicleViewRider>(products->at(id));
    }

    // The city's products announce their new taglines at every parse, in the order the products
    // are parsed (by key text).
    static std::vector<Heard> cityTaglines()
    {
        std::vector<Heard> heard;
        for (const char* id : { "12", "27", "3", "31", "44", "8" })
            heard.push_back({ kTagline, product(id)->tagline(), Keys { "detail", "title" } });
        return heard;
    }

    // What a trip with legs announces after itself at every parse, each part from itself: its
    // party, then each leg followed by its action.
    static std::vector<Heard> tripParts(const rider::RQTripRider& parsed)
    {
        std::vector<Heard> heard;
        if (parsed.entities()) {
            for (const auto& [id, entity] : *parsed.entities())
                heard.push_back({ kEntity, entity, Keys { "pictureUrl", "title", "type", "uuid" } });
        }
        if (parsed.legs()) {
            for (const auto& leg : *parsed.legs()) {
                heard.push_back({ kLeg, leg, Keys { "action", "encodedPolyline", "endLocation", "startLocation" } });
                heard.push_back({ kLegAction, leg->action(), Keys { "displayEntity", "type" } });
            }
        }
        return heard;
    }

    // The new tagline of the trip's product, made anew with the product at every parse.
    static std::vector<Heard> productTagline(const rider::RQTripRider& parsed)
    {
        auto tripProduct = std::dynamic_pointer_cast<rider::RQVehicleViewRider>(parsed.vehicleView());
        if (!tripProduct)
            return {};
        return { { kTagline, tripProduct->tagline(), Keys { "detail", "title" } } };
    }

    // What an answer announces when, of the configuration, the city and the messages, nothing
    // changed: the rider when `riderKeys` changed; the trip waiting for a rating, made anew by
    // every parse of the rider, with all its keys and its parts; the city's taglines; the shared
    // trip, which posts on every parse, with `tripKeys`, its parts and its product's tagline; and
    // the nearby table.
    static std::vector<Heard> answerHeard(const std::optional<Keys>& riderKeys, const Keys& tripKeys)
    {
        std::vector<Heard> heard;
        if (riderKeys)
            heard.push_back({ kRider, rider::RQSharedRider(), riderKeys });
        if (const auto& pending = rider::RQSharedRider()->tripPendingRating()) {
            heard = concatenated({ heard, { { kTrip, pending, kPendingTripKeys } }, tripParts(*pending),
                productTagline(*pending) });
        }
        return concatenated({
            heard,
            cityTaglines(),
            { { kTrip, trip(), tripKeys } },
            tripParts(*trip()),
            productTagline(*trip()),
            { { kNearby, rider::RQNearbyVehicleViews::sharedInstance(), std::nullopt } },
        });
    }

    static std::vector<Heard> concatenated(std::initializer_list<std::vector<Heard>> parts)
    {
        std::vector<Heard> all;
        for (const auto& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }

    static constexpr const char* kRide[] = { "looking.json", "dispatching.json", "waiting-accepted.json",
        "waiting-arrived.json", "on-trip.json", "looking-rating.json", "looking-fare-split-invitation.json" };

    std::optional<NotificationLog> log; // Made after the fixture resets the notification centre.
};

TEST_F(PingRideModelsTest, EachAnswerOfTheRideAnnouncesWhatItChanged)
{
    // Looking: the first answer. The token is the rider's own notification, posted as it is
    // stored; the models' notifications wait for the bulk update to close. The trip without a
    // trip still announces the id and date it now reads. The messages arrive whole.
    pingFile("looking.json");
    expectHeard(concatenated({
        { { kToken, rider::RQSharedRider(), std::nullopt },
            { kConfig, nullptr,
                Keys { "addFundsDefaultValues", "applePayMerchantIdentifier", "coordinateSystem",
                    "enableChangePassword", "fareQuoteMessageViewEnabled", "geocodeService",
                    "locationSearchEndpoint", "locationSearchPresentationStyle", "mapEngine",
                    "newConfirmationEnabled", "otherRiderPinsEnabled", "pingUpdateInterval", "useNewAddressEntry",
                    "useTripLegs", "vehicleSliderStyle", "vehicleViewTaglineEnabled" } },
            { kRider, rider::RQSharedRider(),
                Keys { "activeExperiments", "creditBalances", "email", "fareSplitFeeString", "firstName",
                    "hasConfirmedMobile", "hasToOptInSMSNotifications", "inactivePaymentProfiles", "lastExpenseInfo",
                    "lastName", "lastSelectedPaymentProfileUUID", "legacyIdentifier", "mobile", "mobileCountryCode",
                    "mobileCountryISO2", "mobileDigits", "paymentProfiles", "pictureURL", "promotion", "rating",
                    "recentFareSplitters", "referralCode", "referralURL", "registrationStatus", "status",
                    "thirdPartyIdentities", "token", "tripBalances", "uuid" } },
            { kCity, nullptr,
                Keys { "cityName", "countryISO2", "currencyCode", "defaultVehicleViewID", "vehicleViewOrder",
                    "vehicleViews" } } },
        cityTaglines(),
        { { kTrip, trip(), Keys { "date", "tripId" } },
            { kNearby, rider::RQNearbyVehicleViews::sharedInstance(), std::nullopt },
            { kMessages, nullptr, std::nullopt } },
    }));

    // From here on the configuration, the city and the messages (sent as references to those
    // held) stay as they are: the rider and the trip announce what changed.
    struct Step {
        const char* file;
        std::optional<Keys> riderKeys; // none: the rider is as it was
        Keys tripKeys;
    };
    const std::vector<Step> ride {
        // The requested trip, with its product but no driver yet.
        { "dispatching.json", Keys { "status" },
            { "ETA", "ETAString", "ETAToDestination", "cancelDialog", "destinationLocation", "fareBilledToCardString",
                "fareString", "paymentInfo", "pickupLocation", "tripId", "vehicleView", "vehicleViewId" } },
        // The driver, his vehicle and the legs arrive; the product stays the trip's.
        { "waiting-accepted.json", Keys { "status" },
            { "ETA", "ETAString", "canShareETA", "cancelDialog", "currentLeg", "currentLegIndex", "currentLegStatus",
                "driver", "entities", "legs", "locations", "shareURLString", "vehicle" } },
        // The same leg, now arrived; the fare may be split.
        { "waiting-arrived.json", std::nullopt, { "ETA", "ETAString", "canSplitFare", "currentLegStatus", "driver", "vehicle" } },
        // The second leg, the time and route to the destination.
        { "on-trip.json", Keys { "status" },
            { "ETA", "ETAString", "ETAToDestination", "ETAToDestinationString", "currentLeg", "currentLegIndex",
                "currentLegStatus", "driver", "routeToDestination", "vehicle" } },
        // Looking again, with the trip to rate held by the rider, which announces itself: the shared
        // trip forgets everything.
        { "looking-rating.json", Keys { "status", "tripPendingRating" },
            { "ETA", "ETAString", "ETAToDestination", "ETAToDestinationString", "canShareETA", "canSplitFare",
                "cancelDialog", "currentLeg", "currentLegIndex", "currentLegStatus", "destinationLocation", "driver",
                "entities", "fareBilledToCardString", "fareString", "legs", "locations", "paymentInfo",
                "pickupLocation", "routeToDestination", "shareURLString", "tripId", "vehicle", "vehicleView",
                "vehicleViewId" } },
    };
    for (const auto& step : ride) {
        SCOPED_TRACE(step.file);
        pingFile(step.file);
        expectHeard(answerHeard(step.riderKeys, step.tripKeys));
    }

    // An hour later, rated, an invitation to split another rider's fare.
    pingFile("looking-fare-split-invitation.json");
    auto heard = answerHeard(Keys { "tripPendingRating" }, Keys {});
    heard.insert(heard.end() - 1, { kFareSplit, rider::RQFareSplit::sharedInstance(), Keys { "clients" } });
    expectHeard(heard);
}

// What the screens read after each answer of the ride.
TEST_F(PingRideModelsTest, EachStatusShowsItsTrip)
{
    struct Expected {
        const char* file;
        std::int32_t riderStatus;
        bool hasTrip;
        std::optional<std::int32_t> driverStatus; // none: no driver
        std::optional<std::int64_t> legIndex;
        std::uint32_t legStatus;
        Json ETA;
        std::optional<std::string> ETAString;
        std::optional<std::string> ETAToDestinationString;
        bool canSplitFare;
    };
    const std::string tripId = "b3e91f42-6d0c-4a8e-9f17-5c2a7e0d4b68";
    const std::vector<Expected> ride {
        { "looking.json", rider::kRQRiderStatusLooking, false, std::nullopt, std::nullopt, rider::kRQLegStatusNone,
            nullptr, std::nullopt, std::nullopt, false },
        { "dispatching.json", rider::kRQRiderStatusDispatching, true, std::nullopt, std::nullopt,
            rider::kRQLegStatusNone, "", "REQUESTING tavoX...", std::nullopt, false },
        { "waiting-accepted.json", rider::kRQRiderStatusWaitingForPickup, true, rider::kRQDriverStatusAccepted, 0,
            rider::kRQLegStatusEnRoute, 4, "4 MINUTES", std::nullopt, false },
        { "waiting-arrived.json", rider::kRQRiderStatusWaitingForPickup, true, rider::kRQDriverStatusArrived, 0,
            rider::kRQLegStatusArrived, 0, "ARRIVED", std::nullopt, true },
        { "on-trip.json", rider::kRQRiderStatusOnTrip, true, rider::kRQDriverStatusDrivingClient, 1,
            rider::kRQLegStatusEnRoute, "", "", "14 min", true },
        { "looking-rating.json", rider::kRQRiderStatusLooking, false, std::nullopt, std::nullopt,
            rider::kRQLegStatusNone, nullptr, std::nullopt, std::nullopt, false },
        { "looking-fare-split-invitation.json", rider::kRQRiderStatusLooking, false, std::nullopt, std::nullopt,
            rider::kRQLegStatusNone, nullptr, std::nullopt, std::nullopt, false },
    };
    const std::string riderUuid = "6c2f0d9e-3b1a-4e57-9a8c-2d4f7b1e0c93";
    for (const auto& step : ride) {
        SCOPED_TRACE(step.file);
        pingFile(step.file);
        const auto current = trip();

        const auto signedIn = rider::RQSharedRider();
        EXPECT_EQ(signedIn->status(), step.riderStatus);
        EXPECT_EQ(signedIn->isOnTrip(), step.driverStatus.has_value());
        EXPECT_EQ(signedIn->uuid(), riderUuid);
        EXPECT_EQ(current->accountUserUuid(), riderUuid);
        // Only the answer after the ride holds a trip to rate.
        EXPECT_EQ(signedIn->tripPendingRating() != nullptr, std::string(step.file) == "looking-rating.json");
        EXPECT_EQ(current->tripId(), step.hasTrip ? tripId : "");
        EXPECT_EQ(current->vehicleView() != nullptr, step.hasTrip);
        if (step.hasTrip) {
            EXPECT_EQ(current->vehicleView()->identifier(), Json(8));
            ASSERT_TRUE(current->pickupLocation());
            EXPECT_EQ(current->pickupLocation()->title(), "Rosa-Luxemburg-Straße 2");
        }
        // The configuration uses trip legs: the destination is the end of the rider's dropoff leg.
        if (step.legIndex) {
            ASSERT_TRUE(current->destinationLocation());
            EXPECT_EQ(current->destinationLocation()->title(), "Work");
        }
        ASSERT_EQ(current->driver() != nullptr, step.driverStatus.has_value());
        EXPECT_EQ(current->vehicle() != nullptr, step.driverStatus.has_value());
        if (step.driverStatus) {
            EXPECT_EQ(current->driver()->status(), *step.driverStatus);
            EXPECT_EQ(current->driver()->firstName(), "Mehmet");
            EXPECT_EQ(current->vehicle()->licensePlate(), "B-TV 4821");
        }

        EXPECT_EQ(current->currentLegIndex(), step.legIndex);
        EXPECT_EQ(current->currentLegStatus(), step.legStatus);
        if (step.legIndex) {
            ASSERT_TRUE(current->legs() && current->legs()->size() == 2);
            EXPECT_EQ(current->currentLeg(), current->legs()->at(static_cast<std::size_t>(*step.legIndex)));
            EXPECT_EQ(current->remainingLegs().size(), 2 - static_cast<std::size_t>(*step.legIndex));
            // The rider is in the vehicle on the leg after her pickup, and no one else ever is.
            EXPECT_EQ(current->isAccountUserInVehicle(), *step.legIndex == 1);
            EXPECT_FALSE(current->isOtherRiderInVehicle());
        } else {
            EXPECT_EQ(current->currentLeg(), nullptr);
            EXPECT_FALSE(current->legs());
        }
        EXPECT_EQ(current->ETA(), step.ETA.is_null() ? std::nullopt : std::optional<Json>(step.ETA));
        EXPECT_EQ(current->ETAString(), step.ETAString);
        EXPECT_EQ(current->ETAToDestinationString(), step.ETAToDestinationString);
        EXPECT_EQ(current->canSplitFare(), step.canSplitFare);

        // Every answer holds the session and the two messages.
        EXPECT_EQ(rider::RQSession::sharedInstance()->sessionHash(), "5d0b7e3a-c1f4-4a92-8e6d-2b9f0c7a1e54");
        const auto& messages = rider::RQMessages::sharedInstance()->allMessages();
        ASSERT_TRUE(messages);
        ASSERT_EQ(messages->size(), 2u);
        EXPECT_EQ(messages->at(0)->identifier(), "winter-pool-berlin-2026");
        EXPECT_EQ(messages->at(1)->identifier(), "black-airport-flat-rate");
    }
}

TEST_F(PingRideModelsTest, TheSurgeDropNotificationsFollowEachAnswer)
{
    auto vehicleViewIDs = [] {
        std::vector<std::int64_t> ids;
        for (const auto& drop : rider::RQScheduledNotifications::sharedInstance()->surgeDropNotifications())
            ids.push_back(drop->vehicleViewID().value_or(-1));
        return ids;
    };
    pingFile("looking.json");
    EXPECT_EQ(vehicleViewIDs(), (std::vector<std::int64_t> { 3, 12 }));
    pingFile("dispatching.json");
    EXPECT_TRUE(vehicleViewIDs().empty());
    pingFile("looking-rating.json");
    EXPECT_EQ(vehicleViewIDs(), (std::vector<std::int64_t> { 3, 12 }));
    // An answer without the list has none scheduled.
    pingFile("on-trip.json");
    EXPECT_TRUE(vehicleViewIDs().empty());
}

TEST_F(PingRideModelsTest, TheInvitedRiderSeesAnotherRidersSplit)
{
    rideUpTo("looking-fare-split-invitation.json");
    const auto split = rider::RQFareSplit::sharedInstance();
    ASSERT_TRUE(split->fareSplitIsOccurring());
    ASSERT_EQ(split->clients()->size(), 2u);
    EXPECT_FALSE(split->selfIsFareSplitInitiator());
    const auto self = split->fareSplitClientSelf();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->uuid(), rider::RQSharedRider()->uuid());
    EXPECT_EQ(self->fareSplitStatus(), rider::kRQFareSplitStatusPending);
    EXPECT_EQ(self->inviteeFeeString(), "€0.50");
    const auto initiator = split->fareSplitClientInitiator();
    ASSERT_TRUE(initiator);
    EXPECT_EQ(initiator->firstName(), "Jonas");
    EXPECT_EQ(initiator->fareSplitStatus(), rider::kRQFareSplitStatusAccepted);
    // Without a trip of her own the rider's product allows no splitters.
    EXPECT_EQ(split->maxFareSplitClientsForTrip(), 0u);

    // The next answer without a split ends it, announced once.
    Json next = load("looking-fare-split-invitation.json");
    next.erase("fareSplit");
    ping(next);
    EXPECT_FALSE(split->clients());
    const auto names = log->names();
    EXPECT_EQ(std::count(names.begin(), names.end(), kFareSplit), 1);
}

TEST_F(PingRideModelsTest, NothingOfTheTripOutlivesTheRide)
{
    rideUpTo("on-trip.json");
    const auto driver = trip()->driver();
    const auto vehicle = trip()->vehicle();
    ASSERT_TRUE(driver && vehicle && trip()->vehicleView());

    pingFile("looking-rating.json");
    const auto shared = trip();
    EXPECT_EQ(shared->driver(), nullptr);
    EXPECT_EQ(shared->vehicle(), nullptr);
    EXPECT_EQ(shared->vehicleView(), nullptr);
    EXPECT_EQ(shared->tripId(), "");
    EXPECT_FALSE(shared->legs());
    EXPECT_FALSE(shared->entities());
    EXPECT_EQ(shared->currentLeg(), nullptr);
    EXPECT_EQ(shared->fareString(), std::nullopt);
    // The rider among the parties stays: she is still signed in.
    EXPECT_EQ(shared->accountUserUuid(), "6c2f0d9e-3b1a-4e57-9a8c-2d4f7b1e0c93");

    // The receipt reads the finished trip from an object of its own, which the rider holds.
    const auto pending = rider::RQSharedRider()->tripPendingRating();
    ASSERT_TRUE(pending);
    EXPECT_NE(pending, shared);
    EXPECT_EQ(pending->tripId(), "b3e91f42-6d0c-4a8e-9f17-5c2a7e0d4b68");
    EXPECT_EQ(pending->fareString(), "€14.20");
    EXPECT_EQ(pending->fareBilledToCardString(), "€11.70 charged to •••• 4242 after €2.50 credit");
    ASSERT_TRUE(pending->driver());
    EXPECT_NE(pending->driver(), driver);
    EXPECT_EQ(pending->driver()->firstName(), "Mehmet");
    ASSERT_TRUE(pending->date());
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(pending->date()->time_since_epoch()).count(),
        1797067694200); // Its "dropoffEpoch".
    // The what-went-wrong choices, in the service's order; an empty or null picture list is none.
    ASSERT_TRUE(pending->feedbackTypes());
    ASSERT_EQ(pending->feedbackTypes()->size(), 4u);
    EXPECT_EQ(pending->feedbackTypes()->front()->feedbackDescription(), "Route");
    EXPECT_EQ(pending->feedbackTypes()->front()->images()->size(), 1u);
    EXPECT_EQ(pending->feedbackTypes()->at(2)->images(), std::nullopt);
    EXPECT_EQ(pending->feedbackTypes()->at(3)->images(), std::nullopt);

    // Rated: the next answer has no trip to rate.
    pingFile("looking-fare-split-invitation.json");
    EXPECT_EQ(rider::RQSharedRider()->tripPendingRating(), nullptr);
    EXPECT_EQ(trip()->driver(), nullptr);
}

TEST_F(PingRideModelsTest, ANewTripDropsTheLastOnesDriver)
{
    rideUpTo("waiting-arrived.json");
    ASSERT_TRUE(trip()->driver());

    // The same trip leaving out its driver and vehicle keeps them: an answer may skip them.
    Json same = load("waiting-arrived.json");
    same["trip"].erase("driver");
    same["trip"].erase("vehicle");
    ping(same);
    EXPECT_TRUE(trip()->driver());
    EXPECT_TRUE(trip()->vehicle());

    // Another trip without them drops them; its own product takes the last one's place.
    const auto lastProduct = trip()->vehicleView();
    Json other = same;
    other["trip"]["id"] = "0d7a5c3e-9b21-4f68-a4e0-7c1b3d5f9e82";
    ping(other);
    EXPECT_EQ(trip()->tripId(), "0d7a5c3e-9b21-4f68-a4e0-7c1b3d5f9e82");
    EXPECT_EQ(trip()->driver(), nullptr);
    EXPECT_EQ(trip()->vehicle(), nullptr);
    ASSERT_TRUE(trip()->vehicleView());
    EXPECT_NE(trip()->vehicleView(), lastProduct);
    EXPECT_EQ(trip()->vehicleView()->identifier(), Json(8));
    ASSERT_FALSE(log->entries().empty());
    const auto tripChange = std::find_if(log->entries().begin(), log->entries().end(),
        [](const NotificationLog::Entry& entry) { return entry.name == kTrip; });
    ASSERT_NE(tripChange, log->entries().end());
    for (const char* key : { "driver", "tripId", "vehicle", "vehicleView" })
        EXPECT_NE(std::find(tripChange->keys.begin(), tripChange->keys.end(), key), tripChange->keys.end()) << key;
}

// An answer repeated changes nothing: only the models that post on every parse post again (the
// city's and the trip's products with their new taglines, the trip, its party, legs and leg
// actions, the trip to rate that the rider makes anew, and the nearby table), the shared trip
// listing no key.
TEST_F(PingRideModelsTest, AnAnswerRepeatedPostsOnlyWhatPostsOnEveryParse)
{
    for (const char* file : kRide) {
        SCOPED_TRACE(file);
        const Json answer = load(file);
        ping(answer);
        ping(answer);
        expectHeard(answerHeard(std::nullopt, Keys {}));
    }
}

} // namespace
} // namespace tavo::test
