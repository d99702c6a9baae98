// The two add-wallet screens against the sandbox: the pushed one on the payment menu's stack and
// the modal one of the payment picker. Linking goes through the notice (cancel sends nothing), the
// creation request and the one-time code; a verified code returns the pushed form to the menu and
// closes the modal one with its code screen; a closed code screen returns the pushed form to the
// choice. The wallet button is off while an active wallet exists; the modal's close tells its
// presenter; the card buttons open the card screens; the terms link opens the terms over https.

#include "WalletScreensFixture.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/Payment/RQAddCardViewController.h"
#include "rider/Payment/RQAddWalletLinking.h"
#include "rider/Payment/RQAddWalletViewController.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/Payment/RQModalAddWalletViewController.h"
#include "rider/Payment/RQOTPVerificationViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"

#include "platform/foundation/Application.h"
#include "platform/ui/NavigationController.h"

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQAddWalletViewController;
using rider::RQModalAddWalletViewController;
using rider::RQOTPVerificationViewController;

// The picker's part: the modal delegate that dismisses what asks to be closed.
class WalletModalPresenter final : public platform::ViewController,
                                   public rider::RQModalViewControllerDelegate {
public:
    // Counts the requests to close, not the dismissals, so a second request for the same form is
    // noticed even when nothing is left to dismiss.
    int closes { 0 };
    void didCloseModalViewController(rider::RQModalViewController& modal) override
    {
        ++closes;
        // Dismisses only the modal this presenter shows itself. For another one the request is
        // counted and the screen left alone.
        if (presentedViewController().get() == &modal)
            dismissViewControllerAnimated(platform::Animated::No);
    }
};

// Opens either form and drives linking through the controls on screen, found by their
// accessibility names. openPushed() works on the navigation stack; openModal() replaces the
// window's root with a presenter of its own. What was sent is read back from the recorded API
// commands, and the outcome from the navigation stack or the presenter.
class AddWalletTest : public WalletScreensFixture {
protected:
    void SetUp() override
    {
        WalletScreensFixture::SetUp();
        refreshRider();
    }
    std::shared_ptr<RQAddWalletViewController> openPushed()
    {
        auto screen = RQAddWalletViewController::create();
        push(screen);
        return screen;
    }
    std::shared_ptr<RQModalAddWalletViewController> openModal()
    {
        // A new presenter for each opening, so its count starts at 0 and the checks for exactly
        // one close hold even when a test opens the form several times.
        presenter = std::make_shared<WalletModalPresenter>();
        window->setRootViewController(presenter);
        window->layoutIfNeeded();
        auto screen = RQModalAddWalletViewController::create();
        // Set before presentation, so the form already has someone to tell when it wants to close.
        screen->setModalDelegate(presenter);
        presenter->presentViewController(screen, platform::Animated::No);
        settle();
        return screen;
    }
    std::vector<platform::Json> walletCreations() const
    {
        std::vector<platform::Json> found;
        for (const auto& command : apiCommands()) {
            // Keeps the parameters of commands to the profile creation path; commands without an
            // "apiUrl" fall out through the empty default.
            if (command.value("apiUrl", "") == "/payment_profiles")
                found.push_back(command.at("apiParameters"));
        }
        return found;
    }
    // Taps the wallet button and accepts the notice; answers the code screen once it shows.
    std::shared_ptr<RQOTPVerificationViewController> acceptLinking(
        const std::function<std::shared_ptr<platform::ViewController>()>& top)
    {
        // "top" is a function because the answer changes during the wait. The pushed form looks at
        // the top of the stack, the modal one at what it presents itself.
        tap("selectPayment.wallet");
        settle();
        tapAlertButton(rider::localized("accept"));
        // An ASSERT cannot be used in a function that returns a value. If the code screen never
        // comes, the cast below gives null, which is why callers check the result first.
        EXPECT_TRUE(runUntilAdvancing(
            [&] { return std::dynamic_pointer_cast<RQOTPVerificationViewController>(top()) != nullptr; }));
        settle();
        return std::dynamic_pointer_cast<RQOTPVerificationViewController>(top());
    }
    void enterRightCode()
    {
        field()->becomeFirstResponder();
        // The code is asked for at the moment of typing, when the linking has already created it.
        // A failed assertion leaves this helper only, not the calling test.
        ASSERT_TRUE(type(liveCode()));
        tap("otp.verify");
    }
    static std::shared_ptr<platform::TextField> field()
    {
        // Looked up anew each time, so it refers to the code screen now showing. The cast gives
        // null if the element found is not a text field.
        return std::dynamic_pointer_cast<platform::TextField>(
            platform::Accessibility::findOnScreen("otp.code"));
    }

