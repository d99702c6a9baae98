/*
 * Drives the pickup confirmation panel in a test window and checks credits, layout, button taps
 * and rewards tabs. Each test builds a panel through makePanel, which ties it to two objects the
 * fixture keeps: the payment record, where the panel's choices can be read back, and a delegate
 * that logs taps. Tests that touch the screen or measure the panel call settle first, because tap
 * aims at the centre of a view that has been laid out. The table-driven tests reuse the same
 * payment record for their cases and take each panel out of the window before the next.
 */
#include "rider/Request/RQConfirmPickupView.h"

#include "ConfirmTestSupport.h"
#include "ProductPickerTestSupport.h"

#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQCity.h"
#include "rider/Request/RQChangeCreditCardFlatButton.h"
#include "rider/Payment/RQUseCreditsIndicatorView.h"
#include "rider/UI/RQFlatTabButton.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/UITest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQConfirmPickupView;

class PickupTaps : public rider::RQConfirmPickupViewDelegate {
public:
    // Kept in the order of arrival, so one comparison checks both which calls came and their
    // sequence.
    std::vector<std::string> taps;
    void confirmPickupViewSelectCreditCard(RQConfirmPickupView&) override { taps.push_back("card"); }
    void confirmPickupViewFareEstimate(RQConfirmPickupView&) override { taps.push_back("fare estimate"); }
    void confirmPickupViewApplyPromo(RQConfirmPickupView&) override { taps.push_back("promo"); }
};

class RQConfirmPickupViewTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        settleConfirmRider();
    }

    // The panel gets the fixture's own payment record, so a test can change the record after this
    // call and watch the panel react. The starting height of 92 fits the standard layout; settle
    // corrects it for the others.
    std::shared_ptr<RQConfirmPickupView> makePanel(bool newConfirmation = false)
    {
        auto panel = RQConfirmPickupView::create({ 10, 300, 355, 92 }, newConfirmation);
        panel->setDelegate(taps);
        panel->setPaymentInfo(choice);
        window().addSubview(panel);
        return panel;
    }
    // Keeps the origin and width and takes the height the panel asks for. Call it again after a
    // change that adds or removes a row, or later taps use old positions.
    void settle(RQConfirmPickupView& panel)
    {
        auto frame = panel.frame();
        frame.size.height = panel.intrinsicContentSize().height;
        panel.setFrame(frame);
        panel.layoutIfNeeded();
    }
    // A view's centre is given in its superview's coordinates, so the superview converts it; the
    // null target means window coordinates. Nothing here checks that the view took the touch, so
    // the caller has to check the effect.
    void tap(const platform::View& view)
    {
        const auto centre = view.superview()->convertPoint(view.center(), nullptr);
        down(centre);
        up(centre);
    }

    std::shared_ptr<rider::RQPaymentInfo> choice = std::make_shared<rider::RQPaymentInfo>();
    std::shared_ptr<PickupTaps> taps = std::make_shared<PickupTaps>();
};

