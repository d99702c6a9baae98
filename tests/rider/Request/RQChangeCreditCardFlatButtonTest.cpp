/*
 * Checks a flat button that shows how a trip will be paid, with a points face, a card face and a
 * face for no card. The fixture hands the button one payment choice and the tests then change that
 * choice, its expense details or the shared rider, expecting the button to follow without being
 * given the choice again. Further tests cover the height added by a disclosure text, the swap of
 * the change caption for a credits indicator, and the room kept for an expense icon.
 */
#include "rider/Request/RQChangeCreditCardFlatButton.h"

#include "ConfirmTestSupport.h"

#include "rider/Models/Payment/RQExpenseInfo.h"
#include "rider/Models/Payment/RQPaymentInfo.h"
#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Models/RQThirdPartyIdentity.h"
#include "rider/Payment/RQUseCreditsIndicatorView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQChangeCreditCardFlatButton;
using Face = RQChangeCreditCardFlatButton::Face;

class RQChangeCreditCardFlatButtonTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        settleConfirmRider();
        button = RQChangeCreditCardFlatButton::create({ 0, 0, 355, 46 }, rider::RQRectCorner::AllCorners);
        // The choice is handed over once. Later changes are made on the shared object, so a button
        // that merely read it here would fail the tests below.
        button->setPaymentInfo(choice);
        button->layoutIfNeeded();
    }

    std::shared_ptr<rider::RQPaymentInfo> choice = std::make_shared<rider::RQPaymentInfo>();
    std::shared_ptr<RQChangeCreditCardFlatButton> button;
};

// The face follows the choice's profile and rewards preference, through the choice's own changes.
TEST_F(RQChangeCreditCardFlatButtonTest, ShowsTheFaceOfThePaymentChoice)
{
    struct Case {
        const char* name;
        std::shared_ptr<rider::RQPaymentProfile> profile;
        std::uint32_t preference;
        Face face;
        // Null means the expected text is the profile's own description, so a case without a
        // profile must give its text here; otherwise the check below would dereference a null
        // profile.
        const char* text;
    };
    const Case cases[] = {
        { "a points card spending points", pointsCard(), rider::kRQRewardsPreferenceUsePoints, Face::Points, "" },
        { "no profile after points", nullptr, rider::kRQRewardsPreferenceUsePoints, Face::NoCard, "NO CREDIT CARD" },
        { "a points card earning points", pointsCard(), rider::kRQRewardsPreferenceEarnPoints, Face::Card, nullptr },
        { "a plain card", visaCard(), rider::kRQRewardsPreferenceNone, Face::Card, nullptr },
    };
    // The order matters, as the cases share one button. The second removes the profile while the
    // preference still says to use points, so the points face must give way to the empty one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choice->setPaymentProfile(c.profile);
        choice->setRewardsPreference(c.preference);
        EXPECT_EQ(button->face(), c.face);
        const bool points = c.face == Face::Points;
        EXPECT_EQ(button->pointsLabel()->isHidden(), !points);
        EXPECT_EQ(button->rewardsLogoView()->isHidden(), !points);
        EXPECT_EQ(button->cardImageView()->isHidden(), points);
        EXPECT_EQ(button->cardInfoLabel()->isHidden(), points);
        // Checked on the points face too, where the image view is hidden but still has to hold a
        // picture.
        EXPECT_TRUE(button->cardImageView()->image()) << "the profile's picture, or the plain one";
        if (points) {
            // The expected text is uppercased with the current locale, as the button's must be, so
            // the check does not depend on the machine's language.
            EXPECT_EQ(button->pointsLabel()->text(), platform::Locale::current().uppercaseString(c.profile->rewardsProfile()->balanceDescription()));
        } else {
            const std::string expected = c.text ? c.text : c.profile->requestViewDescription();
            EXPECT_EQ(button->cardInfoLabel()->text(), expected);
            // Spoken text is separate from what is drawn: without a card the label is in capitals
            // while the spoken value is in ordinary case.
            EXPECT_EQ(button->accessibilityValue(), c.profile ? c.profile->accessibilityValue() : "No credit card");
        }
    }
}

