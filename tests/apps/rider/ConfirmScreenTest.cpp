// The confirm step in the application the program runs, against the in-process sandbox: shown
// over the request screen as the request screen shows it, and used through the headless host's
// taps, as a rider would.

#include "HeadlessApplicationFixture.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQButton.h"

namespace tavo::test {
namespace {

using ConfirmScreenTest = HeadlessApplicationFixture;

// A tap on the callout brings the confirm step up as the rider sees it: the product's request
// button, the pickup wait and the payment choice; the payment picker (a later screen) opens as
// its stand-in and closes back to the step, whose button then sends the ride request.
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

    // The payment picker is a later screen: its stand-in slides up, and closes.
    ASSERT_EQ(run("tap \"confirm.paymentSelector\"\nwait \"RQSelectCreditCardModalViewController\" 5s\nadvance 1s\n"
                  "tap \"placeholder.close\"\nadvance 1s\nwait \"confirm.request\" 5s"),
        std::nullopt)
        << testing::PrintToString(lines());
    EXPECT_FALSE(platform::Accessibility::findOnScreen("RQSelectCreditCardModalViewController"));
    EXPECT_TRUE(screen->isConfirmingRequest());

    ASSERT_EQ(run("tap \"confirm.request\"\nwait-status Dispatching 30s"), std::nullopt);
    EXPECT_TRUE(screen->dispatchOverlayView());
}

} // namespace
} // namespace tavo::test
