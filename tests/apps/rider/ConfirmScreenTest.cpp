// The confirm step in the application the program runs, against the in-process sandbox: shown
// over the request screen as the request screen shows it, and used through the headless host's
// taps, as a rider would.

#include "HeadlessApplicationFixture.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/RQCityRider.h"
#include "rider/Models/RQVehicleViewRider.h"
#include "rider/Request/RQRequestScreenSeam.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

namespace tavo::test {
namespace {

using ConfirmScreenTest = HeadlessApplicationFixture;

class Confirmations : public rider::RQConfirmViewControllerDelegate {
public:
    int confirmed = 0;
    void confirmViewControllerConfirmed(rider::RQRequestScreenConfirmContent&, std::optional<std::int64_t>,
        const std::optional<std::string>&) override
    {
        ++confirmed;
    }
};

TEST_F(ConfirmScreenTest, TheComposedConfirmStepShowsThePaymentChoiceAndOpensThePicker)
{
    platform::Screen::main().setSize(platform::Screen::kSize375x667);
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    auto panel = rider::RQRootContainerViewControllerRider::sharedInstance()->panelNavigationViewController();
    ASSERT_TRUE(panel);
    auto screen = std::dynamic_pointer_cast<rider::RQRequestViewController>(panel->requestViewController());
    ASSERT_TRUE(screen);

    // As the request screen enters confirmation.
    auto content = rider::RQRequestScreenSeam::shared().makeConfirmViewController();
    ASSERT_TRUE(content) << "the program fills the seam";
    auto owner = std::make_shared<Confirmations>();
    content->setDelegate(owner);
    content->setShowTermsOfServiceButton(false);
    auto confirm = content->viewController();
    screen->addChildViewController(confirm);
    auto frame = screen->view()->bounds();
    frame.origin.y = rider::RQTitleBar::height();
    frame.size.height -= rider::RQTitleBar::height();
    confirm->view()->setFrame(frame);
    screen->view()->addSubview(confirm->view());
    confirm->didMoveToParentViewController(screen);
    content->setTripRequestInfo(screen->tripRequestInfo());
    ASSERT_TRUE(rider::RQSharedCityRider()->vehicleViews());
    const auto& products = *rider::RQSharedCityRider()->vehicleViews();
    ASSERT_TRUE(products.contains("8"));
    content->setVehicleView(products.at("8"));
    content->setETA(std::string("3 MIN"), 8, false);
    content->showAnimated(true, std::nullopt, std::nullopt);
    ASSERT_EQ(run("advance 1s\nwait \"confirm.request\" 5s"), std::nullopt);

    auto request = std::dynamic_pointer_cast<rider::RQButton>(platform::Accessibility::findOnScreen("confirm.request"));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->currentTitle(), "REQUEST tavoX");
    auto eta = std::dynamic_pointer_cast<platform::Label>(platform::Accessibility::findOnScreen("confirm.eta"));
    ASSERT_TRUE(eta);
    EXPECT_EQ(eta->text(), "PICKUP TIME IS APPROXIMATELY 3 MIN");
    EXPECT_TRUE(platform::Accessibility::findOnScreen("confirm.paymentSelector"));
    EXPECT_GT(content->bottomControlsHeight(), 100);

    // The payment picker is a later screen: its stand-in shows and closes.
    ASSERT_EQ(run("tap \"confirm.paymentSelector\"\nwait \"RQSelectCreditCardModalViewController\" 5s\n"
                  "tap \"placeholder.close\"\nadvance 1s\nwait \"confirm.request\" 5s"),
        std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("RQSelectCreditCardModalViewController"));

    ASSERT_EQ(run("tap \"confirm.request\"\nadvance 1s"), std::nullopt);
    EXPECT_EQ(owner->confirmed, 1);
}

} // namespace
} // namespace tavo::test
