/*
 * Composes the rider application the way the program does and then uses the composed parts,
 * checking that each request or setting arrives where the options sent it. A test either starts a
 * sandbox or scripted server first and passes its address to the composition, or gives a loopback
 * address when no server's answer matters to it. The rider, the seams and the base URLs are shared
 * by the whole process, so a test composes before it uses them. Answers come through callbacks
 * that set a local, and runUntil turns the loop until that local is filled.
 */
#include "Composition.h"

#include "support/LocalHttpServer.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Seam.h"
#include "platform/location/Location.h"
#include "rider/App/RQCloudKitUtility.h"
#include "rider/App/RQGeocoderSeam.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Location/RQGoogleGeocodeService.h"
#include "rider/Map/RQRealTimeAnnotation.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessages.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocation.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQReverseGeocode.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/Networking/RQRealTimeAnnotationSeam.h"
#include "rider/Messages/RQHttpServiceClient.h"
#include "rider/Networking/RQSupportServer.h"

#include "sandbox/Sandbox.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace {

using tavo::test::LocalHttpServer;

// The program's own composition, with the options main.cpp gives it against its own sandbox.
class CompositionTest : public tavo::test::PlatformTest {
protected:
    void compose(const std::string& baseURL)
    {
        tavo::app::composeRiderApplication({
            .dispatchBaseURL = baseURL,
            .fallbackTilesURLTemplate = baseURL + "/tiles/{z}/{x}/{y}.png",
            .fallbackTilesAttribution = "Sandbox streets",
            .fallbackRoutingURL = baseURL,
            .geocodingURL = baseURL,
            .supportBaseURL = baseURL + "/support",
        });
    }
};

// Checks both directions, so the list of waiting seams has to equal the set of unset ones: a seam
// left empty but not listed fails the first loop, a listed seam that is now filled fails the
// second.
TEST_F(CompositionTest, FillsEverySeamButThoseWaitingForALaterClass)
{
    compose("http://127.0.0.1:9");
    std::set<std::string> waiting;
    for (const auto& entry : tavo::app::seamsWaitingForLaterClasses())
        waiting.insert(entry.seam);
    for (const auto& name : platform::SeamRegistry::unsetSeams())
        EXPECT_TRUE(waiting.contains(name)) << name << " is empty in the composed application";

    // The list names real seams that are still empty; a filled one leaves the list.
    const auto all = platform::SeamRegistry::allSeams();
    const auto unset = platform::SeamRegistry::unsetSeams();
    // The binary searches below need the registry's names in ascending order; an unsorted list
    // could make a present name look missing.
    for (const auto& entry : tavo::app::seamsWaitingForLaterClasses()) {
        SCOPED_TRACE(entry.seam);
        EXPECT_TRUE(std::binary_search(all.begin(), all.end(), std::string(entry.seam))) << "no such seam";
        EXPECT_TRUE(std::binary_search(unset.begin(), unset.end(), std::string(entry.seam)))
            << "filled: take it off the list";
        EXPECT_NE(std::string(entry.fillingClass), "");
    }
}

// Sets the delay through the networking side and reads it through the map's class, which proves
// the composition joined the two. 5000 passes unchanged.
TEST_F(CompositionTest, PassesTheServicesVehicleDelayToTheMap)
{
    compose("http://127.0.0.1:9");
    rider::RQRealTimeAnnotationSeam::shared().setFixedRealTimeDelayInMs(5000);
    EXPECT_EQ(rider::RQRealTimeAnnotation::fixedRealTimeDelayInMs(), 5000);
    // Zero is not taken as a delay of zero: the map goes to 16000, and the earlier 5000 must not
    // linger.
    rider::RQRealTimeAnnotationSeam::shared().setFixedRealTimeDelayInMs(0);
    EXPECT_EQ(rider::RQRealTimeAnnotation::fixedRealTimeDelayInMs(), 16000);
}

