/*
 * Lays out one payment row at a time and checks which rewards controls it shows, which radio row
 * is selected and where its pictures sit. makeRow creates the cell, gives it a profile, a
 * preference and a delegate, puts it in the test window and lays it out before a test reads its
 * labels or frames. Taps come back through the shared RewardsChoices, whose list is compared in
 * the order of the taps. A test that changes the cell afterwards lays it out again before it
 * looks.
 */
#include "rider/Payment/RQAmexPaymentProfileCell.h"

#include "CardListTestSupport.h"

#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/UI/RQButton.h"
#include "support/Taps.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQAmexPaymentProfileCell;

// Keeps the reported preferences in the order they arrive and leaves the cell alone, so a change
// of selection seen in a test cannot have come from this delegate.
class RewardsChoices : public rider::RQAmexPaymentProfileCellDelegate {
public:
    std::vector<std::uint32_t> choices;
    void paymentProfileCellRewardsPreferenceTypeSelected(RQAmexPaymentProfileCell&, std::uint32_t preference) override
    {
        choices.push_back(preference);
    }
};

class RQAmexPaymentProfileCellTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        settleConfirmRider();
    }
    // A row of `height` in `context` showing `profile`, laid out.
    std::shared_ptr<RQAmexPaymentProfileCell> makeRow(
        const std::shared_ptr<rider::RQPaymentProfile>& profile, unsigned context, double height, std::uint32_t preference = 0)
    {
        // The context goes in when the cell is made, so a test of several contexts makes a new
        // cell for each.
        auto cell = rider::RQMakePaymentProfileCell<RQAmexPaymentProfileCell>(RQAmexPaymentProfileCell::cellReuseIdentifier(), context);
        cell->setFrame({ 0, 0, 375, height });
        // Profile and preference are both set before the layout below, so one pass shows them
        // together.
        cell->setPaymentProfile(profile);
        cell->setRewardsPreference(preference);
        // The fixture holds the recorder for the whole test, so it outlives the cell's use of it
        // whatever kind of reference the cell keeps.
        cell->setDelegate(choices);
        window().addSubview(cell);
        cell->layoutIfNeeded();
        return cell;
    }

    std::shared_ptr<RewardsChoices> choices = std::make_shared<RewardsChoices>();
};

