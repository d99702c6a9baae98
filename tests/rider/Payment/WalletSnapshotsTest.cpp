// Review snapshots of the wallet screens as a rider sees them: the one-time code screen empty and
// with a code typed, the wallet-or-card choice in its light and dark looks, the linking notice,
// the wallet's detail screen and the add-money prompt.

#include "WalletScreensFixture.h"

#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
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

class WalletSnapshotsTest : public WalletScreensFixture {
protected:
    void SetUp() override
    {
        WalletScreensFixture::SetUp();
        refreshRider();
    }
    void snapshot(const std::string& name)
    {
        settle();
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), name);
    }
};

TEST_F(WalletSnapshotsTest, TheOneTimeCodeScreenEmptyAndTyped)
{
    auto screen = rider::RQOTPVerificationViewController::create("pp-wallet");
    push(screen);
    snapshot("otp_verification_empty.png");
    ASSERT_TRUE(type("482913"));
    snapshot("otp_verification_typed.png");
}

TEST_F(WalletSnapshotsTest, TheChoiceInItsLightAndDarkLooks)
{
    push(rider::RQAddWalletViewController::create());
    snapshot("add_wallet_choice_light.png");

    // The dark look over the sign-up's dark picture.
    auto holder = std::make_shared<platform::ViewController>();
    window->setRootViewController(holder);
    auto background = platform::ImageView::create(platform::Image::named("magic_background.png"));
    background->setFrame(holder->view()->bounds());
    holder->view()->addSubview(background);
    holder->view()->addSubview(
        rider::RQSelectPaymentView::create(rider::kRQSelectPaymentViewAppearanceDark, { 0, 65, 375, 602 }));
    snapshot("select_payment_dark.png");
}

TEST_F(WalletSnapshotsTest, TheLinkingNotice)
{
    push(rider::RQAddWalletViewController::create());
    tap("selectPayment.wallet");
    snapshot("paytm_link_notice.png");
}

TEST_F(WalletSnapshotsTest, TheWalletScreenAndTheAddMoneyPrompt)
{
    linkWalletAtSandbox();
    activateWalletsAtSandbox();
    refreshRider();
    auto wallet = profileAt(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQPaytmPaymentProfile>(wallet));
    push(rider::RQPaytmPaymentProfileViewController::create(wallet));
    snapshot("paytm_profile.png");

    present(rider::RQAddMoneyPromptViewController::create(wallet));
    snapshot("add_money_prompt.png");
}

} // namespace
} // namespace tavo::test