// The row itself is 46 points high, and a disclosure text adds a band of another 46. Additional
// height is counted on top, so text with 4 extra points gives 46 + 46 + 4 = 96.
TEST_F(RQChangeCreditCardFlatButtonTest, TheDisclosureBandAddsItsHeightOnlyWithText)
{
    struct Case {
        std::optional<std::string> text;
        double additional;
        double height;
    };
    const Case cases[] = {
        { std::nullopt, 0, 46 },
        { std::string(), 4, 50 },
        { std::string("Paid by your organisation"), 0, 92 },
        { std::string("Paid by your organisation"), 4, 96 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        button->setPaymentDisclosureString(c.text);
        button->setAdditionalHeight(c.additional);
        // Read before the frame is set, so the height must come from the text and the additional
        // height, not from the button's present size.
        EXPECT_EQ(button->intrinsicContentSize().height, c.height);
        button->setFrame({ 0, 0, 355, c.height });
        button->layoutIfNeeded();
        // What remains after the row and the additional height belongs to the label: 96 - 46 - 4 =
        // 46 with text, and 46 - 46 - 0 = 0 without.
        EXPECT_EQ(button->disclosureLabel()->frame().height(), c.height - 46 - c.additional);
    }
}

// With credits the button is two elements to a screen reader: the payment row cut short of the
// indicator, and the indicator; without, one.
TEST_F(RQChangeCreditCardFlatButtonTest, TheCreditsIndicatorTakesThePlaceOfTheChangeCaption)
{
    choice->setPaymentProfile(visaCard());
    EXPECT_TRUE(button->isAccessibilityElement());
    EXPECT_FALSE(button->changeLabel()->isHidden());
    EXPECT_TRUE(button->useCreditsIndicatorView()->isHidden());

    button->setShowsUseCreditsToggle(true);
    // The width checked below depends on where the indicator is placed, so the layout has to run
    // after the toggle.
    button->layoutIfNeeded();
    EXPECT_TRUE(button->changeLabel()->isHidden());
    EXPECT_FALSE(button->useCreditsIndicatorView()->isHidden());
    // The button stops being an element itself so that its two parts can be reached one by one.
    EXPECT_FALSE(button->isAccessibilityElement());
    const auto& row = button->paymentRowAccessibilityElement();
    EXPECT_TRUE(row->isAccessibilityElement());
    EXPECT_TRUE(button->useCreditsIndicatorView()->isAccessibilityElement());
    EXPECT_EQ(row->accessibilityLabel(), "Credit card");
    EXPECT_EQ(row->accessibilityValue(), choice->paymentProfile()->accessibilityValue());
    // The row's element starts at the left edge and ends 5 points before the indicator, so the two
    // do not overlap.
    EXPECT_DOUBLE_EQ(row->frame().width(), button->useCreditsIndicatorView()->frame().minX() - 5);

    // The indicator follows the choice.
    choice->setUseCredits(true);
    EXPECT_TRUE(button->useCreditsIndicatorView()->isOn());
    choice->setUseCredits(false);
    EXPECT_FALSE(button->useCreditsIndicatorView()->isOn());

    button->setShowsUseCreditsToggle(false);
    EXPECT_TRUE(button->isAccessibilityElement());
    // The same element as before must step back once the button speaks for itself again, or the
    // payment would be read twice.
    EXPECT_FALSE(row->isAccessibilityElement());
}

// The expense icon takes room only on the card face of a rider linked to the expense service
// whose trip is expensed; a later change of the flag only shows or hides it.
TEST_F(RQChangeCreditCardFlatButtonTest, TheExpenseIconShowsForAnExpensedTrip)
{
    auto expense = std::make_shared<rider::RQExpenseInfo>(std::nullopt, std::string("Client visit"), true, false);
    choice->setExpenseInfo(expense);
    choice->setPaymentProfile(visaCard());
    // Width and hidden flag are decided separately. The trip is expensed, so the view is not
    // hidden, but without a linked rider it is given no room.
    EXPECT_EQ(button->expenseServiceIconWidth(), 0) << "the rider is not linked to the expense service";
    EXPECT_FALSE(button->expenseServiceIconView()->isHidden());

    rider::RQSharedRider()->setThirdPartyIdentities(
        rider::RQPerson::ThirdPartyIdentities { { "concur", std::make_shared<rider::RQThirdPartyIdentity>() } });
    // The link is made on the shared rider, not on the choice. The width is read after the profile
    // and preference change, which are changes the button follows.
    choice->setPaymentProfile(pointsCard());
    choice->setRewardsPreference(rider::kRQRewardsPreferenceUsePoints);
    EXPECT_EQ(button->expenseServiceIconWidth(), 0) << "no room beside the points";
    choice->setRewardsPreference(rider::kRQRewardsPreferenceEarnPoints);
    EXPECT_GT(button->expenseServiceIconWidth(), 0);

    // Changes the expense details directly, without setting them on the choice again, so the
    // button must be following that object as well.
    expense->setExpensingTrip(false);
    EXPECT_TRUE(button->expenseServiceIconView()->isHidden());
    EXPECT_GT(button->expenseServiceIconWidth(), 0) << "the width stays what the face decided";
    expense->setExpensingTrip(true);
    EXPECT_FALSE(button->expenseServiceIconView()->isHidden());
}

} // namespace
} // namespace tavo::test
