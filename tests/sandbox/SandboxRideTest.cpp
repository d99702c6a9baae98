// The sandbox as the client sees it over loopback HTTP: ping answers, signing in, rides and
// every message and command answered.

#include "sandbox/SandboxFixture.h"

#include "platform/foundation/Digest.h"

namespace tavo::sandbox::test {

namespace {

using SandboxRideTest = SandboxFixture;

// Builds the digest a login sends: each character is hashed on its own, the hex results are
// joined, and the whole is hashed again. For "secret" that is six digests of 32 characters, 192 in
// all, reduced to one of 32.
std::string passwordDigest(const std::string& password)
{
    std::string pieces;
    for (char c : password)
        pieces += platform::md5Hex(std::string(1, c));
    return platform::md5Hex(pieces);
}

// Takes the newest point on the path of the first car listed for a product. The product must have
// at least one car with a path that is not empty, since nothing here checks for a missing entry.
Json lastPathPoint(const Json& answer, const std::string& product)
{
    const Json& paths = answer["nearbyVehicles"][product]["vehiclePaths"];
    return paths.begin().value().back();
}

TEST_F(SandboxRideTest, PingAnswerOfASeededRiderHoldsWhatTheModelsRead)
{
    Json answer = send(message("PingClient"));

    EXPECT_EQ(answer["messageType"], "OK");
    EXPECT_EQ(answer["client"]["token"], kToken);
    EXPECT_TRUE(answer["client"]["uuid"].is_string());
    EXPECT_EQ(answer["client"]["status"], "Looking");
    EXPECT_EQ(answer["client"]["lastSelectedPaymentProfileUUID"], answer["client"]["paymentProfiles"][0]["uuid"]);
    EXPECT_EQ(answer["appConfig"]["useTripLegs"], false);
    EXPECT_EQ(answer["appConfig"]["geocoder"], "geocod");
    EXPECT_EQ(answer["appConfig"]["rider"], Json::object());
    EXPECT_FALSE(answer.contains("trip"));
    // Every product of the city has its nearby entry: cars near the rider, or a word that there
    // are none.
    const Json& city = answer["city"];
    // JSON object keys are strings, so the numeric product id has to be written out before it can
    // be looked up. The test stops if the default product is not among those offered.
    ASSERT_TRUE(city["vehicleViews"].contains(std::to_string(city["defaultVehicleViewId"].get<int>())));
    for (const auto& id : city["vehicleViewsOrder"]) {
        const Json& nearby = answer["nearbyVehicles"][std::to_string(id.get<int>())];
        // A product without cars must say so and have no paths. One with cars must have paths and
        // an ETA text, so no product is silently missing.
        if (nearby.contains("sorryMsg")) {
            EXPECT_TRUE(nearby["vehiclePaths"].empty()) << id;
            continue;
        }
        EXPECT_FALSE(nearby["vehiclePaths"].empty()) << id;
        EXPECT_TRUE(nearby["etaString"].is_string()) << id;
    }
    Json car = lastPathPoint(answer, "8");
    EXPECT_NEAR(car["latitude"].get<double>(), 37.7749, 0.01);
    EXPECT_LT(car["epoch"].get<std::int64_t>(), 1797066428000);
    EXPECT_TRUE(answer["session"]["sessionHash"].is_string());
}

TEST_F(SandboxRideTest, NearbyCarsMoveOnFromPingToPing)
{
    // Both calls read the first car listed, so the comparison holds as long as the same car comes
    // first in both answers.
    Json first = lastPathPoint(send(message("PingClient")), "8");
    Json second = lastPathPoint(send(message("PingClient", { { "epoch", 1797066432000 } })), "8");

    EXPECT_NE(first["latitude"], second["latitude"]);
    // The second ping names its own "epoch", and the path's times move with it. They follow the
    // clock in the message, not the real time that passes between two calls, so the difference is
    // exact.
    EXPECT_EQ(second["epoch"].get<std::int64_t>() - first["epoch"].get<std::int64_t>(), 4000);
}

TEST_F(SandboxRideTest, NamesItsStringTableUntilTheClientHasIt)
{
    Json first = send(message("PingClient"));
    ASSERT_TRUE(first.contains("localization"));
    const Json& localization = first["localization"];
    EXPECT_EQ(localization["locale"], "en");

    const std::string url = localization["localeFileURL"];
    ASSERT_TRUE(url.starts_with(m_sandbox.baseUrl()));
    // The URL in the answer is absolute, while the HTTP client already knows the host, so the base
    // is cut off to leave the path.
    auto table = m_client->Get(url.substr(m_sandbox.baseUrl().size()));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->status, 200);
    EXPECT_TRUE(Json::parse(table->body).is_object());
    // The digest covers the body exactly as served. A table written out differently from the one
    // that was hashed, even by a space, would fail here.
    EXPECT_EQ(platform::md5Hex(table->body), localization["localeFileMD5"].get<std::string>());