// Credits start on where the product allows them, unless the profile prefers them off; a rider
// without credit in the city's currency sees no indicator and reads credits as on.
TEST_F(RQConfirmPickupViewTest, AProductStartsCreditsAsItAllowsThem)
{
    struct Case {
        const char* name;
        const char* credit;
        const char* profile;
        bool allowCredits;
        bool indicator;
        // The panel's reading and the request's value are separate columns because they can
        // differ: in the last case the panel reads credits as on while the request holds false.
        bool creditsOn;
        bool useCredits;
    };
    const Case cases[] = {
        { "allowed, a card", "USD", R"({"uuid": "v", "cardType": "Visa"})", true, true, true, true },
        { "allowed, a profile preferring them off", "USD", R"({"uuid": "d", "cardType": "Delegate"})", true, true, false, false },
        { "not allowed", "USD", R"({"uuid": "v", "cardType": "Visa"})", false, true, false, false },
        { "credit in another currency", "EUR", R"({"uuid": "v", "cardType": "Visa"})", true, false, true, true },
        { "no credit, not allowed", nullptr, R"({"uuid": "v", "cardType": "Visa"})", false, false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        giveCredit(c.credit, "$5.00");
        // Credit and profile are in place before the product is set, since the product's arrival
        // is what settles the starting value.
        choice->setPaymentProfile(paymentProfile(c.profile));
        auto panel = makePanel();
        panel->setVehicleView(productFromJson(std::string(R"({"id": 8, "allowCredits": )") + (c.allowCredits ? "true" : "false") + "}"));
        EXPECT_EQ(panel->changeCreditCardButton()->showsUseCreditsToggle(), c.indicator);
        EXPECT_EQ(panel->creditsOn(), c.creditsOn);
        // Comparing with a filled optional also fails when the panel has left the request's value
        // unset.
        EXPECT_EQ(choice->useCredits(), std::optional<bool>(c.useCredits));
        panel->removeFromSuperview();
    }
}

TEST_F(RQConfirmPickupViewTest, TheIndicatorFollowsANewCurrencyOfTheCity)
{
    giveCredit("EUR", "€5.00");
    auto panel = makePanel();
    panel->setVehicleView(productFromJson(R"({"id": 8, "allowCredits": true})"));
    // The rider's credit is in euros and the city does not use them yet, so there is nothing to
    // show.
    EXPECT_FALSE(panel->changeCreditCardButton()->showsUseCreditsToggle());

    rider::RQSharedCityRider()->setCurrencyCode("EUR");
    // The notification lists the changed property by name. The product is not set a second time,
    // so the indicator has to appear through the city's change alone.
    platform::NotificationCenter::defaultCenter().post(
        platform::Notification(rider::kCityPropChangedNotification, nullptr, platform::Json { { rider::kCityPropChangedKey, platform::Json::array({ "currencyCode" }) } }));
    EXPECT_TRUE(panel->changeCreditCardButton()->showsUseCreditsToggle());
}

TEST_F(RQConfirmPickupViewTest, TheLayoutsAndCashOnlyDecideTheRowAndTheHeight)
{
    struct Case {
        const char* name;
        bool newConfirmation;
        bool cashOnly;
        bool row;
        unsigned corners;
        double height;
    };
    using namespace rider::RQRectCorner;
    // With the button row the height is 46 + 46 = 92 and the selector rounds its top corners,
    // leaving the bottom edge to the row. Without the row it is 46 + 4 = 50 and the selector
    // rounds all four.
    const Case cases[] = {
        { "standard", false, false, true, TopLeft | TopRight, 46 + 46 },
        { "standard, cash only", false, true, false, AllCorners, 46 + 4 },
        { "new confirmation", true, false, false, AllCorners, 46 + 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto panel = makePanel(c.newConfirmation);
        panel->setIsCashOnly(c.cashOnly);
        settle(*panel);
        EXPECT_EQ(panel->intrinsicContentSize().height, c.height);
        EXPECT_EQ(panel->changeCreditCardButton()->roundedCorners(), c.corners);
        // A layout may leave the button out or merely hide it; both count as no row.
        const bool rowShows = panel->fareEstimateButton() && !panel->fareEstimateButton()->isHidden();
        EXPECT_EQ(rowShows, c.row);
        EXPECT_EQ(panel->applyPromoButton() && !panel->applyPromoButton()->isHidden(), c.row);
        panel->removeFromSuperview();
    }
}

TEST_F(RQConfirmPickupViewTest, ItsButtonsTellTheDelegateAndAnOffFareEstimateIsDimmed)
{
    auto panel = makePanel();
    settle(*panel);
    tap(*panel->changeCreditCardButton());
    tap(*panel->fareEstimateButton());
    tap(*panel->applyPromoButton());
    EXPECT_EQ(taps->taps, (std::vector<std::string> { "card", "fare estimate", "promo" }));
    EXPECT_EQ(panel->fareEstimateButton()->accessibilityIdentifier(), "fare estimate button");
    EXPECT_EQ(panel->applyPromoButton()->accessibilityIdentifier(), "promo code button");

    panel->setEnableFareEstimateButton(false);
    EXPECT_TRUE(panel->fareEstimateButton()->isDimmed());
    panel->setEnableFareEstimateButton(true);
    EXPECT_FALSE(panel->fareEstimateButton()->isDimmed());
}

// A card whose points can be spent adds the two tabs above the selector; each tab sets the
// preference, and the tabs follow the preference, whoever sets it.
TEST_F(RQConfirmPickupViewTest, APointsCardAddsTheEarnAndSpendTabs)
{
    choice->setPaymentProfile(visaCard());
    auto panel = makePanel();
    settle(*panel);
    EXPECT_FALSE(panel->showsRewardsTabs());
    EXPECT_TRUE(panel->useCardTabButton()->isHidden());
    const double plain = panel->intrinsicContentSize().height;

    // The panel is not told directly: it has to notice the change in the record it shares with the
    // test.
    choice->setPaymentProfile(pointsCard());
    settle(*panel);
    EXPECT_TRUE(panel->showsRewardsTabs());
    EXPECT_FALSE(panel->useCardTabButton()->isHidden());
    EXPECT_FALSE(panel->usePointsTabButton()->isHidden());
    EXPECT_EQ(panel->intrinsicContentSize().height, plain + RQConfirmPickupView::kTabHeight);
    EXPECT_EQ(panel->changeCreditCardButton()->roundedCorners(), 0U) << "the tabs carry the top corners";

    tap(*panel->usePointsTabButton());
    EXPECT_EQ(choice->rewardsPreference(), rider::kRQRewardsPreferenceUsePoints);
    EXPECT_TRUE(panel->usePointsTabButton()->isSelected());
    EXPECT_FALSE(panel->useCardTabButton()->isSelected());

    // Neither tab stands for "no preference", so the last selection stays and the next tap starts
    // from the points tab.
    choice->setRewardsPreference(rider::kRQRewardsPreferenceNone);
    EXPECT_TRUE(panel->usePointsTabButton()->isSelected()) << "no preference leaves the tabs";

    tap(*panel->useCardTabButton());
    EXPECT_EQ(choice->rewardsPreference(), rider::kRQRewardsPreferenceEarnPoints);
    EXPECT_TRUE(panel->useCardTabButton()->isSelected());
    EXPECT_FALSE(panel->usePointsTabButton()->isSelected());
}

} // namespace
} // namespace tavo::test
