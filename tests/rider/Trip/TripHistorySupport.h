#pragma once

// What the tests of the trip history, the trip details and the receipt popup share: receipts read
// from JSON the way the support service sends them, and a support service on a local HTTP server
// with the signed-in rider it answers for, laid out like the real one.

#include "rider/Models/RQRider.h"
#include "rider/Models/Trip/RQTripReceipt.h"
#include "rider/Networking/RQSupportServer.h"

#include "support/LocalHttpServer.h"

#include "platform/foundation/Json.h"
#include "platform/model/JSONAdapter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tavo::test {

// A receipt read from `json` as the trips page or the receipt answer holds it.
inline std::shared_ptr<rider::RQTripReceipt> receiptFromJson(const platform::Json& json)
{
    auto receipt = platform::JSONAdapter::modelOfClass<rider::RQTripReceipt>(json);
    EXPECT_TRUE(receipt) << json.dump();
    return receipt ? *receipt : nullptr;
}

// A short record of the trips page: trip `id`, driven on `date`.
inline platform::Json shortTripJson(const std::string& id, const std::string& date = "2025-12-31T18:30:00+00:00")
{
    return platform::Json {
        { "id", id },
        { "date", date },
        { "status", "completed" },
        { "driver_name", "Ana" },
        { "driver_picture_url", "" },
        { "route_map_url", "" },
        { "make", "Toyota" },
        { "model", "Prius" },
        { "fare_local_string", "$14.20" },
        { "pickup_address", "1 Market St" },
        { "dropoff_address", "500 Castro St" },
        { "driver_rating", 4 },
        { "is_surge_trip", false },
    };
}

// The receipt of one trip with the whole breakdown: three primary charges (the base fare, a
// distance and a time), an optional surge, a promotion, the subtotal, and a card.
inline platform::Json receiptDetailsJson(bool surge = false)
{
    platform::Json details {
        { "primary_charges",
            platform::Json::array({
                { { "name", "Base fare" }, { "amount", "$2.00" }, { "variable_rate", nullptr } },
                { { "name", "Distance" }, { "amount", "$4.32" }, { "variable_rate", "1.25" }, { "input_type", "mi" },
                    { "input_amount", "3.456" } },
                { { "name", "Time" }, { "amount", "$3.90" }, { "variable_rate", "0.30" }, { "input_type", "min" },
                    { "input_amount", "13" } },
            }) },
        { "charge_modifiers", platform::Json::array({ { { "name", "Promotion" }, { "amount", "-$2.00" } } }) },
        { "subtotal", "$10.22" },
        { "split_deductions", platform::Json::array() },
    };
    if (surge)
        details["surge"] = { { "name", "Surge x1.5" }, { "amount", "$5.11" } };
    return platform::Json {
        { "id", "trip-1" },
        { "details", details },
        { "strings", { { "subtotal", "Subtotal" }, { "total", "Total" } } },
        { "amount_charged", "$8.22" },
        { "payment", { { "card_display_name", "&bull;&bull;&bull;&bull; 4242" }, { "card_icon", "visa" } } },
        { "stats", { { "vehicle_type", "Standard" }, { "duration", "0:13:02" } } },
        { "map_url", "" },
        { "is_surge_trip", surge },
    };
}

// The support service of a signed-in rider, answering from `http`'s scripted answers.
inline std::shared_ptr<rider::RQSupportServerRider> makeSupportServer(const LocalHttpServer& http)
{
    rider::RQSupportServer::setSupportBaseURL(http.baseUrl() + "/support");
    auto person = rider::RQRider::create();
    person->setUuid("rider-uuid");
    person->setToken("rider-token");
    person->setLegacyIdentifier("42");
    return std::make_shared<rider::RQSupportServerRider>(person, std::nullopt);
}

inline constexpr const char* kTripsPath = "/support/users/rider-uuid/trips";

// The query parameter `name` of `query` ("limit=10&offset=0"); empty when it is absent.
inline std::string queryValue(const std::string& query, const std::string& name)
{
    std::size_t start = 0;
    while (start <= query.size()) {
        const auto end = std::min(query.find('&', start), query.size());
        const auto pair = query.substr(start, end - start);
        if (pair.rfind(name + "=", 0) == 0)
            return pair.substr(name.size() + 1);
        start = end + 1;
    }
    return {};
}

} // namespace tavo::test

#include "rider/App/RQTripHistoryScreens.h"
#include "rider/UI/RQNavigationController.h"

#include "support/PlatformTest.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace tavo::test {

// The trips page answer holding `count` short records, numbered from `first`, each on `date`.
inline std::string tripsPageJson(int first, int count, const std::string& date = "2025-12-31T18:30:00+00:00")
{
    auto trips = platform::Json::array();
    for (int i = first; i < first + count; ++i)
        trips.push_back(shortTripJson("trip-" + std::to_string(i), date));
    return platform::Json { { "trips", trips } }.dump();
}

// A phone-sized window whose navigation starts at a screen of the test's choosing, on a support
// service that the test scripts, with the application's history screens installed.
class TripScreensTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        server = makeSupportServer(http);
        rider::RQInstallTripHistoryScreens();
        window = platform::Window::create(platform::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        navigation.reset();
        window.reset();
        PlatformTest::TearDown();
    }

    void show(std::shared_ptr<platform::ViewController> screen)
    {
        navigation = rider::RQNavigationController::create(std::move(screen), rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
    // Lets the answers in flight arrive and the animations they start finish.
    void settle(const std::function<bool()>& until)
    {
        ASSERT_TRUE(runUntil(until));
        clock().advance(1s);
        runPending();
        window->layoutIfNeeded();
    }
    std::size_t requestsFor(const std::string& path) const { return http.requestCount(path); }

    LocalHttpServer http;
    std::shared_ptr<rider::RQSupportServerRider> server;
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<rider::RQNavigationController> navigation;
};

} // namespace tavo::test