    std::shared_ptr<WalletModalPresenter> presenter;
};

TEST_F(AddWalletTest, ThePushedFormLinksAWalletAndAVerifiedCodeReturnsToTheMenu)
{
    openPushed();
    tap("selectPayment.wallet");
    settle();
    const auto shown = alerts();
    // Fatal, because shown[0] is read next.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(std::find(shown[0].begin(), shown[0].end(), rider::RQAddWalletLinking::noticeMobileNumber()),
        shown[0].end());
    tapAlertButton(rider::localized("accept"));
    ASSERT_TRUE(runUntilAdvancing([&] {
        return std::dynamic_pointer_cast<RQOTPVerificationViewController>(navigation->topViewController())
            != nullptr;
    }));

    const auto creations = walletCreations();
    ASSERT_EQ(creations.size(), 1u);
    EXPECT_EQ(creations[0].value("token_type", ""), "paytm");
    // "token_data" is a string that holds JSON itself and needs a second parse. The "{}" default
    // lets a missing one parse and then fail on its fields.
    const auto account = platform::Json::parse(creations[0].value("token_data", "{}"));
    // The two defaults differ on purpose: with "" on both sides, a missing e-mail in the request
    // and in the rider would count as a match.
    EXPECT_EQ(account.value("paytm_email", ""), rider::RQSharedRider()->email().value_or("?"));
    EXPECT_EQ(account.value("paytm_mobile", ""), "15550100");
    EXPECT_NE(std::find(events.begin(), events.end(), "loading " + rider::localized("saving")), events.end());
    EXPECT_NE(
        std::find(events.begin(), events.end(), "flash " + rider::localized("success") + " 1"), events.end());
    auto code = std::dynamic_pointer_cast<RQOTPVerificationViewController>(navigation->topViewController());
    // The code screen must know which profile it verifies, so the UUID from the creation answer
    // has to reach it.
    EXPECT_FALSE(code->paymentProfileUUID().empty());

    settle();
    enterRightCode();
    // Verification takes away both the code screen and the form beneath it, leaving the root
    // alone.
    ASSERT_TRUE(runUntilAdvancing([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(navigation->viewControllers().size(), 1u)
        << "one step back to the screen that pushed the choice";
}

TEST_F(AddWalletTest, CancellingTheNoticeSendsNothing)
{
    openPushed();
    tap("selectPayment.wallet");
    settle();
    tapAlertButton(rider::localized("cancel"));
    settle();
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(walletCreations().empty());
    // The root and the form: cancelling closes the notice and not the form.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(AddWalletTest, AClosedCodeScreenReturnsThePushedFormToTheChoiceWhereLinkingStartsAgain)
{
    auto screen = openPushed();
    auto code = acceptLinking([&] { return navigation->topViewController(); });
    ASSERT_TRUE(code);
    tap("otp.cancel");
    settle();
    // In contrast to a verified code, cancelling removes the code screen alone.
    EXPECT_EQ(navigation->topViewController(), screen);
    // The wallet is still inactive: linking may start again.
    refreshRider();
    EXPECT_TRUE(screen->selectPaymentView()->walletButton()->isEnabled());
    tap("selectPayment.wallet");
    settle();
    EXPECT_EQ(alerts().size(), 1u);
}

TEST_F(AddWalletTest, ARefusedLinkingShowsTheServicesAlertAndStaysOnTheChoice)
{
    // Without the rider's mobile number the service refuses the wallet.
    rider::RQSharedRider()->setMobileDigits(std::nullopt);
    auto screen = openPushed();
    tap("selectPayment.wallet");
    settle();
    tapAlertButton(rider::localized("accept"));
    // The notice has been answered by now, so the wait is for a new alert. The text check below
    // makes sure it is the service's.
    ASSERT_TRUE(runUntilAdvancing([&] { return !alerts().empty(); }));
    const auto shown = alerts();
    EXPECT_NE(std::find(shown[0].begin(), shown[0].end(),
                  "Your account needs an e-mail address and a mobile number for a wallet."),
        shown[0].end());
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(AddWalletTest, TheWalletButtonIsOffOnBothFormsOnlyWhileAnActiveWalletExists)
{
    struct Case {
        const char* name;
        std::function<void()> wallet;
        bool enabled;
    };
    // The order matters: the second case links the wallet that the third one activates, and the
    // state at the sandbox carries over.
    const Case cases[] = {
        { "no wallet", [] {}, true },
        { "an inactive wallet", [&] { linkWalletAtSandbox(); }, true },
        { "an active wallet", [&] { activateWalletsAtSandbox(); }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.wallet();
        // The forms read the app's rider, so a change at the sandbox counts only after a refresh.
        // Both forms are then created anew for the case.
        refreshRider();
        EXPECT_EQ(openPushed()->selectPaymentView()->walletButton()->isEnabled(), c.enabled);
        EXPECT_EQ(openModal()->selectPaymentView()->walletButton()->isEnabled(), c.enabled);
    }
}

TEST_F(AddWalletTest, TheModalFormClosesWithItsCodeScreenOnceTheCodeIsVerifiedOrClosed)
{
    struct Case {
        const char* name;
        bool verify;
    };
    // Closed first: a verified code leaves the rider with an active wallet, which turns the
    // wallet button off.
    for (const Case c : { Case { "closed", false }, Case { "verified", true } }) {
        SCOPED_TRACE(c.name);
        auto screen = openModal();
        auto code = acceptLinking([&] { return screen->presentedViewController(); });
        ASSERT_TRUE(code);
        if (c.verify)
            enterRightCode();
        else
            tap("otp.cancel");
        // One close request is enough for both screens: once the form is dismissed, neither the
        // presenter nor the form may present anything.
        ASSERT_TRUE(runUntilAdvancing([&] { return presenter->closes == 1; }));
        settle();
        EXPECT_FALSE(presenter->presentedViewController());
        EXPECT_FALSE(screen->presentedViewController());
    }
}

TEST_F(AddWalletTest, TheModalFormsCloseButtonTellsItsPresenter)
{
    openModal();
    tap("addWallet.close");
    settle();
    EXPECT_EQ(presenter->closes, 1);
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(AddWalletTest, TheCardButtonsOpenTheCardScreensWithoutTheOtherMethods)
{
    openPushed();
    tap("selectPayment.card");
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQAddCardViewController>(navigation->topViewController()));

    // The modal form takes the window over from the stack, so the next tap finds its card button
    // and not the pushed one's.
    auto screen = openModal();
    tap("selectPayment.card");
    settle();
    auto card
        = std::dynamic_pointer_cast<rider::RQModalAddCardViewController>(screen->presentedViewController());
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->showsOtherPaymentMethod());
    // Closing the card modal returns to the choice.
    ASSERT_TRUE(tavo::test::tap(*card->titleBar()->rightButton()));
    settle();
    EXPECT_FALSE(screen->presentedViewController());
    // Closing the card modal must not reach the presenter: the choice is still shown and can be
    // used again.
    EXPECT_EQ(presenter->presentedViewController(), screen);

    // An added card closes the choice as well.
    tap("selectPayment.card");
    settle();
    // Fetched again, since the second tap presents a new card screen and the old pointer refers to
    // the closed one.
    card = std::dynamic_pointer_cast<rider::RQModalAddCardViewController>(screen->presentedViewController());
    ASSERT_TRUE(card);
    tap("card number");
    // One string fills the card form from the number onwards and ends with a newline. No add
    // button is tapped; the input itself completes the form and submits it.
    ASSERT_TRUE(type("4111111111111111053073794103\n"));
    ASSERT_TRUE(runUntil([&] { return presenter->closes == 1; }));
    settle();
    // Checked again after settling, so a second close request that comes late is caught too.
    EXPECT_EQ(presenter->closes, 1);
    EXPECT_FALSE(presenter->presentedViewController());
}

TEST_F(AddWalletTest, TheTermsLinkOpensTheTermsPageOverHttps)
{
    openPushed();
    tap("selectPayment.terms");
    openModal();
    tap("selectPayment.terms");
    const auto& opened = platform::Application::shared().openedURLsForTesting();
    // Both forms report to the one shared application, so the list must hold exactly one URL from
    // each.
    ASSERT_EQ(opened.size(), 2u);
    for (const auto& url : opened)
        EXPECT_TRUE(url.starts_with("https://")) << url;
}

} // namespace
} // namespace tavo::test
