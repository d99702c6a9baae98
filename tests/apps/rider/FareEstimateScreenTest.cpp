// The fare estimate in the application the program runs, against the in-process sandbox: opened
// from the confirm step, a destination searched and chosen, the sandbox's estimate read off the
// screen, as a rider would.

#include "HeadlessApplicationFixture.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/Request/RQTripRequestInfo.h"
#include "rider/Models/RQLocation.h"
#include "rider/Request/RQFareQuoteFlowViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

namespace tavo::test {
namespace {

// At each phone size, with the picture of the quote.
class FareEstimateScreenTest : public HeadlessApplicationFixture, public testing::WithParamInterface<platform::Size> { };

std::filesystem::path fareEstimateSnapshots() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Request/snapshots"; }

// The confirm step's fare estimate opens on the destination search; the place chosen becomes the
// request's destination, and the quote for it slides in with the sandbox's estimate. Back at the
// confirm step after the close.
TEST_P(FareEstimateScreenTest, ASearchedDestinationIsQuotedWithTheSandboxsEstimate)
{
    platform::Screen::main().setSize(GetParam());
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s\n"
                  "tap \"set pickup location button\"\nadvance 1s\nwait \"confirm.request\" 5s\n"
                  "tap \"fare estimate button\"\nadvance 1s"),
        std::nullopt)
        << testing::PrintToString(lines());
    auto panel = rider::RQRootContainerViewControllerRider::sharedInstance()->panelNavigationViewController();
    ASSERT_TRUE(panel);
    auto screen = std::dynamic_pointer_cast<rider::RQRequestViewController>(panel->requestViewController());
    ASSERT_TRUE(screen);
    std::shared_ptr<rider::RQFareQuoteFlowViewController> flow;
    std::shared_ptr<platform::ViewController> shown = rider::RQRootContainerViewControllerRider::sharedInstance();
    for (; shown && !flow; shown = shown->presentedViewController())
        flow = std::dynamic_pointer_cast<rider::RQFareQuoteFlowViewController>(shown);
    ASSERT_TRUE(flow) << "the fare estimate is the real flow, not a stand-in";
    EXPECT_FALSE(flow->isFareEstimateShowing());

    ASSERT_EQ(run("type \"Ferry\"\nwait \"Ferry Building\" 10s\ntap \"Ferry Building\"\nadvance 1s\n"
                  "wait \"fare estimate label\" 5s"),
        std::nullopt)
        << testing::PrintToString(lines());
    EXPECT_TRUE(flow->isFareEstimateShowing());
    auto fare = std::dynamic_pointer_cast<platform::Label>(platform::Accessibility::findOnScreen("fare estimate label"));
    ASSERT_TRUE(fare);
    ASSERT_EQ(waitFor("the estimate", [&] { return !fare->text().empty(); }), std::nullopt);
    EXPECT_TRUE(fare->text().starts_with("$")) << fare->text();
    EXPECT_NE(fare->text().find('-'), std::string::npos) << fare->text();
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), fareEstimateSnapshots(), sizedSnapshotName("fare_estimate_flow", GetParam()));

    // The place is the request's destination, even though the rider only asked for a quote.
    ASSERT_TRUE(screen->tripRequestInfo()->destinationLocation());
    EXPECT_NEAR(screen->tripRequestInfo()->destinationLocation()->locationCoordinate2D().latitude, 37.7955, 1e-6);
    ASSERT_EQ(run("tap \"fare quote close button\"\nadvance 1s\nwait \"confirm.request\" 5s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("fare estimate label"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FareEstimateScreenTest, testing::ValuesIn(kPictureSizes), pictureSizeTestName);

} // namespace
} // namespace tavo::test