TEST_F(CompositionTest, ADroppedPinGetsItsAddressFromTheService)
{
    tavo::sandbox::Sandbox sandbox;
    sandbox.start();
    // The same token is given to the shared rider below, so that its ping belongs to a rider the
    // sandbox knows.
    ASSERT_TRUE(sandbox.seedRider("composed-rider"));
    compose(sandbox.baseUrl());
    rider::RQSharedRider()->setToken("composed-rider");
    // The root container's ping controller carries the geocoder's ping; its answer is a ping.
    for (const auto& waiting : tavo::app::seamsWaitingForLaterClasses())
        expectUnsetSeam(waiting.seam);
    auto pingController = rider::RQPingControllerRider::create();
    pingController->dispatchServer()->setDelaySuspendForPingSource([] { return false; });

    auto pin = std::make_shared<rider::RQLocation>();
    bool answered = false;
    // Beside the sandbox's "Home".
    rider::RQGeocoderSeam::shared().reverseGeocode(
        { 37.7793, -122.4193 }, [&](const std::shared_ptr<rider::RQReverseGeocode>& geocode) {
            // Set before the assertion, because a failed ASSERT inside a lambda leaves the lambda
            // alone. A null geocode thus still ends the wait, and the test goes on to the checks
            // of the pin.
            answered = true;
            ASSERT_TRUE(geocode);
            pin->updateWithReverseGeocode(*geocode);
        });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    EXPECT_EQ(pin->nickname(), std::optional<std::string>("Home"));
    ASSERT_TRUE(pin->address());
    // Written out by the service, as a pin's address is shown.
    EXPECT_EQ(pin->address()->shortFormatted(), std::optional<std::string>("1 Carlton Pl"));
    EXPECT_EQ(pin->address()->longGeocodFormatted(), std::optional<std::string>("1 Carlton Pl, San Francisco, CA"));
}

TEST_F(CompositionTest, AsksTheSandboxForWebGeocoding)
{
    tavo::sandbox::Sandbox sandbox;
    sandbox.start();
    compose(sandbox.baseUrl());

    auto service = rider::RQGoogleGeocodeService::create();
    bool completed = false;
    // Both callbacks set the same flag, so either outcome ends the wait; the locations checked
    // afterwards tell whether places were found.
    service->requestAddressWithIncompleteAddress(
        "Market St", {}, { 37.7749, -122.4194 }, [&] { completed = true; }, [&] { completed = true; });
    ASSERT_TRUE(runUntil([&] { return completed; }));
    ASSERT_TRUE(service->locations());
    EXPECT_FALSE(service->locations()->empty());
}

TEST_F(CompositionTest, AsksTheSandboxForSupportUnlessNoneIsGiven)
{
    tavo::sandbox::Sandbox sandbox;
    sandbox.start();
    compose(sandbox.baseUrl());

    auto support = std::make_shared<rider::RQSupportServerRider>(
        std::make_shared<rider::RQPersonWithCredentials>(), std::nullopt);
    // Serves as both flag and result: an empty answer sets it to 0, which ends the wait and then
    // fails the count check instead of running to the timeout.
    std::optional<std::size_t> trees;
    support->requestProblemTreesWithCompletionHandler([&](auto categories, auto error) {
        EXPECT_FALSE(error);
        trees = categories.size();
    });
    ASSERT_TRUE(runUntil([&] { return trees.has_value(); }));
    EXPECT_GT(*trees, 0u);

    // Composing again without options must replace the sandbox's support address with the default,
    // not leave the earlier one standing.
    tavo::app::composeRiderApplication({});
    EXPECT_EQ(rider::RQSupportServer::supportBaseURL(), rider::kRQSupportServerDefaultBaseURL);
}

TEST_F(CompositionTest, SignsPetitionsAtTheCampaignSiteGivenElseTheServices)
{
    // The trailing slash is dropped when the address is stored, so the value read back ends in the
    // port.
    tavo::app::composeRiderApplication({ .dispatchBaseURL = std::nullopt, .campaignBaseURL = "http://127.0.0.1:9/" });
    EXPECT_EQ(rider::RQHttpServiceClient::campaignBaseURL(), "http://127.0.0.1:9");
    tavo::app::composeRiderApplication({});
    EXPECT_EQ(rider::RQHttpServiceClient::campaignBaseURL(), rider::kRQHttpServiceClientDefaultCampaignBaseURL);
}

