// The wallet's detail screen and the add-money prompt: the factory's choice of the wallet screen,
// the rider's mobile number in place of the account name, the top-up screen pushed for the wallet
// and popped however the rider ends it; the prompt refused without a wallet, closed by each ending
// the rider can reach, and presenting the top-up screen with the white title bar.

#include "WalletScreensFixture.h"

#include "rider/App/RQModalPlaceholderViewController.h"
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
#include "sandbox/WalletTopUp.h"
#include "support/Taps.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace tavo::test {
namespace {

using rider::RQAddMoneyPromptViewController;
using rider::RQAddMoneyViewController;
using rider::RQPaytmPaymentProfileViewController;

// Links and activates a wallet at the sandbox, refreshes the rider and keeps the resulting
// profile, so the screens under test work on a wallet the sandbox also knows.
class WalletProfileTest : public WalletScreensFixture {
protected:
    void SetUp() override
    {
        WalletScreensFixture::SetUp();
        linkWalletAtSandbox();
        activateWalletsAtSandbox();
        // The refresh has to come after the link and the activation, since the wallet is then
        // taken from the rider's own list, where it is the second profile.
        refreshRider();
        wallet = profileAt(1);
        ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQPaytmPaymentProfile>(wallet));
    }

    // How a top-up ends, each by the rider's own taps: DONE in its title bar, or an amount chosen,
    // ADD MONEY tapped and the provider's page paid or declined.
    enum class TopUpEnding { Done, Paid, Declined };
    // The test of the pushed top-up screen runs through this list in order; a new ending needs an
    // entry here and a name in nameOf.
    static constexpr TopUpEnding kTopUpEndings[] = { TopUpEnding::Done, TopUpEnding::Paid, TopUpEnding::Declined };
    static const char* nameOf(TopUpEnding ending)
    {
        switch (ending) {
        case TopUpEnding::Done:
            return "done";
        case TopUpEnding::Paid:
            return "paid";
        case TopUpEnding::Declined:
            return "declined";
        }
        return "?";
    }
    // Takes an open top-up screen to one of its endings. The assertions leave this method only, so
    // after a failure the calling test carries on with its own checks.
    void endTopUp(RQAddMoneyViewController& topUp, TopUpEnding ending)
    {
        if (ending == TopUpEnding::Done) {
            ASSERT_TRUE(tavo::test::tap(*topUp.titleBar()->leftButton()));
            runPending();
            return;
        }
        // A balance label reads "---" until the balance arrives, and choosing an amount waits for
        // that; a screen without the label skips the wait.
        if (topUp.balanceAmountLabel())
            runUntilAdvancing([&] { return topUp.balanceAmountLabel()->text() != "---"; });
        settle();
        // The second amount is the one the balance check counts on: paying it adds 500 at the
        // sandbox.
        ASSERT_TRUE(tavo::test::tap(*topUp.amountButtons()[1]));
        ASSERT_TRUE(tavo::test::tap(*topUp.addButton()));
        runPending();
        ASSERT_TRUE(finishDeposit(topUp.webView(), ending == TopUpEnding::Paid ? "Pay" : "Decline"));
    }
    // Asks the sandbox and not the app, so it shows what was really booked. A wallet without a
    // balance there gives -1; the profile must have a uuid, which is dereferenced here.
    std::int64_t balance()
    {
        return sandbox.wallets().balance(kPaymentRiderToken, *wallet->uuid()).value_or(-1);
    }

    std::shared_ptr<rider::RQPaymentProfile> wallet;
};

TEST_F(WalletProfileTest, TheWalletScreenShowsTheRidersNumberAboveTheAddMoneyButton)
{
    // The factory picks the screen by the profile it is given; the cast fails if it picked a
    // screen of another type.
    auto screen = std::dynamic_pointer_cast<RQPaytmPaymentProfileViewController>(
        rider::RQPaymentProfileViewController::paymentProfileViewControllerForProfile(wallet));
    ASSERT_TRUE(screen) << "a Paytm wallet has a screen of its own";
    push(screen);
    // The fallbacks "?" and "" differ, so a missing number cannot pass by matching an empty label.
    EXPECT_EQ(read(*screen->accountNameLabel()), rider::RQSharedRider()->mobile().value_or("?"));
    EXPECT_NE(read(*screen->accountNameLabel()), wallet->accountName().value_or(""));
    EXPECT_EQ(read(*screen->addMoneyButton()), rider::localized("add_money"));
    // Positions are measured from the element above: the logo 30 below the title bar, the
    // add-money button 20 below the number and the delete button 10 below that.
    EXPECT_DOUBLE_EQ(screen->logoImageView()->frame().minY(), rider::RQTitleBar::height() + 30);
    EXPECT_GT(screen->accountNameLabel()->frame().minY(), screen->logoImageView()->frame().maxY());
    EXPECT_DOUBLE_EQ(
        screen->addMoneyButton()->frame().minY(), screen->accountNameLabel()->frame().maxY() + 20);
    EXPECT_DOUBLE_EQ(screen->deleteButton()->frame().minY(), screen->addMoneyButton()->frame().maxY() + 10);
    EXPECT_EQ(screen->analyticsImpressionEventName(), "edit_wallet");
    tap("paymentProfile.right");
    settle();
    ASSERT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->analyticsImpressionEventName(), "edit_wallet_options");
}