    // Sending the digest back tells the service that the client holds this table, so the answer
    // leaves the entry out.
    Json later = send(message("PingClient", { { "localeFileMD5", localization["localeFileMD5"] } }));
    EXPECT_FALSE(later.contains("localization"));
}

TEST_F(SandboxRideTest, RefusesWhatIsNoMessageOfAKnownRiderWithAnErrorAnswer)
{
    struct Case {
        const char* what;
        std::string body;
        std::string headerToken;
    };
    const Case cases[] = {
        { "no messageType", Json { { "token", kToken } }.dump(), kToken },
        { "unknown messageType", message("Teleport").dump(), kToken },
        { "not JSON", "{\"messageType\":", kToken },
        { "a JSON array", "[1,2]", kToken },
        { "token and header differ", message("PingClient").dump(), "someone-else" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto result = post("/", c.body, c.headerToken);
        ASSERT_TRUE(result);
        // Refusals are told inside the message; the HTTP status stays 200 even for a body that
        // cannot be parsed.
        EXPECT_EQ(result->status, 200);
        Json answer = Json::parse(result->body);
        EXPECT_EQ(answer["messageType"], "Error");
        EXPECT_FALSE(answer["description"].get<std::string>().empty());
        // These answers say nothing about the rider. That differs from an unknown token, whose
        // answer does carry a "client" with a status and so makes the client sign out.
        EXPECT_FALSE(answer.contains("client"));
    }
}

// The client signs its rider out when the rider's status turns invalid: that is how it learns
// that the service no longer knows the token, after a reset of the sandbox as well.
TEST_F(SandboxRideTest, ATokenItDoesNotKnowGetsAnErrorWithNoStatusForTheRider)
{
    // Shows that the token was good before the reset, so the errors below come from the rider
    // being forgotten.
    ASSERT_EQ(send(message("PingClient"))["client"]["status"], "Looking");
    m_sandbox.reset();
    for (const char* type : { "PingClient", "Pickup", "RatingDriver" }) {
        SCOPED_TRACE(type);
        Json answer = send(message(type));
        EXPECT_EQ(answer["messageType"], "Error");
        EXPECT_FALSE(answer["description"].get<std::string>().empty());
        EXPECT_EQ(answer["client"], (Json { { "status", "Unknown" } })) << "no token either: the client keeps its own";
    }
    EXPECT_FALSE(m_sandbox.rideState(kToken)) << "no rider made for the token";
}

TEST_F(SandboxRideTest, LoginSignsInTheSameRiderForTheSameEmail)
{
    ASSERT_TRUE(m_sandbox.addAccount("bo@example.com", "secret"));
    Json login = message("Login", { { "email", "bo@example.com" }, { "password", passwordDigest("secret") } });
    // Somebody signing in has no token yet, so the one that message() fills in is taken out.
    login.erase("token");
    Json first = send(login);
    ASSERT_EQ(first["messageType"], "OK");
    const std::string token = first["client"]["token"];
    EXPECT_EQ(first["client"]["status"], "Looking");
    // A second login returns the same token instead of a new one, so a client signed in earlier
    // keeps working.
    EXPECT_EQ(send(login)["client"]["token"], token);
    EXPECT_EQ(send(message("PingClient", {}, token))["messageType"], "OK");

    // The plain password never counts: only its digest does.
    login["password"] = "secret";
    Json refused = send(login);
    EXPECT_EQ(refused["messageType"], "Error");
    // A failed login reveals no rider, not even a status.
    EXPECT_FALSE(refused.contains("client"));
}

TEST_F(SandboxRideTest, SignUpMakesANewRiderOnce)
{
    Json signUp = message("SignUpClient", { { "email", "cy@example.com" }, { "firstName", "Cy" } });
    // As with a login, a new rider has no token to send.
    signUp.erase("token");
    Json answer = send(signUp);
    ASSERT_EQ(answer["messageType"], "OK");
    EXPECT_EQ(answer["client"]["firstName"], "Cy");
    EXPECT_NE(answer["client"]["token"], kToken);
    EXPECT_EQ(m_sandbox.rideState(answer["client"]["token"]), RideState::Looking);

    // The identical message fails the second time because the email now belongs to a rider.
    Json again = send(signUp);
    EXPECT_EQ(again["messageType"], "Error");
    EXPECT_FALSE(again["description"].get<std::string>().empty());
}

TEST_F(SandboxRideTest, AWholeRideFromRequestToRating)
{
    Json pickup = send(message("Pickup", { { "vehicleViewId", 8 },
        { "pickupLocation", { { "latitude", 37.78 }, { "longitude", -122.41 }, { "title", "1 Main St" } } } }));
    // The request's own answer says it is being dispatched.
    ASSERT_EQ(pickup["client"]["status"], "Dispatching");
    // Kept to follow one and the same ride through each stage up to its rating.
    const Json tripId = pickup["trip"]["id"];
    EXPECT_EQ(pickup["trip"]["pickupLocation"]["title"], "1 Main St");

    // Each advance() moves the ride on by one stage: Dispatching, Accepted, Arrived, OnTrip,
    // Rating. The pings in between only report it, because automatic advancing has not been
    // switched on here.
    m_sandbox.advance(kToken);
    Json accepted = send(message("PingClient"));
    EXPECT_EQ(accepted["client"]["status"], "WaitingForPickup");
    EXPECT_EQ(accepted["trip"]["id"], tripId);
    EXPECT_EQ(accepted["trip"]["driver"]["status"], "Accepted");
    EXPECT_FALSE(accepted["trip"]["vehicle"]["vehiclePath"].empty());
    EXPECT_TRUE(accepted.contains("nearbyVehicles"));
    // The driver comes closer and the ETA counts down at every ping.
    Json later = send(message("PingClient"));
    // Two pings in the same stage still differ: the car moves and the ETA falls although the
    // ride's stage does not change.
    EXPECT_LT(later["trip"]["eta"].get<int>(), accepted["trip"]["eta"].get<int>());
    EXPECT_LT(std::abs(later["trip"]["driver"]["location"]["latitude"].get<double>() - 37.78),
        std::abs(accepted["trip"]["driver"]["location"]["latitude"].get<double>() - 37.78));

    m_sandbox.advance(kToken);
    Json arrived = send(message("PingClient"));
    // The rider's status is the same before and after the arrival. Only the driver's status tells
    // the two stages apart.
    EXPECT_EQ(arrived["client"]["status"], "WaitingForPickup");
    EXPECT_EQ(arrived["trip"]["driver"]["status"], "Arrived");

    m_sandbox.advance(kToken);
    Json onTrip = send(message("PingClient"));
    EXPECT_EQ(onTrip["client"]["status"], "OnTrip");
    EXPECT_EQ(onTrip["trip"]["driver"]["status"], "DrivingClient");
    EXPECT_TRUE(onTrip["trip"]["etaToDestination"].is_number());

    m_sandbox.advance(kToken);
    Json finished = send(message("PingClient"));
    // The client is told "Looking" while the sandbox's own state is Rating. The unrated trip shows
    // only as "tripPendingRating", and the "trip" entry is gone.
    EXPECT_EQ(finished["client"]["status"], "Looking");
    EXPECT_FALSE(finished.contains("trip"));
    const Json& pending = finished["client"]["tripPendingRating"];
    EXPECT_EQ(pending["id"], tripId);
    // The trip to be rated must name the driver and the vehicle of the ride just finished,
    // compared with the last answer given on the trip.
    EXPECT_EQ(pending["driver"]["uuid"], onTrip["trip"]["driver"]["uuid"]);
    EXPECT_EQ(pending["vehicle"]["uuid"], onTrip["trip"]["vehicle"]["uuid"]);
    EXPECT_FALSE(pending["fareString"].get<std::string>().empty());
    EXPECT_EQ(m_sandbox.rideState(kToken), RideState::Rating);

    Json rated = send(message("RatingDriver", { { "tripId", tripId }, { "rating", 5 }, { "favorite", false } }));
    EXPECT_EQ(rated["messageType"], "OK");
    EXPECT_FALSE(rated["client"].contains("tripPendingRating"));
    EXPECT_EQ(m_sandbox.rideState(kToken), RideState::Looking);
    // Sent again after a lost answer, the rating still answers OK.
    EXPECT_EQ(send(message("RatingDriver", { { "tripId", tripId }, { "rating", 5 } }))["messageType"], "OK");
}

TEST_F(SandboxRideTest, RatingAnotherTripIsRefused)
{
    // No request is sent first: advanceTo() brings a rider who is only looking all the way to a
    // finished ride.
    m_sandbox.advanceTo(kToken, RideState::Rating);
    Json answer = send(message("RatingDriver", { { "tripId", "trip-other" }, { "rating", 4 } }));
    EXPECT_EQ(answer["messageType"], "Error");
    // A rating for the wrong trip must not use up the pending one, so the rider can still rate the
    // right trip.
    EXPECT_TRUE(answer["client"].contains("tripPendingRating"));
    EXPECT_EQ(m_sandbox.rideState(kToken), RideState::Rating);
}

// The receipt of the finished ride names the fare billed and the card; the control endpoints
// refuse the next rating and list every one received, taken or not.
TEST_F(SandboxRideTest, RatingsAreRecordedAndCanBeRefused)
{
    m_sandbox.advanceTo(kToken, RideState::Rating);
    const Json pending = send(message("PingClient"))["client"]["tripPendingRating"];
    EXPECT_EQ(pending["fareBilledToCardString"], "$9.70");
    EXPECT_TRUE(pending["paymentProfile"].is_string());
    const Json tripId = pending["id"];

    // A count of 1 refuses the next rating only; the same message sent again is taken.
    ASSERT_EQ(post("/sandbox/refuse-ratings?count=1", "")->status, 200);
    // All fields are filled in, so that the list below can be compared with what was sent, key by
    // key.
    const Json rating { { "tripId", tripId }, { "rating", 2 }, { "favorite", true }, { "feedbackId", 1 },
        { "feedback", "Late" } };
    Json refused = send(message("RatingDriver", rating));
    EXPECT_EQ(refused["messageType"], "Error");
    EXPECT_TRUE(refused["client"].contains("tripPendingRating"));
    EXPECT_EQ(m_sandbox.rideState(kToken), RideState::Rating);
    EXPECT_EQ(send(message("RatingDriver", rating))["messageType"], "OK");
    EXPECT_EQ(m_sandbox.rideState(kToken), RideState::Looking);

    auto listed = m_client->Get("/sandbox/ratings?token=" + std::string(kToken));
    ASSERT_TRUE(listed);
    const Json ratings = Json::parse(listed->body);
    ASSERT_EQ(ratings.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The first entry is the refused rating and the second the accepted one, in the order they
        // arrived.
        EXPECT_EQ(ratings[i]["taken"], i == 1);
        for (const char* key : { "tripId", "rating", "favorite", "feedbackId", "feedback" })
            EXPECT_EQ(ratings[i][key], rating[key]) << key;
    }
    // A token without ratings, even an unknown one, gets an empty list and no error.
    EXPECT_TRUE(Json::parse(m_client->Get("/sandbox/ratings?token=nobody")->body).empty());
}

TEST_F(SandboxRideTest, CancellingAtEachStageReturnsToLooking)
{
    // Every round starts from Looking, because the round before ended with a cancelled ride.
    // Otherwise advanceTo() would meet a ride already under way.
    for (RideState stage : { RideState::Dispatching, RideState::Accepted, RideState::Arrived, RideState::OnTrip }) {
        SCOPED_TRACE(rideStateName(stage));
        m_sandbox.advanceTo(kToken, stage);
        Json answer = send(message("PickupCanceledClient"));
        EXPECT_EQ(answer["messageType"], "OK");
        EXPECT_EQ(answer["client"]["status"], "Looking");
        EXPECT_FALSE(answer.contains("trip"));
        // A cancelled ride leaves nothing to rate, even when it was cancelled with the rider
        // already in the car.
        EXPECT_FALSE(answer["client"].contains("tripPendingRating"));
        EXPECT_EQ(m_sandbox.rideState(kToken), RideState::Looking);
    }
    // A finished trip keeps waiting for its rating.
    m_sandbox.advanceTo(kToken, RideState::Rating);
    EXPECT_TRUE(send(message("PickupCanceledClient"))["client"].contains("tripPendingRating"));
}

TEST_F(SandboxRideTest, ARepeatedPickupNeverStartsASecondRide)
{
    Json first = send(message("Pickup", { { "vehicleViewId", 8 } }));
    // A client that lost the first answer may send its request again. It must get the ride it
    // already has, recognizable by the trip id, and not a second one.
    Json again = send(message("Pickup", { { "vehicleViewId", 8 } }));
    EXPECT_EQ(again["client"]["status"], "Dispatching");
    EXPECT_EQ(again["trip"]["id"], first["trip"]["id"]);

    m_sandbox.advance(kToken);
    // The same holds after a driver has accepted: the answer reports the current stage and does
    // not fall back to dispatching.
    Json whileComing = send(message("Pickup", { { "vehicleViewId", 8 } }));
    EXPECT_EQ(whileComing["client"]["status"], "WaitingForPickup");
    EXPECT_EQ(m_sandbox.ridesCreated(kToken), 1);
}

TEST_F(SandboxRideTest, ASurgingProductTakesOnlyARequestWithItsFareId)
{
    // The product, its multiplier and the fare id that a request has to name to be accepted at
    // that price.
    ASSERT_TRUE(m_sandbox.setSurge(8, 1.5, 777));
    Json ping = send(message("PingClient"));
    EXPECT_EQ(ping["city"]["vehicleViews"]["8"]["surge"]["multiplier"], 1.5);
    EXPECT_EQ(ping["city"]["vehicleViews"]["8"]["surge"]["fareId"], 777);
    // Surge belongs to one product; the others carry no entry for it.
    EXPECT_FALSE(ping["city"]["vehicleViews"]["3"].contains("surge"));

    // Without the fare id the request is refused and the rider keeps looking, so nobody starts a
    // surged ride without naming its fare.
    Json refused = send(message("Pickup", { { "vehicleViewId", 8 } }));
    EXPECT_EQ(refused["messageType"], "Error");
    EXPECT_EQ(refused["client"]["status"], "Looking");

    Json accepted = send(message("Pickup", { { "vehicleViewId", 8 }, { "fareId", 777 } }));
    EXPECT_EQ(accepted["client"]["status"], "Dispatching");
    EXPECT_EQ(accepted["trip"]["fareId"], 777);

    // A multiplier of 1.0 ends the surge: the entry disappears instead of showing a factor that
    // changes nothing.
    m_sandbox.setSurge(8, 1.0, 0);
    EXPECT_FALSE(send(message("PingClient"))["city"]["vehicleViews"]["8"].contains("surge"));
}

TEST_F(SandboxRideTest, TheConfigurationCarriesThePingIntervalSetUntilReset)
{
    // Each call sends a fresh ping, so it reads what the service tells clients now and not a
    // stored value.
    auto interval = [this] { return send(message("PingClient"))["appConfig"]["pingUpdateIntervalMs"]; };
    EXPECT_EQ(interval(), 4000);

    EXPECT_TRUE(m_sandbox.setPingInterval(std::chrono::milliseconds(2500)));
    EXPECT_EQ(interval(), 2500);
    EXPECT_EQ(send(message("Pickup", { { "vehicleViewId", 8 } }))["appConfig"]["pingUpdateIntervalMs"], 2500);
    // An interval of zero is turned down and the one set before stays in force.
    EXPECT_FALSE(m_sandbox.setPingInterval(std::chrono::milliseconds(0)));
    EXPECT_EQ(interval(), 2500);

    struct Case {
        const char* query;
        int status;
        int interval;
    };
    // The order matters: the first case sets 6000, and the refused ones after it expect that value
    // to be still there.
    const Case cases[] = {
        { "?ms=6000", 200, 6000 },
        { "?ms=-1", 400, 6000 },
        { "?ms=soon", 400, 6000 },
        { "", 400, 6000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        auto result = m_client->Post(std::string("/sandbox/ping-interval") + c.query, "", "text/plain");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        EXPECT_EQ(interval(), c.interval);
    }

    m_sandbox.reset();
    // The reset forgets the rider too. Without seeding it again, the ping would be answered with
    // an error for an unknown token.
    m_sandbox.seedRider(kToken);
    EXPECT_EQ(interval(), 4000);
}

TEST_F(SandboxRideTest, WithoutCarsAPickupIsRefusedAndTheRiderStaysLooking)
{
    ASSERT_TRUE(m_sandbox.setNearby(8, 0, 3));
    Json ping = send(message("PingClient"));
    EXPECT_TRUE(ping["nearbyVehicles"]["8"]["vehiclePaths"].empty());
    // With no cars there is no shortest time either, so the entry is left out altogether.
    EXPECT_FALSE(ping["nearbyVehicles"]["8"].contains("minEta"));

    Json answer = send(message("Pickup", { { "vehicleViewId", 8 } }));
    EXPECT_EQ(answer["messageType"], "Error");
    EXPECT_EQ(answer["client"]["status"], "Looking");
    // The refusal comes before any ride is made, so none is counted.
    EXPECT_EQ(m_sandbox.ridesCreated(kToken), 0);
}

TEST_F(SandboxRideTest, AnswersEveryMessageTypeOfTheRider)
{
    struct Case {
        const char* type;
        Json entries;
        const char* answer;    // "OK" or "Error".
        bool carriesPing;
    };
    // All cases run in turn for one rider who is on no ride, which is why the fare split and the
    // sharing of a ride are refused. The last column says whether the answer also brings the
    // rider's state, as a ping's would; some refusals do carry it.
    const Case cases[] = {
        { "SetDestination", { { "vehicleViewId", 8 }, { "destination", nullptr } }, "OK", true },
        { "SelectPaymentProfile", { { "paymentProfileId", "pp-unknown" } }, "Error", true },
        { "SetUseCredits", { { "useCredits", false } }, "OK", true },
        { "AddExpenseInfo", { { "code", "X1" }, { "memo", "Lunch" }, { "expenseTrip", true } }, "OK", true },
        // The rider's only card earns no rewards.
        { "PaymentRewardUpdate", { { "paymentProfileId", "pp-1" }, { "rewardData", { { "type", "amex_reward" }, { "enroll", true } } } },
            "Error", true },
        // The rider is on no trip and invited by nobody: the fare split refuses (SandboxFareSplitTest
        // plays it through).
        { "FareSplitInvite", { { "invitees", Json::array({ "+15550111" }) } }, "Error", true },
        { "FareSplitInvite", { { "invitees", Json::array() } }, "Error", true },
        { "FareSplitUninvite", { { "invitee", "+15550111" } }, "Error", true },
        { "FareSplitAccept", Json::object(), "Error", true },
        { "FareSplitDecline", Json::object(), "Error", true },
        { "ShareYoRide", Json::object(), "Error", true },
        { "LocationSearch", { { "searchTypes", Json::array({ "places" }) }, { "query", "Main" } }, "OK", false },
        { "SignUpRedirect", Json::object(), "OK", false },
        { "RegisterPushToken", { { "deviceToken", "ab12" }, { "deviceTokenType", "apns" } }, "OK", false },
        { "UnregisterPushToken", { { "deviceTokenType", "apns" } }, "OK", false },
        { "OptInNotification", { { "notificationName", "SurgeDrop" }, { "fareId", 777 } }, "OK", false },
        { "AuthenticateThirdParty", { { "credentials", { { "type", "spovan" }, { "accessToken", "x" } } } }, "Error",
            false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.entries.dump());
        Json answer = send(message(c.type, c.entries));
        EXPECT_EQ(answer["messageType"], c.answer);
        // Checked in both directions: a message that should not carry the rider's state must not
        // have a "client" entry at all.
        EXPECT_EQ(answer.contains("client"), c.carriesPing);
        if (answer["messageType"] == "Error") {
            EXPECT_FALSE(answer["description"].get<std::string>().empty());
        }
        if (c.carriesPing) {
            EXPECT_EQ(answer["client"]["token"], kToken);
        }
    }
}

TEST_F(SandboxRideTest, PaymentAndDestinationChoicesShowInTheNextPing)
{
    const std::string profile = send(message("PingClient"))["client"]["paymentProfiles"][0]["uuid"];
    send(message("SelectPaymentProfile", { { "paymentProfileId", profile } }));
    send(message("AddExpenseInfo", { { "code", "X1" }, { "memo", "Lunch" }, { "expenseTrip", true } }));
    // The rider is not on a ride yet, so this destination yields a fare estimate on the client and
    // no change to a trip.
    send(message("SetDestination",
        { { "vehicleViewId", 8 }, { "destination", { { "latitude", 37.79 }, { "longitude", -122.40 } } } }));
    Json ping = send(message("PingClient"));
    EXPECT_EQ(ping["client"]["lastSelectedPaymentProfileUUID"], profile);
    EXPECT_EQ(ping["client"]["lastExpenseInfo"]["memo"], "Lunch");
    EXPECT_TRUE(ping["client"]["lastEstimatedTrip"]["fareEstimateString"].is_string());

    // On a ride the destination is the trip's; "null" removes it.
    m_sandbox.advanceTo(kToken, RideState::OnTrip);
    Json destination { { "latitude", 37.8 }, { "longitude", -122.42 } };
    EXPECT_EQ(send(message("SetDestination", { { "destination", destination } }))["trip"]["destination"], destination);
    // A removed destination is still present in the trip, as a JSON null, so the client can tell
    // that it was cleared.
    EXPECT_TRUE(send(message("SetDestination", { { "destination", nullptr } }))["trip"]["destination"].is_null());
    EXPECT_FALSE(send(message("ShareYoRide"))["trip"]["shareUrl"].get<std::string>().empty());
}

// The service moves a ride's pickup and sends it to a place written as the service writes one:
// the next ping's trip has them; without a ride, or a place without a coordinate, nothing changes.
TEST_F(SandboxRideTest, TheServiceMovesARidesPickupAndSetsItsDestinationPlace)
{
    // Beside the coordinate the place has a title, a reference and a language. The sandbox must
    // hand them all back unchanged, as the comparison at the end requires.
    const Json place { { "latitude", 37.7952 }, { "longitude", -122.3935 }, { "title", "Ferry Plaza Market" },
        { "reference", "ref-ferry-plaza" }, { "referenceType", "sandbox" }, { "language", "xx" } };
    EXPECT_FALSE(m_sandbox.setRidePickup(kToken, 37.78, -122.41)) << "no ride yet";
    EXPECT_FALSE(m_sandbox.setRideDestination(kToken, place)) << "no ride yet";

    send(message("Pickup", { { "vehicleViewId", 8 },
                               { "pickupLocation", { { "latitude", 37.7749 }, { "longitude", -122.4194 }, { "title", "Market St" } } } }));
    m_sandbox.advanceTo(kToken, RideState::Accepted);
    // Only the coordinate is given. The title from the rider's request, "Market St", has to
    // survive the move.
    ASSERT_TRUE(m_sandbox.setRidePickup(kToken, 37.7758, -122.4194));
    ASSERT_TRUE(m_sandbox.setRideDestination(kToken, place));
    // A title without a coordinate is refused, and the place set before it stays, as the ping
    // below shows.
    EXPECT_FALSE(m_sandbox.setRideDestination(kToken, Json { { "title", "Nowhere" } }));
    const Json trip = send(message("PingClient"))["trip"];
    EXPECT_EQ(trip["pickupLocation"],
        (Json { { "latitude", 37.7758 }, { "longitude", -122.4194 }, { "title", "Market St" } }));
    EXPECT_EQ(trip["destination"], place);
}

// A destination changed on the trip: the estimate comes with the answer, and the trip's route and
// time to the destination are those of the new dropoff from where the driver is.
TEST_F(SandboxRideTest, ADestinationChangedOnTheTripRedirectsItsRouteAndTime)
{
    m_sandbox.advanceTo(kToken, RideState::OnTrip);
    Json before = send(message("PingClient"));
    EXPECT_FALSE(before["trip"].contains("routeToDestination")) << "no destination, no road to it";
    // Near lies 0.005 degrees north of the driver and far another 0.05 beyond it, 0.055 in all.
    // The times are therefore only required to differ by more than a factor of five, which leaves
    // a wide margin below the ratio of the distances.
    const Json near { { "latitude", before["trip"]["driver"]["location"]["latitude"].get<double>() + 0.005 },
        { "longitude", before["trip"]["driver"]["location"]["longitude"] } };
    const Json far { { "latitude", near["latitude"].get<double>() + 0.05 }, { "longitude", near["longitude"] } };

    Json answer = send(message("SetDestination", { { "vehicleViewId", 8 }, { "destination", near } }));
    EXPECT_EQ(answer["trip"]["destination"], near);
    EXPECT_TRUE(answer["client"]["lastEstimatedTrip"]["fareEstimateString"].is_string());
    // A route appears as soon as there is a destination; before it, the trip had none.
    ASSERT_TRUE(answer["trip"]["routeToDestination"].is_string());
    const int nearSeconds = answer["trip"]["etaToDestination"];
    answer = send(message("SetDestination", { { "vehicleViewId", 8 }, { "destination", far } }));
    const int farSeconds = answer["trip"]["etaToDestination"];
    EXPECT_GT(farSeconds, nearSeconds * 5) << "ten times as far";
    // The driver goes on from where it was, towards the new dropoff.
    Json next = send(message("PingClient"));
    // The next ping must show less time than the answer that set the far dropoff, so the countdown
    // continues on the new route.
    EXPECT_LT(next["trip"]["etaToDestination"].get<int>(), farSeconds);
    // Both dropoffs lie to the north, so a driver heading for them gains latitude.
    EXPECT_GT(next["trip"]["driver"]["location"]["latitude"].get<double>(), before["trip"]["driver"]["location"]["latitude"].get<double>());

    // A place off the globe leaves the ride's road and time as they were.
    const int secondsBefore = send(message("PingClient"))["trip"]["etaToDestination"];
    answer = send(message("SetDestination", { { "vehicleViewId", 8 }, { "destination", { { "latitude", 1e300 }, { "longitude", 5 } } } }));
    // The comparison allows for a smaller value, since the driver may have come closer in the
    // meantime. What must not happen is a longer time worked out from a latitude of 1e300.
    EXPECT_LE(answer["trip"]["etaToDestination"].get<int>(), secondsBefore);

    // Removed: no estimate and no road.
    answer = send(message("SetDestination", { { "vehicleViewId", 8 }, { "destination", nullptr } }));
    // The estimate hangs on the destination just as the route does, so removing the one clears
    // both.
    EXPECT_FALSE(answer["client"].contains("lastEstimatedTrip"));
    EXPECT_FALSE(answer["trip"].contains("routeToDestination"));
}

// The control interface adds entries to the configuration's "rider" until they are removed.
TEST_F(SandboxRideTest, TheRiderConfigurationTakesEntriesFromTheControlInterface)
{
    auto riderConfig = [this] { return send(message("PingClient"))["appConfig"]["rider"]; };
    EXPECT_FALSE(riderConfig().contains("routeProvider"));
    // Set in the process here and over HTTP below; either way the entry shows in the next ping's
    // configuration.
    EXPECT_TRUE(m_sandbox.setRiderConfig("routeProvider", "apple"));
    EXPECT_EQ(riderConfig()["routeProvider"], "apple");
    // The value in the query is read as JSON, so "true" arrives in the configuration as a boolean
    // and not as a text.
    auto result = m_client->Post("/sandbox/rider-config?key=newConfirmation&value=true", "", "text/plain");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(riderConfig()["newConfirmation"], true);
    // A JSON null removes the entry instead of storing a null.
    result = m_client->Post("/sandbox/rider-config?key=routeProvider&value=null", "", "text/plain");
    ASSERT_TRUE(result);
    EXPECT_FALSE(riderConfig().contains("routeProvider"));
    // The first value is cut short and no JSON; the second request has no key. The check after the
    // loop makes sure that the earlier entry outlived both.
    for (const char* bad : { "/sandbox/rider-config?key=newConfirmation&value=tru", "/sandbox/rider-config?value=1" }) {
        result = m_client->Post(bad, "", "text/plain");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 400) << bad;
    }
    EXPECT_EQ(riderConfig()["newConfirmation"], true);
}

TEST_F(SandboxRideTest, TunnelsTheRestCommands)
{
    // The commands address the rider and the card by id in their URLs, so both are read from a
    // ping first.
    const Json firstClient = send(message("PingClient"))["client"];
    const std::string uuid = firstClient["uuid"];
    const std::string profile = firstClient["paymentProfiles"][0]["uuid"];
    struct Case {
        const char* method;
        std::string url;
        Json parameters;
        std::optional<int> errorStatus;
    };
    // The cases run in this order for one rider and some of them change it. What they leave behind
    // is checked after the loop. A missing status stands for a command that succeeds.
    const Case cases[] = {
        { "GET", "/clients/validate", { { "email", "new@example.com" } }, std::nullopt },
        { "GET", "/clients/validate", { { "email", std::string(kToken) + "@sandbox.example" } }, 406 },
        // A refused code is an answer, its text in "data" (SandboxPromotionsTest reads them).
        { "POST", "/clients_promotions", { { "code", "SPRING10" } }, std::nullopt },
        { "POST", "/clients_promotions", Json::object(), std::nullopt },
        { "GET", "/validate/promotion", { { "promotion_code", "SPRING10" } }, std::nullopt },
        { "PUT", "/clients/" + uuid, { { "first_name", "Annie" } }, std::nullopt },
        { "PUT", "/clients/someone-else", { { "first_name", "Eve" } }, 404 },
        // A card in plain text is no card: its fields must come encrypted.
        { "POST", "/payment_profiles", { { "card_number", "4111111111111111" } }, 406 },
        { "PUT", "/payment_profiles/" + profile, { { "billing_zip", "10001" } }, std::nullopt },
        { "DELETE", "/payment_profiles/" + profile, Json::object(), 406 },
        { "DELETE", "/payment_profiles/pp-added-1", Json::object(), 404 },
        // A bill the rider does not owe cannot be paid (SandboxArrearsTest pays owed ones).
        { "PUT", "/client_bills/77", { { "payment_profile_id", profile } }, 404 },
        // The rider's number is confirmed: no code to send, none to take
        // (SandboxMobileConfirmationTest confirms an unconfirmed one).
        { "PUT", "/clients/" + uuid + "/request_mobile_confirmation", Json::object(), 418 },
        { "PUT", "/clients/" + uuid + "/confirm_mobile", { { "mobile_token", "" } }, 400 },
        { "PUT", "/clients/" + uuid + "/confirm_mobile", { { "mobile_token", "1234" } }, 400 },
        { "POST", "/account_invitations", { { "invite_contacts", Json::array() } }, std::nullopt },
        { "GET", "/upgrades/lookup_upgrade", { { "appName", "rider" } }, std::nullopt },
        // An identity is linked only with a token or code its provider gave (SandboxProfileTest).
        { "POST", "/third_party_identities", { { "identity_type", "spovan" } }, 400 },
        { "DELETE", "/third_party_identities/spovan", Json::object(), 404 },
        { "POST", "/user_pictures", { { "picture_file", "iVBORw0KGgo=" } }, std::nullopt },
        { "GET", "/no/such/command", Json::object(), 404 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.url);
        Json answer = send(message(
            "ApiCommand", { { "apiMethod", c.method }, { "apiUrl", c.url }, { "apiParameters", c.parameters } }));
        // The tunnel itself succeeds even when the command fails. The command's own status is
        // found only in the inner "error".
        EXPECT_EQ(answer["messageType"], "OK");
        // A failed command has its "data" object too, so a reader need not test for it first.
        ASSERT_TRUE(answer["apiResponse"]["data"].is_object());
        if (c.errorStatus) {
            EXPECT_EQ(answer["apiResponse"]["error"]["statusCode"], *c.errorStatus);
        } else {
            EXPECT_FALSE(answer["apiResponse"].contains("error"));
        }
        EXPECT_EQ(answer["client"]["token"], kToken);
    }
    Json client = send(message("PingClient"))["client"];
    // The name comes from the rider's own save; the one meant for another rider, "Eve", was
    // refused and must not show up here.
    EXPECT_EQ(client["firstName"], "Annie");
    // Still the one card: the plain-text card was not added, and deleting the rider's only card
    // was refused.
    EXPECT_EQ(client["paymentProfiles"].size(), 1u);
    // The picture uploaded above is fetched back from the sandbox itself, so the base is cut from
    // its URL to leave a path.
    auto picture = m_client->Get(client["pictureUrl"].get<std::string>().substr(m_sandbox.baseUrl().size()));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
}

TEST_F(SandboxRideTest, AutoModeMovesARideOnEveryFewPingsAndLeavesTheRatingToTheRider)
{
    // With 2, every second ping moves the ride on. Ping 2 brings Accepted and ping 4 Arrived,
    // which both show as "WaitingForPickup"; ping 6 brings OnTrip and ping 8 Rating, shown as
    // "Looking".
    m_sandbox.setAutoAdvance(2);
    send(message("Pickup", { { "vehicleViewId", 8 } }));
    std::vector<std::string> statuses;
    for (int ping = 0; ping < 10; ++ping)
        statuses.push_back(send(message("PingClient"))["client"]["status"]);
    EXPECT_EQ(statuses,
        (std::vector<std::string> { "Dispatching", "WaitingForPickup", "WaitingForPickup", "WaitingForPickup",
            "WaitingForPickup", "OnTrip", "OnTrip", "Looking", "Looking", "Looking" }));
    // Two more pings followed the move to Rating. Had the automatic mode gone on by itself, the
    // ride would have left this state by now.
    EXPECT_EQ(m_sandbox.rideState(kToken), RideState::Rating);
}

// The rider's own messages restart the count, so that a ride does not move on while its rider is
// busy with it.
TEST_F(SandboxRideTest, AutoModeWaitsWhileTheRiderActs)
{
    // The first ping counts one, and SetDestination sets the count back to zero. The next ping
    // counts one again and only the last reaches two. Without the restart, the second ping would
    // already have moved the ride on.
    m_sandbox.setAutoAdvance(2);
    send(message("Pickup", { { "vehicleViewId", 8 } }));
    EXPECT_EQ(send(message("PingClient"))["client"]["status"], "Dispatching");
    send(message("SetDestination", { { "destination", nullptr } }));
    EXPECT_EQ(send(message("PingClient"))["client"]["status"], "Dispatching");
    EXPECT_EQ(send(message("PingClient"))["client"]["status"], "WaitingForPickup");
}

TEST_F(SandboxRideTest, ServesTheConfigurationAndPictures)
{
    struct Case {
        std::string path;
        int status;
        const char* contentType;
    };
    // A path that is not served has no content type to compare, so its entry is null and only the
    // status is checked.
    const Case cases[] = {
        { "/rt/config/app-config?app=client&device=iphone&device_os=12&latitude=1.000000&longitude=2.000000", 200,
            "application/json" },
        { "/images/vehicles/tavox-map@2x.png", 200, "image/png" },
        { "/strings/en.json", 200, "application/json" },
        { "/strings/xx.json", 404, nullptr },
        { "/nothing-here", 404, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto result = m_client->Get(c.path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        if (c.contentType) {
            EXPECT_EQ(result->get_header_value("Content-Type"), c.contentType);
        }
    }
    // The configuration is answered without any query as well, so the device and position in the
    // first case are optional.
    EXPECT_EQ(Json::parse(m_client->Get("/rt/config/app-config")->body)["payTMSignupEnabled"], false);
    // Compares the start of the body with the PNG signature, so the content type is not the only
    // evidence that a picture was sent.
    EXPECT_TRUE(m_client->Get("/images/vehicles/tavox-map@2x.png")->body.starts_with("\x89PNG"));
}

} // namespace

} // namespace tavo::sandbox::test
