// The wallet's detail screen and the add-money prompt: the factory's choice of the wallet screen,
// the rider's mobile number in place of the account name, the top-up screen pushed for the wallet
// and popped whatever it reports; the prompt refused without a wallet, closed by each of its five
// endings, and presenting the top-up screen with the white title bar.

#include "WalletScreensFixture.h"

#include "rider/App/RQPaymentScreens.h"
#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddMoneyPromptViewController.h"
#include "rider/Payment/RQAddMoneyViewController.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Payment/RQPaytmPaymentProfileViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Taps.h"

#include "platform/foundation/Error.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace tavo::test {
namespace {

using rider::RQAddMoneyPromptViewController;
using rider::RQAddMoneyViewController;
using rider::RQPaytmPaymentProfileViewController;

class WalletProfileTest : public WalletScreensFixture {
protected:
    void SetUp() override
    {
        WalletScreensFixture::SetUp();
        linkWalletAtSandbox();
        activateWalletsAtSandbox();
        refreshRider();
        wallet = profileAt(1);
        ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQPaytmPaymentProfile>(wallet));
    }
    std::shared_ptr<rider::RQPaymentProfile> wallet;
};

TEST_F(WalletProfileTest, TheWalletScreenShowsTheRidersNumberAboveTheAddMoneyButton)
{
    auto screen = std::dynamic_pointer_cast<RQPaytmPaymentProfileViewController>(
        rider::RQPaymentProfileViewController::paymentProfileViewControllerForProfile(wallet));
    ASSERT_TRUE(screen) << "a Paytm wallet has a screen of its own";
    push(screen);
    EXPECT_EQ(screen->accountNameLabel()->text(), rider::RQSharedRider()->mobile().value_or("?"));
    EXPECT_NE(screen->accountNameLabel()->text(), wallet->accountName().value_or(""));
    EXPECT_EQ(screen->addMoneyButton()->currentTitle(), rider::localized("add_money"));
    EXPECT_DOUBLE_EQ(screen->logoImageView()->frame().minY(), rider::RQTitleBar::height() + 30);
    EXPECT_GT(screen->accountNameLabel()->frame().minY(), screen->logoImageView()->frame().maxY());
    EXPECT_DOUBLE_EQ(
        screen->addMoneyButton()->frame().minY(), screen->accountNameLabel()->frame().maxY() + 20);
    EXPECT_DOUBLE_EQ(screen->deleteButton()->frame().minY(), screen->addMoneyButton()->frame().maxY() + 10);
    EXPECT_EQ(screen->analyticsImpressionEventName(), "edit_wallet");
    screen->setEditing(true);
    settle();
    EXPECT_EQ(screen->analyticsImpressionEventName(), "edit_wallet_options");
}

TEST_F(WalletProfileTest, AddMoneyPushesTheTopUpScreenWhichIsPoppedWhateverItReports)
{
    auto screen = RQPaytmPaymentProfileViewController::create(wallet);
    push(screen);
    const platform::Error failure;
    const std::function<void(RQAddMoneyViewController&)> endings[] = {
        [&](RQAddMoneyViewController& topUp) {
            screen->addMoneyViewControllerDidCloseWithViewController(topUp);
        },
        [&](RQAddMoneyViewController& topUp) {
            screen->addMoneyViewControllerDidFinishAdding(topUp, true, nullptr);
        },
        [&](RQAddMoneyViewController& topUp) {
            screen->addMoneyViewControllerDidFinishAdding(topUp, false, &failure);
        },
    };
    for (const auto& ending : endings) {
        tap("paymentProfile.addMoney");
        settle();
        auto topUp = std::dynamic_pointer_cast<RQAddMoneyViewController>(navigation->topViewController());
        ASSERT_TRUE(topUp);
        EXPECT_EQ(topUp->paymentProfile(), wallet);
        EXPECT_EQ(topUp->delegate().lock(), screen);
        ending(*topUp);
        settle();
        EXPECT_EQ(navigation->topViewController(), screen);
    }
}