TEST_F(WalletProfileTest, AddMoneyPushesTheTopUpScreenWhichIsPoppedHoweverItEnds)
{
    auto screen = RQPaytmPaymentProfileViewController::create(wallet);
    push(screen);
    for (const auto ending : kTopUpEndings) {
        SCOPED_TRACE(nameOf(ending));
        // Read anew on each round, because the paid one raises it: from a start of 0, the rounds
        // would end at 0, 500 and 500.
        const auto before = balance();
        tap("paymentProfile.addMoney");
        settle();
        auto topUp = std::dynamic_pointer_cast<RQAddMoneyViewController>(navigation->topViewController());
        ASSERT_TRUE(topUp);
        EXPECT_EQ(topUp->paymentProfile(), wallet);
        endTopUp(*topUp, ending);
        settle();
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_EQ(balance(), before + (ending == TopUpEnding::Paid ? 500 : 0));
    }
}

// The prompt's presenter: dismisses it when it asks to be closed.
class PromptPresenter final : public platform::ViewController, public rider::RQModalViewControllerDelegate {
public:
    int closes { 0 };
    // Counts each close it hears of, but dismisses only the modal it presents itself, so a close
    // from some deeper screen would show in the count without taking the prompt away.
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
    // The promotion-code entry is a stand-in until its screen comes, as in the program: the rider
    // can only close it, so a code accepted there is not among the endings.
    rider::RQInstallPaymentScreens();
    expectUnsetSeam("RQPaymentScreensSeam.makeModalPromoCodeViewController");
    struct Case {
        const char* name;
        std::function<void(RQAddMoneyPromptViewController&)> end;
    };
    // Builds an ending as a function of the prompt. The ending is captured by value because the
    // inner function runs later, in the loop, when this call has returned.
    auto viaTopUp = [this](TopUpEnding ending) {
        return [this, ending](RQAddMoneyPromptViewController& prompt) {
            tap("addMoneyPrompt.addMoney");
            settle();
            // Here the top-up screen is presented over the prompt, whereas the wallet screen
            // pushes it on the navigation stack.
            auto topUp = std::dynamic_pointer_cast<RQAddMoneyViewController>(prompt.presentedViewController());
            ASSERT_TRUE(topUp);
            EXPECT_EQ(topUp->paymentProfile(), prompt.paymentProfile());
            EXPECT_EQ(topUp->titleBar()->backgroundSchema(), rider::RQTitleBar::kBackgroundSchemaWhite);
            endTopUp(*topUp, ending);
        };
    };
    const Case cases[] = {
        { "the close button", [this](RQAddMoneyPromptViewController&) { tap("addMoneyPrompt.close"); } },
        { "the top-up left with DONE", viaTopUp(TopUpEnding::Done) },
        { "the top-up paid", viaTopUp(TopUpEnding::Paid) },
        { "the top-up declined", viaTopUp(TopUpEnding::Declined) },
        { "the promotion code closed without a code",
            [this](RQAddMoneyPromptViewController& prompt) {
                tap("addMoneyPrompt.promoCode");
                settle();
                ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQModalViewController>(prompt.presentedViewController()));
                tap(rider::RQModalPlaceholderViewController::kCloseIdentifier);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh presenter and prompt for each case start the count at zero, and the delegate is
        // set before presenting so that no close is missed.
        auto presenter = std::make_shared<PromptPresenter>();
        window->setRootViewController(presenter);
        auto prompt = RQAddMoneyPromptViewController::create(wallet);
        prompt->setModalDelegate(presenter);
        presenter->presentViewController(prompt, platform::Animated::No);
        settle();
        c.end(*prompt);
        settle();
        // Exactly one: the prompt must pass on the end of its top-up or promotion screen, and must
        // not report it twice.
        EXPECT_EQ(presenter->closes, 1);
        EXPECT_FALSE(presenter->presentedViewController());
    }
}

} // namespace
} // namespace tavo::test
