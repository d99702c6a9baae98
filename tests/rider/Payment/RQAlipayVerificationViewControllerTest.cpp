// The Alipay waiting screen leaves once a ping makes an Alipay account active: off its navigation
// stack, or, as the only screen of a presented stack, with the whole stack; once, however many
// Alipay accounts are active; and only for a change of both profile lists. Against the sandbox,
// which holds a linked account inactive for three pings.

#include "rider/Payment/RQAlipayVerificationViewController.h"

#include "AmexScreensFixture.h"

#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Models/RQRider.h"
#include "rider/Payment/RQAddAlipayViewController.h"
#include "rider/Payment/RQModalAddCardViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQTitleBar.h"
#include "support/Snapshots.h"

#include "platform/foundation/Locale.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQAlipayVerificationViewController;

// Links an Alipay account at the sandbox, refreshes the rider until the account turns active, and
// reads the outcome from the navigation stack, the presented controller and the fixture's recorded
// events. confirmations() reduces those events to the confirmation flash, so its size tells how
// often the screen acted. WaitingCancels counts cancels, which a confirmed account must not raise.
// The account has to be linked before the refreshes are counted, and settle() has to follow them
// before the screens are checked.
class WaitingCancels final : public rider::RQAlipayVerificationViewControllerDelegate {
public:
    int cancels { 0 };
    void alipayVerificationViewControllerDidCancel(RQAlipayVerificationViewController&) override { ++cancels; }
};

class RQAlipayVerificationViewControllerTest : public AmexScreensFixture {
protected:
    // Links an Alipay account at the sandbox, as the add-card screen sends the form.
    void linkAlipayAccount(const std::string& id)
    {
        // Both callbacks hold the outcome by shared pointer, so one that arrives after the wait
        // below has given up still writes to a live object.
        auto outcome = std::make_shared<PaymentCommandOutcome>();
        // One id fills both alipay_id and alipay_mobile, so a test may pass a mail address or a
        // phone number. token_data is itself JSON dumped to a string inside the form.
        rider::RQServiceRider::sharedInstance()->createCard(
            { { "token_type", "alipay" }, { "token_data", platform::Json { { "alipay_id", id }, { "alipay_mobile", id } }.dump() } },
            false, std::nullopt, kPaymentRiderToken, {},
            [outcome](const rider::RQDispatchResponse&) { outcome->done = outcome->succeeded = true; },
            [outcome](const rider::RQDispatchResponse&) { outcome->done = true; });
        // Both callbacks set done, so a refusal ends the wait at once and is told by the next
        // assertion. A fatal failure here ends only this helper; the calling test runs on.
        ASSERT_TRUE(runUntil([&] { return outcome->done; }));
        ASSERT_TRUE(outcome->succeeded);
    }
    // Counts by the profile's dynamic type, so other payment methods in the active list are left
    // out. A rider without a list counts as 0, the same as a list without Alipay accounts.
    static std::size_t activeAlipayAccounts()
    {
        const auto& profiles = rider::RQSharedRider()->paymentProfiles();
        return profiles ? std::ranges::count_if(*profiles,
                   [](const auto& p) { return std::dynamic_pointer_cast<rider::RQAlipayPaymentProfile>(p) != nullptr; })
                        : 0;
    }
    // Searches for the text within each event because the recorded string has more around it, as
    // in "flash ... 1". The whole event is returned, so a test can also compare the full string.
    std::vector<std::string> confirmations() const
    {
        std::vector<std::string> found;
        for (const auto& event : events) {
            if (event.find(rider::localized("alipay_account_confirmed")) != std::string::npos)
                found.push_back(event);
        }
        return found;
    }

    std::shared_ptr<WaitingCancels> cancels = std::make_shared<WaitingCancels>();
};

// Pins the count the other tests rely on: after the first and second refresh the account is
// inactive, after the third it is active and gone from the inactive list. If the sandbox's count
// changes, the loops of three below must change with it.
TEST_F(RQAlipayVerificationViewControllerTest, TheSandboxHoldsALinkedAccountInactiveForThreePings)
{
    linkAlipayAccount("ann@example.com");
    refreshRider();
    ASSERT_TRUE(rider::RQSharedRider()->inactivePaymentProfiles());
    EXPECT_EQ(rider::RQSharedRider()->inactivePaymentProfiles()->size(), 1u);
    EXPECT_EQ(activeAlipayAccounts(), 0u);
    refreshRider();
    EXPECT_EQ(activeAlipayAccounts(), 0u);
    refreshRider();
    EXPECT_EQ(activeAlipayAccounts(), 1u);
    EXPECT_TRUE(rider::RQSharedRider()->inactivePaymentProfiles()->empty());
}

