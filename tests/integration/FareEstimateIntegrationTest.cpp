// The fare estimate of the composed client against the sandbox: a destination set in the
// estimate view goes out as "SetDestination" with a fare estimate asked for, and the sandbox's
// estimate of the product over that trip shows as it wrote it.

#include "RiderIntegrationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayer.h"
#include "platform/ui/Window.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQLocation.h"
#include "rider/Request/RQFareEstimateView.h"
#include "sandbox/FareService.h"
#include "sandbox/PingContent.h"

namespace tavo::test {
namespace {

class FareEstimateIntegrationTest : public RiderIntegrationFixture {
protected:
    void SetUp() override
    {
        RiderIntegrationFixture::SetUp();
        startPinging();
        ASSERT_TRUE(rider::RQSharedCityRider()->vehicleViews());
        window = platform::Window::create();
        window->makeKeyAndVisible();
        view = rider::RQFareEstimateView::create({ 0, 0, 320, 504 }, true, nullptr);
        window->addSubview(view);
    }
    void TearDown() override
    {
        view.reset();
        window.reset();
        RiderIntegrationFixture::TearDown();
    }
    // The sandbox's own estimate of `product` between the two places.
    static platform::Json sandboxEstimate(const sandbox::Product& product)
    {
        return sandbox::fareEstimateFor(product, { kHere.latitude, kHere.longitude }, { kFerry.latitude, kFerry.longitude });
    }
    void estimate(std::int64_t product, std::optional<std::int64_t> fareId = std::nullopt)
    {
        view->setVehicleView(product, fareId, rider::RQLocation::create(kHere, std::string("manual")),
            rider::RQLocation::create(kFerry, std::string("google")));
        ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
        clock().advance(1s);
        runPending();
    }

    static constexpr platform::Coordinate2D kFerry { 37.7955, -122.3937 };
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<rider::RQFareEstimateView> view;
};

TEST_F(FareEstimateIntegrationTest, TheSandboxsEstimateOfTheTripShows)
{
    estimate(8);
    const auto expected = sandboxEstimate(sandbox::defaultProducts().at(8));
    EXPECT_EQ(view->fareLabel()->text(), expected["fareEstimateString"].get<std::string>());
    EXPECT_NE(view->fareLabel()->text().find('-'), std::string::npos) << "a range over 2.8 km: " << view->fareLabel()->text();

    const auto sent = received("SetDestination");
    ASSERT_EQ(sent.size(), 1u);
    const auto message = platform::Json::parse(sent[0].body);
    EXPECT_EQ(message["performFareEstimate"], true);
    EXPECT_EQ(message["vehicleViewId"], 8);
    EXPECT_NEAR(message["destination"]["latitude"].get<double>(), kFerry.latitude, 1e-9);
}

// A surging product's estimate is the higher fare, asked for with the surge's fare id; a product
// the service does not know gets no estimate, and the error shows.
TEST_F(FareEstimateIntegrationTest, ASurgingProductsEstimateIsTheHigherFare)
{
    ASSERT_TRUE(sandbox.setSurge(9, 1.9, 77));
    nextPingProcessed();
    estimate(9, 77);
    auto surging = sandbox::defaultProducts().at(9);
    const auto plain = sandboxEstimate(surging);
    surging.surgeMultiplier = 1.9;
    surging.surgeFareId = 77;
    EXPECT_EQ(view->fareLabel()->text(), sandboxEstimate(surging)["fareEstimateString"].get<std::string>());
    EXPECT_GT(sandboxEstimate(surging)["fareEstimateRange"]["minFare"].get<double>(), plain["fareEstimateRange"]["minFare"].get<double>());
    EXPECT_EQ(platform::Json::parse(received("SetDestination").back().body)["fareId"], 77);

    estimate(404);
    EXPECT_EQ(view->fareLabel()->text(), "");
    ASSERT_TRUE(view->fareErrorTextLayer());
    EXPECT_EQ(view->fareErrorTextLayer()->opacity(), 1);
}

// An estimate held at the service while a newer one is asked for never shows over the newer.
TEST_F(FareEstimateIntegrationTest, AHeldOlderEstimateNeverReplacesTheNewerOne)
{
    sandbox.failNext("SetDestination", faultOf(sandbox::FaultKind::Hold));
    view->setVehicleView(3, std::nullopt, rider::RQLocation::create(kHere, std::string("manual")),
        rider::RQLocation::create(kFerry, std::string("google")));
    ASSERT_TRUE(sandbox.waitForWaiting("SetDestination", 1));
    estimate(8);
    const std::string newer = view->fareLabel()->text();
    EXPECT_EQ(newer, sandboxEstimate(sandbox::defaultProducts().at(8))["fareEstimateString"].get<std::string>());
    sandbox.release("SetDestination");
    runUntil([] { return false; }, 300ms);
    clock().advance(1s);
    runPending();
    EXPECT_EQ(view->fareLabel()->text(), newer);
    EXPECT_FALSE(view->fareErrorTextLayer());
}

} // namespace
} // namespace tavo::test
