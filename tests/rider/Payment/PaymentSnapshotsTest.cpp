// Review snapshots of the payment views as a rider sees them: the card list with an expired card
// and a rewards row, the credits row, and the payment menu with credit and free rides.

#include "CardListTestSupport.h"

#include "rider/Payment/RQCardListView.h"
#include "rider/Payment/RQPaymentViewController.h"
#include "rider/Payment/RQPaymentWindowSeam.h"
#include "rider/Payment/RQSelectCreditCardModalViewController.h"
#include "rider/Payment/RQUseCreditsIndicatorView.h"
#include "rider/Payment/RQUseCreditsToggleView.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQNavigationController.h"

#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "support/Snapshots.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

// Builds the payment views from fixed profiles, credits and rides, lays them out and compares what
// is drawn with named pictures. Two tests put single views into the fixture's window and draw only
// those views. The other two fill the shared rider first, then install a whole screen in a window
// of each phone size and draw the screen. Data has to be in place before layout, and layout has to
// be done before drawing, because the picture shows whatever state the views hold at that moment.
class PaymentSnapshotsTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        settleConfirmRider();
    }
    void TearDown() override
    {
        // The extra window goes before the base fixture takes down the platform it was created on.
        m_sized.reset();
        UITest::TearDown();
    }

    // Each size is paired with the text that ends its picture's file name and labels a failure in
    // the loop.
    static constexpr std::pair<platform::Size, const char*> kSizes[] = {
        { platform::Screen::kSize375x667, "375x667" },
        { platform::Screen::kSize320x568, "320x568" },
    };
    // The phone's screen at `size` with a window of its own over the fixture's, which the
    // picture of the whole screen shows.
    platform::Window& windowOfSize(platform::Size size)
    {
        platform::Screen::main().setSize(size);
        m_sized = platform::Window::create(platform::Screen::main().bounds());
        m_sized->makeKeyAndVisible();
        return *m_sized;
    }

private:
    std::shared_ptr<platform::Window> m_sized;
};

TEST_F(PaymentSnapshotsTest, CardListWithAnExpiredCardAndARewardsRow)
{
    // Kept in a variable so that the profile selected below is the same object as the one in the
    // list.
    auto visa = cardListVisa();
    auto list = rider::RQCardListView::create({ 0, 0, 375, 400 },
        { visa, cardListExpiredMasterCard(), cardListPointsAmex(), cardListPayPal("pp-1", "me@example.com") },
        rider::kRQCardListContextPaymentMenu, rider::RQRectCorner::AllCorners, true);
    list->setBackgroundColor(rider::RQColor::tavoGrey20());
    list->setSelectedPaymentProfile(visa);
    window().addSubview(list);
    list->layoutIfNeeded();
    list->tableView()->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderView(*list), snapshotsBeside(__FILE__), "card_list_expired_and_rewards.png");

    // In the picker the rewards row offers its two choices.
    auto picker = rider::RQCardListView::create({ 0, 0, 375, 300 }, { visa, cardListPointsAmex() },
        rider::kRQCardListContextTripPayment, rider::RQRectCorner::AllCorners, true);
    picker->setBackgroundColor(rider::RQColor::tavoGrey20());
    picker->setRewardsPreference(2);
    // This call makes a second Amex object, distinct from the one in the list but with the same
    // uuid, "amex-1".
    picker->setSelectedPaymentProfile(cardListPointsAmex());
    window().addSubview(picker);
    picker->layoutIfNeeded();
    picker->tableView()->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderView(*picker), snapshotsBeside(__FILE__), "card_list_rewards_choice.png");
}

TEST_F(PaymentSnapshotsTest, CreditsRowAndBadge)
{
    auto holder = platform::View::create({ 0, 0, 375, 120 });
    holder->setBackgroundColor(rider::RQColor::tavoGrey20());
    // The row is inset by 10 on both sides: 375 - 2 * 10 = 355.
    auto on = rider::RQUseCreditsToggleView::create({ 10, 10, 355, 46 });
    on->setCreditBalance("$12.00");
    on->setCreditsSwitchOn(true);
    holder->addSubview(on);
    auto badgeOn = rider::RQUseCreditsIndicatorView::create({ 10, 70, 0, 21 });
    badgeOn->setText("CREDITS");
    // The badge starts with zero width and is measured only once its text is set, so the frame
    // fits the word. Its on state is left as created.
    badgeOn->setFrame({ 10, 70, badgeOn->sizeThatFits({}).width, 21 });
    holder->addSubview(badgeOn);
    auto badgeOff = rider::RQUseCreditsIndicatorView::create({ 0, 70, 0, 21 });
    badgeOff->setText("CREDITS");
    // Switched off before measuring, so the width is taken in the state that is drawn; x = 120
    // then places it to the right of the first badge.
    badgeOff->setOn(false);
    badgeOff->setFrame({ 120, 70, badgeOff->sizeThatFits({}).width, 21 });
    holder->addSubview(badgeOff);
    window().addSubview(holder);
    holder->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderView(*holder), snapshotsBeside(__FILE__), "credits_toggle_and_badge.png");
}

TEST_F(PaymentSnapshotsTest, PaymentMenuWithCreditAndFreeRides)
{
    rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { cardListVisa(), cardListPointsAmex() });
    rider::RQSharedRider()->setReferralCode(std::string("jane42"));
    // Amounts are ready-made display strings, so two currencies can stand side by side without any
    // conversion here.
    giveCardListCredit({ { "US Dollars", "$12.00" }, { "Euro", "€3.50" } });
    giveCardListFreeRides({ { "Welcome rides", 2 } });
    // No panel beside the menu here to show partially.
    rider::RQPaymentWindowSeam::shared().showForegroundViewControllerPartially = [](bool) { };
    for (const auto& [size, name] : kSizes) {
        SCOPED_TRACE(name);
        auto& shown = windowOfSize(size);
        // Both controllers are built anew on each pass, so no layout from 375x667 carries over
        // into the 320x568 picture.
        shown.setRootViewController(rider::RQNavigationController::create(rider::RQPaymentViewController::create(), rider::RQNavigationController::kBackgroundNone));
        shown.layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), std::string("payment_menu_credit_and_free_rides_") + name + ".png");
    }
}

TEST_F(PaymentSnapshotsTest, PaymentPickerWithCredits)
{
    auto visa = cardListVisa();
    // The same Visa object is in the rider's list and selected in the picker below.
    rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { visa, cardListPointsAmex(), cardListDelegate() });
    giveCardListCredit({ { "USD", "$12.00" } });
    for (const auto& [size, name] : kSizes) {
        SCOPED_TRACE(name);
        auto picker = rider::RQSelectCreditCardModalViewController::create();
        picker->setSelectedCard(visa);
        // Credits are switched on explicitly, and all three settings are made before the picker
        // becomes the root controller and is laid out.
        picker->setCreditsOn(true);
        picker->setNewConfirmationEnabled(true);
        auto& shown = windowOfSize(size);
        shown.setRootViewController(picker);
        shown.layoutIfNeeded();
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), std::string("payment_picker_credits_") + name + ".png");
    }
}

} // namespace
} // namespace tavo::test