TEST_F(RQAlipayVerificationViewControllerTest, PushedOnAStackTheScreenTakesItselfOffOnceTheAccountIsActive)
{
    auto waiting = RQAlipayVerificationViewController::create();
    waiting->setDelegate(cancels);
    push(waiting);
    linkAlipayAccount("ann@example.com");
    // Two refreshes leave the account one short of active, so a screen that left merely because an
    // account is linked would be caught here.
    refreshRider();
    refreshRider();
    settle();
    EXPECT_EQ(navigation->topViewController(), waiting) << "still inactive: the rider waits";
    EXPECT_TRUE(confirmations().empty());

    refreshRider();
    settle();
    // Comparing the whole stack shows that the waiting screen alone was taken off and that root
    // stayed.
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<platform::ViewController>> { root }));
    EXPECT_EQ(confirmations(), (std::vector<std::string> { "flash " + rider::localized("alipay_account_confirmed") + " 1" }));
    EXPECT_EQ(cancels->cancels, 0);
}

TEST_F(RQAlipayVerificationViewControllerTest, TheOnlyScreenOfAPresentedStackHasTheWholeStackDismissed)
{
    auto waiting = RQAlipayVerificationViewController::create();
    // The waiting screen is the container's first and only controller, so there is nothing below
    // it to pop to and the presentation itself has to end.
    auto container = rider::RQNavigationController::create(waiting, rider::RQNavigationController::kBackgroundNone);
    container->setNavigationBarHidden(true);
    present(container);
    linkAlipayAccount("ann@example.com");
    for (int ping = 0; ping < 3; ++ping)
        refreshRider();
    settle();
    EXPECT_FALSE(root->presentedViewController()) << "no empty stack is left on screen";
    EXPECT_EQ(confirmations().size(), 1u);
}

TEST_F(RQAlipayVerificationViewControllerTest, TwoActiveAccountsGiveOneFlash)
{
    auto waiting = RQAlipayVerificationViewController::create();
    push(waiting);
    linkAlipayAccount("ann@example.com");
    linkAlipayAccount("13800138000");
    for (int ping = 0; ping < 3; ++ping)
        refreshRider();
    settle();
    // Without two accounts active at once, a single flash would prove nothing about duplicates, so
    // this is asserted first.
    ASSERT_EQ(activeAlipayAccounts(), 2u);
    EXPECT_EQ(confirmations().size(), 1u);
    // The test's own pointer keeps the screen alive after it left the stack. The second round
    // therefore checks that it remembers having acted, not that it is gone.
    EXPECT_TRUE(waiting->hasConfirmedAccount());
    // A later change of both lists does not act again.
    linkAlipayAccount("bob@example.com");
    for (int ping = 0; ping < 3; ++ping)
        refreshRider();
    settle();
    EXPECT_EQ(confirmations().size(), 1u);
}

