/*
 * Checks a payment card list through the rows it builds in a window and through what it reports to
 * its delegate. The fixture puts a new list on screen, lays it out and gives it a recording owner,
 * so a test can read cells straight away, or tap and compare the recorded calls. Row class, height
 * and corners are checked against case tables that vary profile, context and add row. Lists share
 * the fixture's window and owner, so loops remove a list before making the next and clear the
 * calls between taps.
 */
#include "rider/Payment/RQCardListView.h"

#include "CardListTestSupport.h"

#include "rider/Models/Payment/RQRewardsProfile.h"
#include "rider/Payment/RQAmexPaymentProfileCell.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQFlatButton.h"
#include "support/Taps.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQCardListView;
using rider::RQPaymentProfile;

// Records every question and notice of the list; answers the question as told.
class CardListOwner : public rider::RQCardListViewDelegate {
public:
    // Starts empty, meaning the owner has no opinion; the list then goes ahead as it does for
    // true. Only false stops a choice.
    std::optional<bool> answer;
    // One log for questions and notices together, so comparing it also proves their order, as in
    // "should visa-1 0" before "did visa-1 0".
    std::vector<std::string> calls;

    void cardListViewDidSelectPaymentProfile(RQCardListView&, const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t preference) override
    {
        calls.push_back("did " + profile->uuid().value_or("?") + " " + std::to_string(preference));
    }
    void cardListViewDidSelectAddCard(RQCardListView&) override { calls.push_back("add"); }
    std::optional<bool> cardListViewShouldSelectPaymentProfile(
        RQCardListView&, const std::shared_ptr<RQPaymentProfile>& profile, std::uint32_t preference) override
    {
        // The text is the question, the profile's id and the preference number; a profile without
        // an id is logged as "?" instead of failing here.
        calls.push_back("should " + profile->uuid().value_or("?") + " " + std::to_string(preference));
        return answer;
    }
};

class RQCardListViewTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        settleConfirmRider();
    }

    // Returns a list whose rows already exist. The delegate is set before the first layout, and
    // the list is laid out before its table so that the table has its size when it makes its rows.
    std::shared_ptr<RQCardListView> makeList(RQCardListView::PaymentProfiles profiles, unsigned context = rider::kRQCardListContextPaymentMenu,
        bool add = true)
    {
        auto list = RQCardListView::create({ 0, 64, 375, 560 }, std::move(profiles), context, rider::RQRectCorner::AllCorners, add);
        list->setDelegate(owner);
        window().addSubview(list);
        list->layoutIfNeeded();
        list->tableView()->layoutIfNeeded();
        return list;
    }
    static std::shared_ptr<rider::RQCardListViewCell> row(RQCardListView& list, int index)
    {
        // Null when the table has no cell for that row or the cell is of another class, so callers
        // that can't be sure assert before using it.
        return std::dynamic_pointer_cast<rider::RQCardListViewCell>(list.tableView()->cellForRow(platform::IndexPath::forItem(index, 0)));
    }
    static std::shared_ptr<rider::RQPaymentProfileCell> profileRow(RQCardListView& list, int index)
    {
        return std::dynamic_pointer_cast<rider::RQPaymentProfileCell>(row(list, index));
    }
    // Sends a real touch to the row's centre, converted from its superview's coordinates to the
    // window's. The assertion leaves only this helper: after a missing row the calling test runs
    // on and fails on its recorded calls.
    void tapRow(RQCardListView& list, int index)
    {
        auto cell = row(list, index);
        ASSERT_TRUE(cell);
        const auto centre = cell->superview()->convertPoint(cell->center(), nullptr);
        down(centre);
        up(centre);
    }

    std::shared_ptr<CardListOwner> owner = std::make_shared<CardListOwner>();
};