// The prompt's presenter: dismisses it when it asks to be closed.
class PromptPresenter final : public platform::ViewController, public rider::RQModalViewControllerDelegate {
public:
    int closes { 0 };
    void didCloseModalViewController(rider::RQModalViewController& modal) override
    {
        ++closes;
        if (presentedViewController().get() == &modal)
            dismissViewControllerAnimated(platform::Animated::No);
    }
};

TEST_F(WalletProfileTest, ThePromptIsRefusedWithoutAWallet)
{
    try {
        RQAddMoneyPromptViewController::create(nullptr);
        ADD_FAILURE() << "no exception";
    } catch (const rider::RQException& exception) {
        EXPECT_EQ(exception.name(), "Undesignated initializer");
        EXPECT_EQ(exception.reason(), "Call the desingated initializer: initWithPaymentProfile:");
    }
}

TEST_F(WalletProfileTest, EachOfThePromptsEndingsClosesIt)
{
    // The promotion-code entry is a stand-in until its screen comes, as in the program.
    rider::RQInstallPaymentScreens();
    expectUnsetSeam("RQPaymentScreensSeam.makeModalPromoCodeViewController");
    const platform::Error failure;
    struct Case {
        const char* name;
        std::function<void(RQAddMoneyPromptViewController&)> end;
    };
    auto viaTopUp
        = [](std::function<void(RQAddMoneyPromptViewController&, RQAddMoneyViewController&)> report) {
              return [report](RQAddMoneyPromptViewController& prompt) {
                  ASSERT_TRUE(tavo::test::tap(*prompt.addMoneyButton()));
                  auto topUp
                      = std::dynamic_pointer_cast<RQAddMoneyViewController>(prompt.presentedViewController());
                  ASSERT_TRUE(topUp);
                  EXPECT_EQ(topUp->paymentProfile(), prompt.paymentProfile());
                  EXPECT_EQ(topUp->titleBar()->backgroundSchema(), rider::RQTitleBar::kBackgroundSchemaWhite);
                  report(prompt, *topUp);
              };
          };
    const Case cases[] = {
        { "the close button", [this](RQAddMoneyPromptViewController&) { tap("addMoneyPrompt.close"); } },
        { "the top-up closed", viaTopUp([](auto& prompt, auto& topUp) {
             prompt.addMoneyViewControllerDidCloseWithViewController(topUp);
         }) },
        { "the top-up finished", viaTopUp([](auto& prompt, auto& topUp) {
             prompt.addMoneyViewControllerDidFinishAdding(topUp, true, nullptr);
         }) },
        { "the top-up failed", viaTopUp([&](auto& prompt, auto& topUp) {
             prompt.addMoneyViewControllerDidFinishAdding(topUp, false, &failure);
         }) },
        { "the promotion code closed without a code",
            [this](RQAddMoneyPromptViewController& prompt) {
                tap("addMoneyPrompt.promoCode");
                settle();
                auto entry = std::dynamic_pointer_cast<rider::RQModalViewController>(
                    prompt.presentedViewController());
                ASSERT_TRUE(entry);
                entry->closeModalViewController();
            } },
        { "a promotion code accepted",
            [](RQAddMoneyPromptViewController& prompt) {
                prompt.modalPromoCodeViewControllerDidSubmitPromoCode();
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto presenter = std::make_shared<PromptPresenter>();
        window->setRootViewController(presenter);
        auto prompt = RQAddMoneyPromptViewController::create(wallet);
        prompt->setModalDelegate(presenter);
        presenter->presentViewController(prompt, platform::Animated::No);
        settle();
        c.end(*prompt);
        settle();
        EXPECT_EQ(presenter->closes, 1);
        EXPECT_FALSE(presenter->presentedViewController());
    }
}

} // namespace
} // namespace tavo::test
