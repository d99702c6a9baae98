/*
 * Runs the rider's payment screen on a navigation stack in a test window and checks its card list,
 * footer and pushed screens. Test data goes into the shared rider first; the screen takes it up
 * when it is built or when a rider-changed notification is posted. Two shared seams are replaced
 * with lambdas that record what the screen asked for. Slides run on a test clock, which the tests
 * advance to finish one transition before starting the next.
 */
#include "rider/Payment/RQPaymentViewController.h"

#include "CardListTestSupport.h"

#include "rider/Models/Payment/RQWalletPaymentProfiles.h"
#include "rider/Payment/RQAddCardViewController.h"
#include "rider/Payment/RQPaymentProfileViewController.h"
#include "rider/Payment/RQPaymentScreensSeam.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/RQViewController.h"
#include "support/Taps.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQPaymentViewController;

// Gives the tests a rider with one Visa profile and records of the calls that leave the screen.
// The lambdas in SetUp capture this fixture, so they must not run once it is destroyed.
class RQPaymentViewControllerTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        settleConfirmRider();
        // Replaces the whole profile list, so row 0 of the card list is the Visa and row 1 the add
        // row unless a test sets other profiles before show().
        rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { cardListVisa() });
        rider::RQSharedRider()->setReferralCode(std::string("jane42"));
        rider::RQPaymentWindowSeam::shared().showForegroundViewControllerPartially = [this](bool) { ++foregroundShown; };
        // Hands back a plain view controller for a screen requested by name and keeps the name, so
        // a test can tell what was opened without the real screen.
        rider::RQPaymentScreensSeam::shared().makePlaceholderViewController
            = [this](const std::string& name, rider::RQPaymentScreensSeam::ModalDelegate) {
                  pushed.push_back(name);
                  return std::make_shared<platform::ViewController>();
              };
    }

    void TearDown() override
    {
        // What is still sliding ends before the screens go.
        clock().advance(std::chrono::seconds(2));
        UITest::TearDown();
    }

    // Builds the stack with the menu at the bottom and the payment screen above it, two
    // controllers deep, which is why the tests expect three after a further push. The rider's data
    // must be set before this call if the first build of the screen is to see it.
    std::shared_ptr<RQPaymentViewController> show()
    {
        auto menu = std::make_shared<rider::RQViewController>();
        navigation = rider::RQNavigationController::create(menu, rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        window().setRootViewController(navigation);
        auto screen = RQPaymentViewController::create();
        navigation->pushViewController(screen, platform::Animated::No);
        window().layoutIfNeeded();
        // The push slides the screen in over the menu's.
        clock().advance(std::chrono::seconds(1));
        return screen;
    }
    static void riderChanged()
    {
        platform::NotificationCenter::defaultCenter().post(rider::kRiderPropChangedNotification, rider::RQSharedRider());
    }
    // The texts of the credit rows, "caption=amount" each.
    static std::vector<std::string> creditRows(const RQPaymentViewController& screen)
    {
        std::vector<std::string> rows;
        for (const auto& view : screen.creditBalanceView()->subviews()) {
            // The heading is a subview here as well as the rows. Counting accessible views leaves
            // it out; a heading that became an accessibility element would turn up as an extra
            // row.
            if (view->isAccessibilityElement())
                rows.push_back(view->accessibilityLabel() + "=" + view->accessibilityValue());
        }
        return rows;
    }

    std::shared_ptr<rider::RQNavigationController> navigation;
    std::vector<std::string> pushed;
    int foregroundShown = 0;
};