// Rows are the profiles in order, then the add row; the group's outer corners are rounded.
TEST_F(RQCardListViewTest, RowsRoundTheGroupsOuterCornersAndEndWithTheAddRow)
{
    using namespace rider::RQRectCorner;
    // The length of corners is also the expected row count. One card with the add row gives two
    // rows, top corners then bottom corners; a lone row of either kind takes all four, and a
    // middle row has 0.
    struct Case {
        int cards;
        bool add;
        std::vector<unsigned> corners;
    } cases[] = {
        { 1, true, { TopLeft | TopRight, BottomLeft | BottomRight } },
        { 0, true, { AllCorners } },
        { 3, false, { TopLeft | TopRight, 0, BottomLeft | BottomRight } },
        { 1, false, { AllCorners } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cards << " cards, add row " << c.add);
        RQCardListView::PaymentProfiles cards;
        for (int i = 0; i < c.cards; ++i)
            cards.push_back(cardListVisa("visa-" + std::to_string(i), "424" + std::to_string(i)));
        auto list = makeList(cards, rider::kRQCardListContextPaymentMenu, c.add);
        // Must stop the test on a mismatch, because the loop below dereferences a cell for each
        // expected corner entry.
        ASSERT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<int>(c.corners.size()));
        for (std::size_t i = 0; i < c.corners.size(); ++i)
            EXPECT_EQ(row(*list, static_cast<int>(i))->cornersToRound(), c.corners[i]) << "row " << i;
        if (c.add) {
            // Profiles take rows 0 to cards - 1, so the add row's index equals the number of
            // cards.
            auto add = row(*list, c.cards);
            EXPECT_EQ(add->reuseIdentifier(), "add_card_cell");
            EXPECT_EQ(add->textLabel()->text(), "ADD CREDIT CARD");
            EXPECT_EQ(add->accessibilityLabel(), "Add credit card");
            EXPECT_TRUE(add->imageView()->image());
            // Holds with no cards too, where the add row is row 0, so position is not the row
            // index.
            EXPECT_EQ(add->position(), 1);
        }
        for (int i = 0; i < c.cards; ++i)
            EXPECT_EQ(profileRow(*list, i)->cardTitleLabel()->text(), cards[static_cast<std::size_t>(i)]->cellTitleDescription());
        list->removeFromSuperview();
    }
}

// Heights by the rewards programme's state and where the list is shown.
TEST_F(RQCardListViewTest, RowHeightsFollowTheRewardsStateAndTheContext)
{
    using namespace rider;
    // Expected heights of the profile row are multiples of 45. An enrolled, enabled "BE" card gets
    // 90 in the menu and in arrears but 135 for a trip; without enrolment it keeps 90 in the menu
    // and drops to 45 elsewhere.
    struct Case {
        const char* rewardInfo;
        double menu;
        double arrears;
        double trip;
    } cases[] = {
        { "null", 45, 45, 45 },
        { R"({"eligibleFor": "N", "enrolled": true, "enabled": true})", 45, 45, 45 },
        // Rewards are enabled only for an enrolled card.
        { R"({"eligibleFor": "BE", "enrolled": false, "enabled": true})", 90, 45, 45 },
        { R"({"eligibleFor": "BE", "enrolled": true, "enabled": true})", 90, 90, 135 },
        { R"({"eligibleFor": "BE", "enrolled": true, "enabled": false})", 90, 90, 90 },
        { R"({"eligibleFor": "BE", "enrolled": false, "enabled": false})", 90, 45, 45 },
        { R"({"eligibleFor": "E", "enrolled": true, "enabled": true})", 90, 90, 90 },
        { R"({"eligibleFor": "E", "enrolled": false, "enabled": true})", 90, 45, 45 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rewardInfo);
        auto card = cardListAmex(c.rewardInfo);
        ASSERT_TRUE(card);
        const std::pair<unsigned, double> contexts[] = { { kRQCardListContextPaymentMenu, c.menu },
            { kRQCardListContextArrears, c.arrears }, { kRQCardListContextTripPayment, c.trip } };
        // The context is fixed when a list is created, so each one needs a list of its own around
        // the same card.
        for (const auto& [context, height] : contexts) {
            auto list = makeList({ card }, context);
            EXPECT_DOUBLE_EQ(list->tableView()->rectForRow(platform::IndexPath::forItem(0, 0)).height(), height) << "context " << context;
            // The add row must stay at 45 even when the card above it grows to 90 or 135.
            EXPECT_DOUBLE_EQ(list->tableView()->rectForRow(platform::IndexPath::forItem(1, 0)).height(), 45) << "the add row";
            list->removeFromSuperview();
        }
    }
}