TEST_F(CompositionTest, KnowsAGuestByTheCloudAccount)
{
    // Put in place before composing, so that the account lookup meets these immediate answers and
    // not the real cloud container.
    rider::RQCloudKitUtility::setDefaultContainer({
        .accountStatus = [](auto answer) { answer(rider::kRQCloudKitAccountStatusAvailable); },
        .fetchUserRecordName = [](auto answer) { answer("_record"); },
    });
    compose("http://127.0.0.1:9");
    runUntil([] { return rider::RQCloudKitUtility::sharedInstance()->cloudKitID().has_value(); });
    // The cloud ID has to be known by now, since the guest's uuid is "ApplePay-" followed by the
    // record name: "_record" gives "ApplePay-_record".
    rider::RQSharedRider()->rideNow();
    EXPECT_EQ(rider::RQSharedRider()->uuid(), std::optional<std::string>("ApplePay-_record"));
}

TEST_F(CompositionTest, AsksTheServiceForAWalletsBalance)
{
    LocalHttpServer server;
    // The path contains the wallet's uuid, so it must match the "wallet-1" the profile takes from
    // its ping response below.
    server.script("GET", "/rt/payment/payment_profiles/wallet-1/balance",
        LocalHttpServer::Answer::json(200, R"({"amount":12.5,"displayAmount":"₹12.50","currencyCode":"INR"})"));
    compose(server.baseUrl());
    rider::RQSharedRider()->setToken("rider-token");
    auto wallet = std::make_shared<rider::RQPaytmPaymentProfile>();
    const platform::Json profile { { "uuid", "wallet-1" } };
    wallet->updateWithPingResponse(&profile);

    std::optional<platform::Json> amount, displayAmount, currencyCode;
    bool answered = false;
    wallet->checkBalanceWithBlock([&](auto a, auto d, auto c) {
        answered = true;
        amount = a;
        displayAmount = d;
        currencyCode = c;
    });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    EXPECT_EQ(amount, platform::Json(12.5));
    EXPECT_EQ(displayAmount, platform::Json("₹12.50"));
    EXPECT_EQ(currencyCode, platform::Json("INR"));
    // Stops the test unless exactly one request came, which also guarantees that front() below has
    // an element to return.
    ASSERT_EQ(server.requestCount("/rt/payment/payment_profiles/wallet-1/balance"), 1u);
    EXPECT_EQ(server.requests().front().header("x-tavo-token"), std::optional<std::string>("rider-token"));
}

TEST_F(CompositionTest, ReadsTheEmployeesTestMessagesInPlaceOfThePings)
{
    compose("http://127.0.0.1:9");
    rider::RQSharedRider()->setAdmin(true);
    const auto path = dataDir() / "messages.json";
    const platform::Json ping { { "city", { { "messages", platform::Json::array({ { { "id", "from-ping" }, { "modules", platform::Json::array() } } }) } } } };
    struct Case {
        const char* text; // The test file's text; none: no test URL.
        std::vector<std::string> ids;
    };
    // The order matters: the test URL stays set in the shared developer object, so the case
    // without one comes first. The last case shows that an unreadable file gives no messages at
    // all, not a return to those of the ping.
    const Case cases[] = {
        { nullptr, { "from-ping" } },
        { R"([{"id":"from-file","modules":[]}])", { "from-file" } },
        { "no JSON", {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "no test URL");
        if (c.text) {
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the update below reads it; opening it again replaces the previous case's
            // text.
            std::ofstream(path) << c.text;
            rider::RQDeveloperRider::sharedInstance()->setMessagingTestJSONURL("file://" + path.string());
        }
        // The same ping goes in for each case, so a difference in the ids comes from the test
        // file.
        rider::RQMessages::sharedInstance()->updateWithFullPingResponse(&ping);
        std::vector<std::string> ids;
        // An unset list counts as empty here. value_or returns its own copy, which the loop keeps
        // alive while it runs.
        for (const auto& message : rider::RQMessages::sharedInstance()->allMessages().value_or(rider::RQMessages::Messages {}))
            ids.push_back(message->identifier().value_or(""));
        EXPECT_EQ(ids, c.ids);
    }
}

} // namespace
