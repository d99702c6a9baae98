// The confirm step in the application the program runs, against the in-process sandbox: shown
// over the request screen as the request screen shows it, and used through the headless host's
// taps, as a rider would.

#include "HeadlessApplicationFixture.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQButton.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

#include <cstdio>

namespace tavo::test {
namespace {

using ConfirmScreenTest = HeadlessApplicationFixture;
// The steps that take the confirm step's pictures, at each phone size.
class ConfirmScreenAtSizeTest : public HeadlessApplicationFixture, public testing::WithParamInterface<platform::Size> { };

std::filesystem::path snapshots() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Request/snapshots"; }

// A tap on the callout brings the confirm step up as the rider sees it: the product's request
// button, the pickup wait and the payment choice; the payment picker opens and closes back to the
// step, whose button then sends the ride request.
TEST_F(ConfirmScreenTest, TheConfirmStepShowsThePaymentChoiceOpensThePickerAndRequests)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    auto panel = rider::RQRootContainerViewControllerRider::sharedInstance()->panelNavigationViewController();
    ASSERT_TRUE(panel);
    auto screen = std::dynamic_pointer_cast<rider::RQRequestViewController>(panel->requestViewController());
    ASSERT_TRUE(screen);

    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s\nwait \"confirm.request\" 5s"), std::nullopt);
    ASSERT_TRUE(screen->isConfirmingRequest());
    auto request = std::dynamic_pointer_cast<rider::RQButton>(platform::Accessibility::findOnScreen("confirm.request"));
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->currentTitle().starts_with("REQUEST ")) << request->currentTitle();
    auto eta = std::dynamic_pointer_cast<platform::Label>(platform::Accessibility::findOnScreen("confirm.eta"));
    ASSERT_TRUE(eta);
    EXPECT_TRUE(eta->text().starts_with("PICKUP TIME IS APPROXIMATELY")) << eta->text();
    EXPECT_TRUE(platform::Accessibility::findOnScreen("confirm.paymentSelector"));

    // The payment picker slides up with the rider's profiles, and closes.
    ASSERT_EQ(run("tap \"confirm.paymentSelector\"\nwait \"picker.cardList\" 5s\nadvance 1s\n"
                  "tap \"picker.close\"\nadvance 1s\nwait \"confirm.request\" 5s"),
        std::nullopt)
        << testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("picker.cardList"));
    EXPECT_TRUE(screen->isConfirmingRequest());

    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s"), std::nullopt);
    EXPECT_TRUE(screen->dispatchOverlayView());
}

// A product that needs a destination points the rider at the destination field on the way into
// the confirm step, until the rider has dismissed it once.
TEST_P(ConfirmScreenAtSizeTest, AProductThatNeedsADestinationPointsAtTheFieldUntilDismissedOnce)
{
    const auto size = GetParam();
    platform::Screen::main().setSize(size);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s\n"
                  "tap \"vehicle button for car type with id 11\"\nadvance 2s"),
        std::nullopt);
    ASSERT_EQ(run("tap \"set pickup location button\"\nwait \"confirm.request\" 5s\nwait \"WHERE ARE YOU GOING?\" 5s\n"
                  "advance 2s"),
        std::nullopt)
        << "the shared ride's tutorial";
    expectLooksLike(*platform::Renderer::renderScreen(), snapshots(), sizedSnapshotName("confirm_destination_tutorial", size));

    // A tap beside the field dismisses it; the step stays.
    char beside[64];
    std::snprintf(beside, sizeof beside, "tap-at %.1f %.1f\nadvance 2s", size.width / 2, size.height - 67);
    ASSERT_EQ(run(beside), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("WHERE ARE YOU GOING?"));
    EXPECT_TRUE(platform::Accessibility::findOnScreen("confirm.request"));

    // Back out and in again: seen once, it is not offered again.
    ASSERT_EQ(run("tap \"title bar cancel button\"\nadvance 2s\nwait \"set pickup location button\" 5s\n"
                  "tap \"set pickup location button\"\nwait \"confirm.request\" 5s\nadvance 2s"),
        std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("WHERE ARE YOU GOING?"));
}

// Dispatching without a destination, the overlay points at the destination field; dismissed
// once, it stays away from the next request.
TEST_P(ConfirmScreenAtSizeTest, DispatchingWithoutADestinationPointsAtTheFieldUntilDismissedOnce)
{
    platform::Screen::main().setSize(GetParam());
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    headless->perform("request");
    ASSERT_EQ(run("wait-status Dispatching 30s\nwait \"ADD A DESTINATION\" 5s\nadvance 2s"), std::nullopt);
    expectLooksLike(*platform::Renderer::renderScreen(), snapshots(), sizedSnapshotName("dispatching_destination_tutorial", GetParam()));

    ASSERT_EQ(run("tap \"ADD A DESTINATION\"\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("ADD A DESTINATION"));

    headless->perform("cancel");
    ASSERT_EQ(run("wait-status Looking 30s\nadvance 3s"), std::nullopt);
    headless->perform("request");
    ASSERT_EQ(run("wait-status Dispatching 30s\nadvance 2s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("ADD A DESTINATION"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ConfirmScreenAtSizeTest, testing::ValuesIn(kPictureSizes), pictureSizeTestName);

// A product with a message to read before confirming shows it on the rider's tap instead of the
// confirm step; read and closed, it stays away for its time, and the next tap confirms. Another
// product confirms at once.
TEST_F(ConfirmScreenTest, AProductsMessageComesBeforeItsConfirmStepOnceForItsTime)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    ASSERT_TRUE(sandbox.publishInAppMessage({ { "id", "black-rules" },
        { "modules",
            platform::Json::array({ platform::Json { { "content", platform::Json::array({ "<h1>Before your BLACK ride</h1>" }) },
                { "displayProps", { { "showNativeOpenCloseButton", true } } } } }) },
        { "displayProps",
            { { "showInDrawer", false }, { "showAfterRequestingVehicleViewId", 3 },
                { "showAsPersistentAfterRequestingWithTimeout", 3600 } } } }));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    auto screen = requestScreen();
    ASSERT_TRUE(screen);

    // Another product: straight to its confirm step, and back.
    ASSERT_EQ(run("tap \"set pickup location button\"\nwait \"confirm.request\" 5s\nadvance 1s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("RQMessageView"));
    ASSERT_EQ(run("tap \"title bar cancel button\"\nadvance 2s"), std::nullopt);

    ASSERT_EQ(run("wait-tap \"vehicle button for car type with id 3\" 5s\ntap \"vehicle button for car type with id 3\"\n"
                  "advance 2s\nwait-tap \"set pickup location button\" 10s\ntap \"set pickup location button\"\n"
                  "wait \"RQMessageView\" 5s\nadvance 1s"),
        std::nullopt)
        << testing::PrintToString(lines());
    ASSERT_TRUE(screen->messageView());
    EXPECT_EQ(screen->messageView()->message()->identifier(), "black-rules");
    EXPECT_FALSE(screen->isConfirmingRequest());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("confirm.request"));

    ASSERT_EQ(run("tap \"message close button\"\nadvance 1s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("RQMessageView"));
    ASSERT_EQ(run("wait-tap \"set pickup location button\" 10s\ntap \"set pickup location button\"\n"
                  "wait \"confirm.request\" 5s\nadvance 1s"),
        std::nullopt)
        << testing::PrintToString(lines());
    EXPECT_TRUE(screen->isConfirmingRequest());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("RQMessageView"));
}

} // namespace
} // namespace tavo::test