// The rewards row shows a card whose programme has something to show in the context: any
// eligible card in the payment menu, an enrolled card anywhere; every other profile the plain row.
TEST_F(RQCardListViewTest, TheRewardsRowShowsCardsInTheProgramme)
{
    using namespace rider;
    // The first three cases use equal rewards data and differ only in context, which shows that an
    // unenrolled card gets the rewards row in the payment menu alone.
    struct Case {
        std::shared_ptr<RQPaymentProfile> profile;
        unsigned context;
        bool amexRow;
    } cases[] = {
        { cardListAmex(R"({"eligibleFor": "BE", "enrolled": false, "enabled": true})"), kRQCardListContextPaymentMenu, true },
        { cardListAmex(R"({"eligibleFor": "BE", "enrolled": false, "enabled": true})"), kRQCardListContextTripPayment, false },
        { cardListAmex(R"({"eligibleFor": "BE", "enrolled": false, "enabled": true})"), kRQCardListContextArrears, false },
        { cardListAmex(R"({"eligibleFor": "E", "enrolled": true, "enabled": true})"), kRQCardListContextArrears, true },
        { cardListPointsAmex(), kRQCardListContextTripPayment, true },
        { cardListAmex(R"({"eligibleFor": "N", "enrolled": false, "enabled": true})"), kRQCardListContextPaymentMenu, false },
        { cardListVisa(), kRQCardListContextPaymentMenu, false },
    };
    for (const auto& c : cases) {
        auto list = makeList({ c.profile }, c.context);
        const auto& cls = list->cellClassForPaymentProfile(*c.profile);
        EXPECT_EQ(cls == RQAmexPaymentProfileCell::cellClass(), c.amexRow) << cls.name << " in context " << c.context;
        auto cell = profileRow(*list, 0);
        // The class name doubles as the reuse identifier, which keeps plain and rewards cells from
        // being reused for one another.
        EXPECT_EQ(cell->reuseIdentifier(), std::string(cls.name));
        // Checks the cell actually built, since the list could name the right class and still
        // create another.
        EXPECT_EQ(static_cast<bool>(std::dynamic_pointer_cast<RQAmexPaymentProfileCell>(cell)), c.amexRow);
        EXPECT_EQ(cell->viewContext(), c.context);
        list->removeFromSuperview();
    }
}

// The chosen profile shows the check mark, unless it has expired: then only the warning.
TEST_F(RQCardListViewTest, TheSelectionShowsTheCheckMarkAndAnExpiredCardTheWarning)
{
    auto visa = cardListVisa();
    auto expired = cardListExpiredMasterCard();
    // Guards the test data: with a card that is still valid, the warning checks below would fail
    // for the wrong reason.
    ASSERT_TRUE(expired->isExpired());
    auto list = makeList({ visa, expired });
    // An equal copy counts as the same profile.
    list->setSelectedPaymentProfile(cardListVisa());
    // The selection changed after makeList had laid out the rows, so the table is laid out again
    // before they are read; profileRow also fetches the cells anew.
    list->tableView()->layoutIfNeeded();
    EXPECT_TRUE(profileRow(*list, 0)->showCheckMark());
    EXPECT_FALSE(profileRow(*list, 0)->selectedImageView()->isHidden());
    EXPECT_TRUE(profileRow(*list, 0)->accessibilityTraits() & platform::AccessibilityTrait::Selected);
    EXPECT_FALSE(profileRow(*list, 1)->showCheckMark());
    EXPECT_TRUE(profileRow(*list, 1)->showExpiredWarning());
    EXPECT_FALSE(profileRow(*list, 1)->expiredImageView()->isHidden());

    // Moving the selection to the expired card takes the mark off the first row without giving it
    // to the second, so no row shows one although a profile is selected.
    list->setSelectedPaymentProfile(expired);
    list->tableView()->layoutIfNeeded();
    EXPECT_FALSE(profileRow(*list, 0)->showCheckMark());
    EXPECT_FALSE(profileRow(*list, 1)->showCheckMark());
    EXPECT_TRUE(profileRow(*list, 1)->selectedImageView()->isHidden());
    EXPECT_TRUE(profileRow(*list, 1)->showExpiredWarning());
    EXPECT_EQ(profileRow(*list, 1)->accessibilityTraits() & platform::AccessibilityTrait::Selected, 0u);
}

// A PayPal row names its account only while the rider has more than one.
TEST_F(RQCardListViewTest, PayPalRowsNameTheirAccountsOnlyWhenThereAreSeveral)
{
    auto home = cardListPayPal("pp-1", "home@example.com");
    auto work = cardListPayPal("pp-2", "work@example.com");
    // The rider's profiles must be in place before makeList, which already lays out the rows and
    // with them their titles.
    rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { home });
    auto single = makeList({ home });
    EXPECT_EQ(profileRow(*single, 0)->cardTitleLabel()->text(), "PAYPAL");
    single->removeFromSuperview();

    rider::RQSharedRider()->setPaymentProfiles(rider::RQRider::PaymentProfiles { home, work });
    auto both = makeList({ home, work });
    EXPECT_EQ(profileRow(*both, 0)->cardTitleLabel()->text(), home->cellTitleDescription());
    EXPECT_EQ(profileRow(*both, 1)->cardTitleLabel()->text(), work->cellTitleDescription());
    // Rules out a false pass: if cellTitleDescription itself returned just "PAYPAL", the two
    // checks above would still hold.
    EXPECT_NE(profileRow(*both, 1)->cardTitleLabel()->text(), "PAYPAL");
}