// The information line of an enrolled card, by its eligibility, the list's context and whether
// rewards are enabled; a card that is not enrolled shows the invitation instead.
TEST_F(RQAmexPaymentProfileCellTest, TheInformationLineFollowsEligibilityContextAndEnabled)
{
    using namespace rider;
    // The info text doubles as a switch: when it is empty the line and the logo must be hidden and
    // the two invitation labels shown, and when it is set the other way round.
    struct Case {
        const char* eligibility;
        bool enrolled;
        bool enabled;
        unsigned context;
        std::string info; // "" when the line is hidden (the invitation shows)
        bool radioRows;
    } cases[] = {
        { "E", true, true, kRQCardListContextTripPayment, "EARNING 2X POINTS", false },
        { "E", true, false, kRQCardListContextPaymentMenu, "EARNING 2X POINTS", false },
        { "BE", true, true, kRQCardListContextTripPayment, "BALANCE 12,345 ($123 ON TAVO)", true },
        { "BE", true, false, kRQCardListContextTripPayment, "EARNING 2X POINTS", false },
        { "BE", true, true, kRQCardListContextArrears, "EARNING 2X POINTS", false },
        { "BE", true, true, kRQCardListContextPaymentMenu, "EARN 2X POINTS OR USE POINTS", false },
        { "BE", true, false, kRQCardListContextPaymentMenu, "EARNING 2X POINTS", false },
        { "BE", false, true, kRQCardListContextPaymentMenu, "", false },
        { "E", false, true, kRQCardListContextTripPayment, "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.eligibility << (c.enrolled ? " enrolled" : " not enrolled") << (c.enabled ? " enabled" : "")
                                          << " context " << c.context);
        // The same balance goes into every card, so only the flags and the context decide whether
        // it is shown. With "BE", enrolled and enabled in the trip payment list, 12345 and 123
        // appear as "12,345" and "$123"; with enabled false the same card shows the earning text.
        auto card = cardListAmex(std::string(R"({"eligibleFor": ")") + c.eligibility + R"(", "enrolled": )" + (c.enrolled ? "true" : "false")
            + R"(, "enabled": )" + (c.enabled ? "true" : "false")
            + R"(, "balance": {"rewards_amount": 12345, "currency_amount": 123, "currency_code": "USD"}})");
        ASSERT_TRUE(card);
        auto cell = makeRow(card, c.context, 135);
        EXPECT_EQ(cell->rewardsInfoLabel()->isHidden(), c.info.empty());
        EXPECT_EQ(cell->rewardsLogoImageView()->isHidden(), c.info.empty());
        EXPECT_EQ(cell->rewardsForRidesLabel()->isHidden(), !c.info.empty());
        EXPECT_EQ(cell->learnMoreLabel()->isHidden(), !c.info.empty());
        if (!c.info.empty())
            EXPECT_EQ(cell->rewardsInfoLabel()->text(), c.info);
        else
            EXPECT_EQ(cell->rewardsForRidesLabel()->text(), "GET 2X POINTS");
        // The radio rows are expected in a single case, where an enrolled and enabled "BE" card is
        // shown for a trip payment.
        EXPECT_EQ(!cell->earnPointsButton()->isHidden(), c.radioRows);
        EXPECT_EQ(!cell->usePointsButton()->isHidden(), c.radioRows);
        // Each case adds its row at the same frame, so the old one leaves the window before the
        // next arrives.
        cell->removeFromSuperview();
    }
}

// The radio row matching the preference is selected; a tap only reports, and the rows change
// once the preference is set again.
TEST_F(RQAmexPaymentProfileCellTest, RadioRowsShowThePreferenceAndOnlyReportTaps)
{
    using namespace rider;
    // The inner pair is the earn row first, then the use row, so None leaves both unselected.
    const std::pair<std::uint32_t, std::pair<bool, bool>> cases[] = {
        { kRQRewardsPreferenceNone, { false, false } },
        { kRQRewardsPreferenceUsePoints, { false, true } },
        { kRQRewardsPreferenceEarnPoints, { true, false } },
    };
    for (const auto& [preference, selected] : cases) {
        auto cell = makeRow(cardListPointsAmex(), kRQCardListContextTripPayment, 135, preference);
        EXPECT_EQ(cell->earnPointsButton()->isSelected(), selected.first) << preference;
        EXPECT_EQ(cell->usePointsButton()->isSelected(), selected.second) << preference;
        // A height of 135 is three rows of 45: the card from 0, earning from 45 and using from 90.
        EXPECT_DOUBLE_EQ(cell->earnPointsButton()->frame().y(), 45);
        EXPECT_DOUBLE_EQ(cell->usePointsButton()->frame().y(), 90);
        cell->removeFromSuperview();
    }

    auto cell = makeRow(cardListPointsAmex(), kRQCardListContextTripPayment, 135, kRQRewardsPreferenceNone);
    ASSERT_TRUE(tap(*cell->earnPointsButton()));
    ASSERT_TRUE(tap(*cell->usePointsButton()));
    EXPECT_EQ(choices->choices, (std::vector<std::uint32_t> { kRQRewardsPreferenceEarnPoints, kRQRewardsPreferenceUsePoints }));
    // Laid out after the taps, so that a selection the cell had made by itself would show here;
    // the preference must still be None.
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->rewardsPreference(), kRQRewardsPreferenceNone);
    EXPECT_FALSE(cell->earnPointsButton()->isSelected());
    cell->setRewardsPreference(kRQRewardsPreferenceEarnPoints);
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->earnPointsButton()->isSelected());

    // A reused row forgets its delegate.
    cell->prepareForReuse();
    EXPECT_FALSE(cell->delegate());
}

// Whatever the row's height, the card's picture, the check mark and the warning stay on its
// first row; in the menu the logo and the information line sit below it.
TEST_F(RQAmexPaymentProfileCellTest, PicturesStayOnTheFirstRow)
{
    // In the menu the height of 90 is two rows of 45, the card above and the rewards below.
    auto cell = makeRow(cardListPointsAmex(), rider::kRQCardListContextPaymentMenu, 90);
    cell->setShowCheckMark(true);
    cell->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->imageView()->frame().midY(), 22.5);
    // The centre of a 45 point row is 22.5; half a point of leeway lets these two pictures centre
    // anywhere from 22 to 23.
    EXPECT_NEAR(cell->selectedImageView()->frame().midY(), 22.5, 0.5);
    EXPECT_NEAR(cell->expiredImageView()->frame().midY(), 22.5, 0.5);
    EXPECT_DOUBLE_EQ(cell->cardTitleLabel()->frame().height(), 45);
    // The logo starts 10 points under the first row, 45 + 10, and the information line must fit
    // between the logo's bottom and the row's end at 90.
    EXPECT_DOUBLE_EQ(cell->rewardsLogoImageView()->frame().y(), 55);
    EXPECT_GT(cell->rewardsInfoLabel()->frame().y(), cell->rewardsLogoImageView()->frame().maxY());
    EXPECT_LE(cell->rewardsInfoLabel()->frame().maxY(), 90);
}

} // namespace
} // namespace tavo::test