TEST_F(RQPaymentViewControllerTest, TheScreenListsTheProfilesUnderItsTitleBar)
{
    auto screen = show();
    EXPECT_EQ(screen->titleBar()->title(), "PAYMENT");
    EXPECT_EQ(screen->titleBar()->backgroundSchema(), rider::RQTitleBar::kBackgroundSchemaWhite);
    EXPECT_TRUE(screen->titleBar()->leftButtonVisible());
    const auto list = screen->cardListView()->frame();
    EXPECT_DOUBLE_EQ(list.y(), rider::RQTitleBar::height());
    EXPECT_DOUBLE_EQ(list.height(), screen->view()->bounds().height() - rider::RQTitleBar::height() - RQPaymentViewController::kCardListBottomGap);
    EXPECT_EQ(screen->cardListView()->viewContext(), rider::kRQCardListContextPaymentMenu);
    EXPECT_TRUE(screen->cardListView()->showsAddButton());
    EXPECT_EQ(screen->cardListView()->paymentProfiles().size(), 1u);
    EXPECT_EQ(screen->cardListView()->delegate(), screen);

    ASSERT_TRUE(tap(*screen->titleBar()->leftButton()));
    EXPECT_EQ(navigation->topViewController(), navigation->viewControllers().front());
}

// The Apple Pay profile never shows in the list: a rider who has only it sees only the add row.
TEST_F(RQPaymentViewControllerTest, ApplePayStaysOutOfTheList)
{
    rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { rider::RQApplePayPaymentProfile::sharedInstance() });
    auto screen = show();
    EXPECT_TRUE(screen->cardListView()->paymentProfiles().empty());
    auto table = screen->cardListView()->tableView();
    // With no profile the add row moves up to index 0. It is then first and last row at once, so
    // its corners are all rounded.
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    auto add = std::dynamic_pointer_cast<rider::RQTableViewCell>(table->cellForRow(platform::IndexPath::forItem(0, 0)));
    ASSERT_TRUE(add);
    EXPECT_EQ(add->cornersToRound(), rider::RQRectCorner::AllCorners);
}

// One balance is "CREDIT BALANCE" without a heading; several have the heading and their names;
// none shows neither rows nor the invitation, and the footer is empty.
TEST_F(RQPaymentViewControllerTest, CreditBalancesAndTheInvitation)
{
    // One screen lives through all the cases, so each also checks that leftovers are gone: the
    // last has to drop the heading, rows and invitation that the second put up.
    auto screen = show();
    struct Case {
        std::vector<std::pair<std::string, std::string>> balances;
        bool none;
        std::vector<std::string> rows;
        bool heading;
    } cases[] = {
        { { { "USD", "$12.00" } }, false, { "CREDIT BALANCE=$12.00" }, false },
        { { { "US Dollars", "$12.00" }, { "Euro", "€3.50" } }, false, { "US DOLLARS=$12.00", "EURO=€3.50" }, true },
        { {}, true, {}, false },
    };
    for (const auto& c : cases) {
        giveCardListCredit(c.balances, c.none);
        riderChanged();
        // Names come out in capitals, "Euro" as "EURO", while a lone balance loses its name: "USD"
        // is shown as "CREDIT BALANCE".
        EXPECT_EQ(creditRows(*screen), c.rows);
        EXPECT_EQ(static_cast<bool>(screen->creditBalanceHeading()), c.heading);
        if (c.heading) {
            EXPECT_EQ(screen->creditBalanceHeading()->superview(), screen->creditBalanceView());
            // Below the heading come 14 points and 25 for each row, so two balances make the view
            // 64 taller than its heading.
            EXPECT_DOUBLE_EQ(screen->creditBalanceView()->frame().height(),
                screen->creditBalanceHeading()->frame().height() + 14 + 25 * 2);
        }
        EXPECT_EQ(static_cast<bool>(screen->inviteView()), !c.rows.empty());
        if (screen->inviteView()) {
            EXPECT_EQ(screen->inviteView()->accessibilityLabel(), "Invite friends to earn ride credits.. Code: JANE42");
            EXPECT_DOUBLE_EQ(screen->inviteView()->frame().y(), screen->creditBalanceView()->frame().maxY() + 18);
            EXPECT_DOUBLE_EQ(screen->footerView()->frame().height(), screen->inviteView()->frame().maxY());
        } else {
            EXPECT_DOUBLE_EQ(screen->footerView()->frame().height(), 0);
        }
        EXPECT_EQ(screen->cardListView()->tableView()->tableFooterView(), screen->footerView());
    }
}