// A tap asks the owner first; a refusal sends nothing more, and the list never moves the check
// mark itself. The add row only tells.
TEST_F(RQCardListViewTest, ATapAsksTheOwnerThenTellsIt)
{
    auto visa = cardListVisa();
    auto list = makeList({ visa });
    // A missing answer counts as consent, so the first two cases expect the same calls. A plain
    // row tap carries preference 0.
    struct Case {
        std::optional<bool> answer;
        std::vector<std::string> calls;
    } cases[] = {
        { std::nullopt, { "should visa-1 0", "did visa-1 0" } },
        { true, { "should visa-1 0", "did visa-1 0" } },
        { false, { "should visa-1 0" } },
    };
    for (const auto& c : cases) {
        owner->calls.clear();
        owner->answer = c.answer;
        tapRow(*list, 0);
        EXPECT_EQ(owner->calls, c.calls);
        // Stays empty even after the "did" notice: showing the new choice is left to the owner,
        // through setSelectedPaymentProfile.
        EXPECT_FALSE(list->selectedPaymentProfile());
        EXPECT_FALSE(list->tableView()->indexPathForSelectedRow()) << "the row is deselected";
    }
    // The answer is still false from the last case, yet "add" arrives, so the add row is not
    // subject to the owner's refusal.
    owner->calls.clear();
    tapRow(*list, 1);
    EXPECT_EQ(owner->calls, std::vector<std::string> { "add" });
}

// A rewards choice in an Amex row is a choice of its profile with that preference, asked first.
TEST_F(RQCardListViewTest, ARewardsChoiceIsAskedAndToldWithItsPreference)
{
    // The card sits in row 1 behind a Visa, so a choice reported for the wrong row would show up
    // as visa-1.
    auto amex = cardListPointsAmex();
    auto list = makeList({ cardListVisa(), amex }, rider::kRQCardListContextTripPayment);
    auto cell = std::dynamic_pointer_cast<rider::RQAmexPaymentProfileCell>(profileRow(*list, 1));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(tap(*cell->earnPointsButton()));
    // The owner's answer is still unset here, so the choice goes through; earning points is
    // reported as preference 2.
    EXPECT_EQ(owner->calls, (std::vector<std::string> { "should amex-1 2", "did amex-1 2" }));

    owner->calls.clear();
    owner->answer = false;
    // Using points is preference 1. With the answer now false, the question is logged but no
    // notice follows.
    ASSERT_TRUE(tap(*cell->usePointsButton()));
    EXPECT_EQ(owner->calls, std::vector<std::string> { "should amex-1 1" });
}

// The selected rewards row shows the list's preference; other rows show none.
TEST_F(RQCardListViewTest, TheSelectedRewardsRowTakesTheListsPreference)
{
    auto amex = cardListPointsAmex();
    // Needs its own id, "amex-2", so that it doesn't count as the selected profile, and a rewards
    // state that also earns it the rewards row in this context.
    auto other = cardListAmex(R"({"eligibleFor": "BE", "enrolled": true, "enabled": true})", "amex-2");
    auto list = makeList({ amex, other }, rider::kRQCardListContextTripPayment);
    // The preference belongs to the list and is set before any profile is selected; the layout
    // after both calls brings it to the selected row.
    list->setRewardsPreference(rider::kRQRewardsPreferenceUsePoints);
    list->setSelectedPaymentProfile(amex);
    list->tableView()->layoutIfNeeded();
    auto chosen = std::dynamic_pointer_cast<rider::RQAmexPaymentProfileCell>(profileRow(*list, 0));
    auto unchosen = std::dynamic_pointer_cast<rider::RQAmexPaymentProfileCell>(profileRow(*list, 1));
    ASSERT_TRUE(chosen && unchosen);
    EXPECT_EQ(chosen->rewardsPreference(), rider::kRQRewardsPreferenceUsePoints);
    EXPECT_EQ(unchosen->rewardsPreference(), rider::kRQRewardsPreferenceNone);
    // The cell reports to the list, not to the owner, which lets the list ask the owner before it
    // passes a rewards choice on.
    EXPECT_EQ(chosen->delegate().get(), list.get());
}

} // namespace
} // namespace tavo::test