TEST_F(RQAlipayVerificationViewControllerTest, OnlyAChangeOfBothListsIsLookedAt)
{
    // The account is active before the screen exists, and creating and pushing the screen does not
    // confirm it. Only the notifications posted below can set it off.
    linkAlipayAccount("ann@example.com");
    for (int ping = 0; ping < 3; ++ping)
        refreshRider();
    ASSERT_EQ(activeAlipayAccounts(), 1u);
    auto waiting = RQAlipayVerificationViewController::create();
    push(waiting);
    // Posts the rider's change notification by hand while the profiles stay as they are, so the
    // list of changed keys is the only difference between the two posts.
    auto post = [](platform::Json keys) {
        platform::NotificationCenter::defaultCenter().post(rider::kRiderPropChangedNotification, rider::RQSharedRider(),
            platform::Json { { rider::kRiderPropChangedKey, std::move(keys) } });
    };
    post({ "paymentProfiles" });
    settle();
    EXPECT_EQ(navigation->topViewController(), waiting);
    EXPECT_TRUE(confirmations().empty());
    post({ "paymentProfiles", "inactivePaymentProfiles" });
    settle();
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(RQAlipayVerificationViewControllerTest, OutsideANavigationStackTheScreenStaysAndCancelIsTheDelegates)
{
    linkAlipayAccount("ann@example.com");
    auto waiting = RQAlipayVerificationViewController::create();
    waiting->setDelegate(cancels);
    // As the window's root the screen has neither a stack to leave nor a presentation to end, so a
    // confirmed account gives the flash and the screen stays.
    window->setRootViewController(waiting);
    settle();
    EXPECT_EQ(waiting->titleBar()->title(), "VERIFY");
    for (int ping = 0; ping < 3; ++ping)
        refreshRider();
    settle();
    EXPECT_EQ(window->rootViewController(), waiting);
    EXPECT_EQ(confirmations().size(), 1u);

    // Cancel only tells the delegate; the screen does not remove itself, even after the account
    // was confirmed.
    tapView(*waiting->titleBar()->leftButton());
    EXPECT_EQ(cancels->cancels, 1);
    EXPECT_EQ(window->rootViewController(), waiting) << "the owner replaces it";
}

TEST_F(RQAlipayVerificationViewControllerTest, LooksRight)
{
    linkAlipayAccount("ann@example.com");
    for (const auto size : kPictureSizes) {
        SCOPED_TRACE(size.width);
        useScreen(size);
        window->setRootViewController(RQAlipayVerificationViewController::create());
        settle();
        expectWindowLooksLike("alipay_verification");
    }
}

// The modal add card's presenter: hears of the added method and dismisses the modal when it asks
// to be closed.
class ModalAddCardPresenter final : public rider::RQModalAddCardViewControllerDelegate, public rider::RQModalViewControllerDelegate {
public:
    // One list serves both delegate interfaces, so the order of the calls can be checked and not
    // just that each came.
    std::vector<std::string> heard;
    void modalAddCardViewControllerDidAddPaymentMethod(rider::RQModalAddCardViewController&) override { heard.push_back("added"); }
    void didCloseModalViewController(rider::RQModalViewController& modal) override
    {
        heard.push_back("closed");
        // The presenter is looked up when the close is asked for; a modal that nobody presents is
        // recorded as closed and nothing is dismissed.
        if (auto presenter = modal.presentingViewController())
            presenter->dismissViewControllerAnimated(platform::Animated::Yes);
    }
};

TEST_F(RQAlipayVerificationViewControllerTest, FromTheModalAddCardAConfirmedAccountIsReportedAndTheModalCloses)
{
    // A mainland China locale: the modal offers Alipay.
    platform::Locale::setCurrentForTesting("zh_CN");
    // The destructor puts the locale back even when an assertion leaves the test early. Being
    // declared before the modal, it runs after the modal's pointer is released.
    struct LocaleBack {
        ~LocaleBack() { platform::Locale::setCurrentForTesting(std::nullopt); }
    } localeBack;
    auto presenter = std::make_shared<ModalAddCardPresenter>();
    auto modal = rider::RQModalAddCardViewController::create();
    modal->setDelegate(presenter);
    modal->setModalDelegate(presenter);
    present(modal);
    ASSERT_TRUE(tavo::test::tap("pay with alipay"));
    settle();
    auto container = std::dynamic_pointer_cast<platform::NavigationController>(modal->presentedViewController());
    ASSERT_TRUE(container);
    auto form = std::dynamic_pointer_cast<rider::RQAddAlipayViewController>(container->topViewController());
    ASSERT_TRUE(form);

    // The characters go to the window one by one, as from a keyboard, with no field tapped first,
    // so the form must already have its input focused.
    for (char c : std::string("13800138000"))
        ASSERT_TRUE(window->insertText(std::string(1, c)));
    settle();
    ASSERT_TRUE(tavo::test::tap(*form->titleBar()->rightButton()));
    ASSERT_TRUE(runUntilAdvancing([&] { return std::dynamic_pointer_cast<RQAlipayVerificationViewController>(container->topViewController()) != nullptr; }));
    settle();
    // With the form replaced rather than covered, the waiting screen is alone in the container,
    // which is the case where the whole stack is dismissed.
    EXPECT_EQ(container->viewControllers().size(), 1u) << "the waiting screen took the form's place";
    EXPECT_TRUE(presenter->heard.empty());

    for (int ping = 0; ping < 3; ++ping)
        refreshRider();
    settle();
    // The added method must be reported before the close, and each just once.
    EXPECT_EQ(presenter->heard, (std::vector<std::string> { "added", "closed" }));
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(confirmations().size(), 1u);
}

} // namespace
} // namespace tavo::test
