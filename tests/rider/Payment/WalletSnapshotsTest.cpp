// Review snapshots of the wallet screens as a rider sees them on both phone sizes: the one-time code
// screen empty and with a code typed, the wallet-or-card choice (and its dark look), the linking
// notice, the wallet's detail screen and the add-money prompt.

#include "WalletScreensFixture.h"

#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddMoneyPromptViewController.h"
#include "rider/Payment/RQAddWalletLinking.h"
#include "rider/Payment/RQAddWalletViewController.h"
#include "rider/Payment/RQOTPVerificationViewController.h"
#include "rider/Payment/RQPaytmPaymentProfileViewController.h"
#include "rider/Payment/RQSelectPaymentView.h"
#include "rider/UI/RQColor.h"
#include "support/Snapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Renderer.h"

namespace tavo::test {
namespace {

// Each test brings a screen up at a chosen phone size and compares the drawn screen with a stored
// picture. The sandbox and rider come from the wallet fixture.
class WalletSnapshotsTest : public WalletScreensFixture {
protected:
    void SetUp() override
    {
        WalletScreensFixture::SetUp();
        refreshRider();
    }
    // The whole screen, as drawn at the phone's present size.
    void snapshot(const std::string& name)
    {
        settle();
        // The same name is passed for every size and carries no extension, unlike the full file
        // name given to expectLooksLike for the dark look.
        expectLooksLikeAtScreenSize(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), name);
    }
};

TEST_F(WalletSnapshotsTest, TheOneTimeCodeScreenEmptyAndTyped)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        push(rider::RQOTPVerificationViewController::create("pp-wallet"));
        snapshot("otp_verification_empty");
        // Typing goes to the first responder, and nothing here focuses the field, so this also
        // requires the screen to have focused its code field itself. The code is never submitted,
        // so it need not match one at the sandbox.
        ASSERT_TRUE(type("482913"));
        snapshot("otp_verification_typed");
    }
}

TEST_F(WalletSnapshotsTest, TheChoiceInItsLightAndDarkLooks)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        push(rider::RQAddWalletViewController::create());
        snapshot("add_wallet_choice_light");
    }

    // The dark look over the sign-up's dark picture.
    useScreen(platform::Screen::kSize375x667);
    // Replaces the window's root, so the navigation used by the loop above is no longer on screen;
    // this part has to come after it.
    auto holder = std::make_shared<platform::ViewController>();
    window->setRootViewController(holder);
    auto background = platform::ImageView::create(platform::Image::named("magic_background.png"));
    background->setFrame(holder->view()->bounds());
    holder->view()->addSubview(background);
    // The choice starts at y 65 and is 602 high, ending at 667, the bottom of the 375x667 screen
    // chosen above.
    holder->view()->addSubview(
        rider::RQSelectPaymentView::create(rider::kRQSelectPaymentViewAppearanceDark, { 0, 65, 375, 602 }));
    settle();
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), "select_payment_dark.png");
}

TEST_F(WalletSnapshotsTest, TheLinkingNotice)
{
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        push(rider::RQAddWalletViewController::create());
        tap("selectPayment.wallet");
        snapshot("paytm_link_notice");
        // Closes the notice, so the next size starts without it on screen.
        tapAlertButton(rider::localized("cancel"));
    }
}

TEST_F(WalletSnapshotsTest, TheWalletScreenAndTheAddMoneyPrompt)
{
    // The order matters: linking adds an inactive profile, activating moves it to the rider's
    // active ones, and only the refresh brings that to the app.
    linkWalletAtSandbox();
    activateWalletsAtSandbox();
    refreshRider();
    // Activation appends the wallet, so it follows the rider's existing profile at index 0. The
    // cast below stops the test if linking failed or the order changed.
    auto wallet = profileAt(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQPaytmPaymentProfile>(wallet));
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        push(rider::RQPaytmPaymentProfileViewController::create(wallet));
        snapshot("paytm_profile");

        present(rider::RQAddMoneyPromptViewController::create(wallet));
        snapshot("add_money_prompt");
    }
}

} // namespace
} // namespace tavo::test