// The free rides follow the rider at every change: a list for the balances there are, none once
// they are gone; and the footer holds the list even without credit.
TEST_F(RQPaymentViewControllerTest, FreeRidesFollowTheRiderAndTheFooterHoldsThem)
{
    giveCardListCredit({}, true);
    giveCardListFreeRides({ { "Welcome rides", 2 } });
    auto screen = show();
    auto rides = screen->promotionListView();
    ASSERT_TRUE(rides);
    EXPECT_EQ(rides->superview(), screen->footerView());
    EXPECT_EQ(read(*rides), "2 free rides");
    // From the top: the list starts at 20 and is 64 high, so it ends at 84, and the credit view
    // follows 26 further down at 110. The width leaves 10 on either side.
    EXPECT_DOUBLE_EQ(rides->frame().height(), 64);
    EXPECT_DOUBLE_EQ(rides->frame().x(), 10);
    EXPECT_DOUBLE_EQ(rides->frame().width(), screen->footerView()->bounds().width() - 20);
    EXPECT_GE(screen->footerView()->frame().height(), rides->frame().maxY());
    EXPECT_DOUBLE_EQ(rides->frame().y(), 20) << "clear of the last row";
    EXPECT_DOUBLE_EQ(screen->creditBalanceView()->frame().y(), rides->frame().maxY() + 26);

    // The counts are added up over the balances, 1 + 3 giving "4 free rides", in a new view. The
    // variable rides still holds the old one, so the two pointers cannot match through a reused
    // address.
    giveCardListFreeRides({ { "Welcome rides", 1 }, { "Weekend", 3 } });
    riderChanged();
    window().layoutIfNeeded();
    ASSERT_TRUE(screen->promotionListView());
    EXPECT_NE(screen->promotionListView(), rides);
    EXPECT_EQ(read(*screen->promotionListView()), "4 free rides");
    EXPECT_FALSE(rides->superview()) << "the old list is gone";

    giveCardListFreeRides({});
    riderChanged();
    EXPECT_FALSE(screen->promotionListView());
    for (const auto& view : screen->footerView()->subviews())
        EXPECT_FALSE(std::dynamic_pointer_cast<rider::RQPromotionListView>(view));
    // Without a list the credit view moves up to its gap of 26, and with neither credit nor rides
    // the footer collapses to nothing.
    EXPECT_DOUBLE_EQ(screen->creditBalanceView()->frame().y(), 26);
    EXPECT_DOUBLE_EQ(screen->footerView()->frame().height(), 0);
}

// The add row, a profile and the free rides each open their screen on the menu's navigation.
TEST_F(RQPaymentViewControllerTest, RowsOpenTheirScreens)
{
    // With this seam unset, the trip balance screen comes from the placeholder factory in SetUp,
    // which records its name.
    expectUnsetSeam("RQPaymentScreensSeam.makeTripBalanceViewController");
    giveCardListFreeRides({ { "Welcome rides", 2 } });
    auto screen = show();
    auto& list = *screen->cardListView();
    // Each opens over this screen; the rider comes back before the next.
    const auto back = [&] {
        // The first wait lets the push finish before the pop starts; the second lets the return
        // finish before the next tap.
        clock().advance(std::chrono::seconds(1));
        navigation->popToViewController(screen, platform::Animated::No);
        clock().advance(std::chrono::seconds(1));
    };
    ASSERT_TRUE(tapRow(*list.tableView(), platform::IndexPath::forItem(1, 0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQAddCardViewController>(navigation->topViewController()));
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    back();
    ASSERT_TRUE(tap(*screen->promotionListView()));
    EXPECT_EQ(pushed, (std::vector<std::string> { "RQTripBalanceViewController" }));
    EXPECT_EQ(navigation->viewControllers().size(), 3u);
    back();
    ASSERT_TRUE(tapRow(*list.tableView(), platform::IndexPath::forItem(0, 0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQPaymentProfileViewController>(navigation->topViewController()))
        << "the profile's detail screen";
    EXPECT_EQ(navigation->viewControllers().size(), 3u);

    // Back on the menu (a card's screen may have hidden the request screen beside the menu), the
    // request screen shows partially again.
    const int shownBefore = foregroundShown;
    back();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_GT(foregroundShown, shownBefore);
}

} // namespace
} // namespace tavo::test
