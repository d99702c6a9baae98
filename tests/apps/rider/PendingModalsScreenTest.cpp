// The request screen's pending modals and payment prompts in the application the program runs,
// against the in-process sandbox, as a rider meets them: the card issuer's points enrolment for an
// American Express card still pending it rises over the looking screen once, and a product paid
// only with PayPal takes the rider through the provider's consent page back into confirmation.

#include "HeadlessApplicationFixture.h"

#include "platform/foundation/Json.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/web/PayPalConsent.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/Models/Payment/RQPaymentProfile.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQAmexMROptInViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/UI/RQAlertController.h"
#include "sandbox/PayPalConsent.h"
#include "support/Snapshots.h"
#include "support/SourceDir.h"

namespace tavo::test {
namespace {

// Drives the request screen through the modal and the payment prompt that can interrupt it,
// checking both what is on screen and which controller the screen reports as presented. Setup
// stops short of launching, so each test first puts the sandbox into the state it needs and then
// starts the application. The looking screen is the common starting point: one test expects an
// offer to rise over it, the other moves on from it to confirmation.
class PendingModalsScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        // The size is set before any launch, so the application starts at it. The call is virtual,
        // which lets a parameterised suite supply its own size through the same setup.
        platform::Screen::main().setSize(screenSize());
    }
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }
    // Call this after the sandbox is configured. It needs the pickup button on screen, so a test
    // that expects a modal at launch waits for that modal itself.
    void launchLooking()
    {
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt)
            << ::testing::PrintToString(lines());
    }
};

// The offer at each phone size, with its picture.
class PendingModalsAtSizeTest : public PendingModalsScreenTest, public testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
};

TEST_P(PendingModalsAtSizeTest, AnAmexCardPendingEnrolmentIsOfferedThePointsOnceOverTheLookingScreen)
{
    // Added before the launch, so the card is already pending when the looking screen first
    // appears.
    ASSERT_TRUE(sandbox.addAmexCardPendingEnrollment(kToken));
    launch();
    ASSERT_EQ(run("wait-status Looking 30s\nwait \"amexOptIn.enroll\" 15s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    auto offer = screenShowing<rider::RQAmexMROptInViewController>("amexOptIn.enroll");
    ASSERT_TRUE(offer);
    // Finding the offer on screen does not show who presented it. These two checks tie it to the
    // request screen and to the modal type that screen records.
    EXPECT_EQ(requestScreen()->presentedViewController(), offer);
    EXPECT_EQ(requestScreen()->displayedModalType(), rider::RQRequestViewController::kModalTypeRewardsEnrollment);
    expectLooksLike(*platform::Renderer::renderScreen(), std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Request/snapshots",
        sizedSnapshotName("rewards_enrollment_over_request", GetParam()));

    // Skipped, it goes and does not come back on this screen, although the card still earns.
    ASSERT_EQ(run("tap \"amexOptIn.skip\"\nadvance 3s"), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the offer gone", [] { return !platform::Accessibility::findOnScreen("amexOptIn.enroll"); }), std::nullopt);
    // The recorded type must return to none along with the view.
    EXPECT_EQ(requestScreen()->displayedModalType(), rider::RQRequestViewController::kModalTypeNone);
    // Twelve more seconds give the offer time to return before its absence is checked.
    ASSERT_EQ(run("advance 12s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("amexOptIn.enroll"));
    EXPECT_FALSE(requestScreen()->presentedViewController());
}

// Runs the offer test once for each picture size. The PayPal test uses the base fixture, so it
// runs once, at 375x667.
INSTANTIATE_TEST_SUITE_P(Sizes, PendingModalsAtSizeTest, testing::ValuesIn(kPictureSizes), pictureSizeTestName);

TEST_F(PendingModalsScreenTest, APayPalOnlyProductTakesTheRiderThroughTheConsentBackIntoConfirmation)
{
    // The test never picks a product, so it relies on product 8 being the selected one after
    // launch.
    ASSERT_TRUE(sandbox.setPermittedPaymentMethods(8, { "PayPal" }));
    launchLooking();
    ASSERT_EQ(run("tap \"set pickup location button\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    const auto& alerts = rider::RQAlertController::activeAlertControllers();
    ASSERT_EQ(alerts.size(), 1u) << "the product asks for PayPal";
    ASSERT_EQ(run("tap \"ADD PAYPAL\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());

    // The cast gives null both when nothing is presented and when another kind of controller is,
    // so one assertion covers both.
    auto consent = std::dynamic_pointer_cast<platform::PayPalConsentViewController>(requestScreen()->presentedViewController());
    ASSERT_TRUE(consent) << "the provider's consent page over the request screen";
    ASSERT_EQ(run("wait \"Agree\" 15s\nadvance 1s\ntap \"Agree\""), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(waitFor("the confirm step", [] { return platform::Accessibility::findOnScreen("confirm.request") != nullptr; }), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_TRUE(requestScreen()->isConfirmingRequest());
    EXPECT_FALSE(requestScreen()->presentedViewController()) << "the consent went";
    // Kept in a local so that both reverse iterators below belong to the same container.
    const auto messages = sandbox.messages();
    // Searching from the end finds the latest command, even if others were sent earlier.
    const auto added = std::ranges::find_if(messages.rbegin(), messages.rend(), [](const auto& m) { return m.messageType == "ApiCommand"; });
    ASSERT_NE(added, messages.rend());
    const auto parameters = platform::Json::parse(added->body, nullptr, false)["apiParameters"];
    EXPECT_EQ(parameters.value("token_type", ""), "paypal");
    // Only the prefix is compared, so the rest of the code may differ between runs.
    EXPECT_TRUE(parameters.value("token_data", "").starts_with(sandbox::kSandboxPayPalCodePrefix));
}

} // namespace
} // namespace tavo::test
