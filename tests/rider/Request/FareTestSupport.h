#pragma once

// What the fare estimate's tests share: an English rider in a dollar city with a plain product
// (8, "tavoX") and a surging one (9, "tavoXL", 1.9x, its rate held for 90 seconds), a dispatch
// server talking to a local HTTP server whose answers each test scripts, places with and without
// names, and a visible window.

#include "ConfirmTestSupport.h"
#include "ProductPickerTestSupport.h"

#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/RQAddress.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Networking/RQBaseURL.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Networking/RQServiceRider.h"
#include "support/LocalHttpServer.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Window.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

// A place at a coordinate, with an address of one line and a nickname when given.
inline std::shared_ptr<rider::RQLocation> farePlace(double latitude, double longitude,
    std::optional<std::string> shortAddress, std::optional<std::string> nickname = std::nullopt)
{
    auto place = rider::RQLocation::create({ latitude, longitude }, std::string("google"));
    if (shortAddress) {
        auto address = std::make_shared<rider::RQAddress>();
        address->setShortFormattedString(shortAddress);
        place->setAddress(address);
    }
    place->setNickname(std::move(nickname));
    return place;
}

// The answer of the service to "SetDestination": the estimate as "lastEstimatedTrip".
inline std::string fareAnswerWithTrip(const platform::Json& lastEstimatedTrip)
{
    return platform::Json { { "messageType", "OK" }, { "client", { { "lastEstimatedTrip", lastEstimatedTrip } } } }.dump();
}

inline std::string fareAnswer(const std::string& estimate, double minFare = 12, double maxFare = 15)
{
    return fareAnswerWithTrip(platform::Json { { "fareEstimateString", estimate },
        { "fareEstimateRange", { { "minFare", minFare }, { "maxFare", maxFare } } } });
}

// A payment that spends points at `rate` points per dollar; `preference` 1 uses them.
inline std::shared_ptr<rider::RQPaymentInfo> pointsPayment(double rate, std::uint32_t preference = 1)
{
    auto card = paymentProfile((R"({"uuid": "amex-2", "cardType": "American Express", "cardNumber": "1005",
        "rewardInfo": {"eligibleFor": "BE", "enrolled": true, "enabled": true,
                       "balance": {"rewards_amount": 50000, "currency_amount": 500, "currency_code": "USD",
                                   "rewards_to_currency_ratio": )" + std::to_string(rate) + "}}}").c_str());
    auto payment = std::make_shared<rider::RQPaymentInfo>();
    payment->setPaymentProfile(card);
    payment->setRewardsPreference(preference);
    return payment;
}

// Sends the rider's service calls to `http`, which answers what a test scripts and {"ok":true}
// otherwise; the dispatch server it returns is the service's until the test puts none back.
inline std::shared_ptr<rider::RQDispatchServer> dispatchThrough(LocalHttpServer& http)
{
    http.setDefault(LocalHttpServer::Answer::json(200, R"({"ok":true})"));
    rider::RQBaseURL::sharedInstance()->setBaseURL(http.baseUrl());
    auto server = rider::RQDispatchServer::create();
    server->setDelaySuspendForPingSource([] { return false; });
    rider::RQServiceRider::sharedInstance()->setDispatchServer(server);
    return server;
}

class FareTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        settleConfirmRider();
        rider::RQApplicationHooks::shared().anonymousRequestSenderCreate = [] { return rider::RQAnonymousRequestSender {}; };
        http = std::make_unique<LocalHttpServer>();
        server = dispatchThrough(*http);

        rider::RQCity::VehicleViews products;
        products["8"] = product(8, "tavoX");
        products["9"] = product(9, "tavoXL", R"("surge": {"multiplier": 1.9, "fareId": 77, "expirationTime": 90})");
        rider::RQSharedCityRider()->setVehicleViews(products);

        pickup = farePlace(37.7749, -122.4194, "1455 Market St");
        dropoff = farePlace(37.7955, -122.3937, "1 Ferry Building", "Ferry Building");
        window = platform::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        rider::RQServiceRider::sharedInstance()->setDispatchServer(nullptr);
        server.reset();
        clock().advance(5s);
        runPending();
        window.reset();
        http.reset();
        PlatformTest::TearDown();
    }

    // Lets fades and queued work finish on the clock.
    void settle()
    {
        for (int step = 0; step < 10; ++step) {
            clock().advance(100ms);
            runPending();
        }
    }

    void answerNext(const std::string& body, int status = 200) { http->script("POST", "/", LocalHttpServer::Answer::json(status, body)); }

    // The "SetDestination" messages the service received, in order.
    std::vector<platform::Json> estimatesAsked() const
    {
        std::vector<platform::Json> bodies;
        for (const auto& request : http->requests()) {
            auto body = platform::Json::parse(request.body, nullptr, false);
            if (body.is_object() && body.value("messageType", "") == "SetDestination")
                bodies.push_back(body);
        }
        return bodies;
    }

    std::unique_ptr<LocalHttpServer> http;
    std::shared_ptr<rider::RQDispatchServer> server;
    std::shared_ptr<rider::RQLocation> pickup;
    std::shared_ptr<rider::RQLocation> dropoff;
    std::shared_ptr<platform::Window> window;
};

} // namespace tavo::test
