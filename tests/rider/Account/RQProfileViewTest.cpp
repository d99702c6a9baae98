// The profile's list on its own: which rows show for which switches, and what a tap on each row
// tells the screen. The trip history keeps its row where neither social row shows.

#include "platform/ui/UITest.h"

#include "support/Taps.h"

#include "rider/Account/RQProfileView.h"
#include "rider/UI/RQInput.h"
#include "rider/Models/RQAppConfigRider.h"

#include "platform/foundation/Json.h"
#include "platform/ui/TableView.h"

#include <string>
#include <vector>

namespace tavo::test {
namespace {

// Writes each callback into one list as text, so a test can check which callback came, with which
// identity type, and in what order across the different kinds of row.
class Taps final : public rider::RQProfileViewDelegate {
public:
    void profileViewDidClickTripHistory(rider::RQProfileView&) override { said.push_back("trip history"); }
    void profileViewDidClickLinkWithThirdPartyIdentityType(rider::RQProfileView&, const std::string& type) override
    {
        said.push_back("link " + type);
    }
    void profileViewDidClickUnlinkWithThirdPartyIdentityType(rider::RQProfileView&, const std::string& type) override
    {
        said.push_back("unlink " + type);
    }
    std::vector<std::string> said;
};

class RQProfileViewTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        // The new support screens, on which the trip history row depends.
        rider::RQSharedAppConfigRider()->updateWithDictionary({ { "disableNewSupportScreen", false } });
        view = rider::RQProfileView::create({ 0, 65, 375, 602 });
        view->setDelegate(taps);
        window().addSubview(view);
        window().layoutIfNeeded();
    }
    // Each section of the list is a table view of its own, so the section number picks the table
    // and the index path inside it has section 0. Row 1 of the social section, for instance, is
    // row 1, section 0 of that section's table. A section that is past the end or null gives a
    // failure result and is not dereferenced, which lets the tests expect a hidden row with
    // EXPECT_FALSE.
    testing::AssertionResult tapListRow(int section, int row)
    {
        const auto& tables = view->groupedTableView()->tableViews();
        if (section >= static_cast<int>(tables.size()) || !tables[static_cast<std::size_t>(section)])
            return testing::AssertionFailure() << "no section " << section << " shown";
        return tapRow(*tables[static_cast<std::size_t>(section)], platform::IndexPath::forRow(row, 0));
    }

    // Declared before the view, so it is destroyed after it and the delegate outlives the view
    // that calls it.
    std::shared_ptr<Taps> taps = std::make_shared<Taps>();
    std::shared_ptr<rider::RQProfileView> view;
};

TEST_F(RQProfileViewTest, TheTripHistoryRowStaysWhateverSocialRowsShow)
{
    struct Case {
        bool facebook;
        bool spovan;
        std::vector<std::string> socialTaps; // What a tap on each social row tells, in order.
    };
    // The social rows close up when one is hidden: with Facebook off and Spovan on, row 0 tells
    // "link spovan", while with both on that row is at index 1.
    const Case cases[] = {
        { true, true, { "link facebook", "link spovan" } },
        { false, true, { "link spovan" } },
        { true, false, { "link facebook" } },
        { false, false, {} },
    };
    // One view goes through all the cases, so the switches are also turned off after having been
    // on. The layout pass comes before the taps so that they meet the rows of this case, and the
    // list of calls is emptied so that earlier ones do not count.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.facebook) + " " + std::to_string(c.spovan));
        view->setShowFacebookLinkAndUnlink(c.facebook);
        view->setShowSpovanLinkAndUnlink(c.spovan);
        window().layoutIfNeeded();
        taps->said.clear();
        for (std::size_t row = 0; row < c.socialTaps.size(); ++row)
            ASSERT_TRUE(tapListRow(rider::RQProfileView::kSocialSection, static_cast<int>(row)));
        ASSERT_TRUE(tapListRow(rider::RQProfileView::kTripHistorySection, 0));
        auto expected = c.socialTaps;
        // The trip history is tapped last, so its entry ends the list. With both social rows
        // hidden it is the only one.
        expected.push_back("trip history");
        EXPECT_EQ(taps->said, expected);
    }
}

TEST_F(RQProfileViewTest, ALinkedRowOffersUnlinkAndEditingHidesTheTripHistory)
{
    view->setShowFacebookLinkAndUnlink(true);
    view->setShowSpovanLinkAndUnlink(true);
    // Both social rows show, so Spovan is at row 1. Being linked changes what that row's tap
    // tells, not its place.
    view->setIsLinkedToSpovan(true);
    window().layoutIfNeeded();
    ASSERT_TRUE(tapListRow(rider::RQProfileView::kSocialSection, 1));
    EXPECT_EQ(taps->said, (std::vector<std::string> { "unlink spovan" }));

    view->setEditable(true);
    window().layoutIfNeeded();
    EXPECT_FALSE(tapListRow(rider::RQProfileView::kTripHistorySection, 0)) << "no trip history while editing";
    EXPECT_EQ(view->passwordInput()->valueText(), rider::kRQProfilePasswordMask);

    // Where the older support screens are used, the trip history has no row in the profile.
    view->setEditable(false);
    rider::RQSharedAppConfigRider()->updateWithDictionary({ { "disableNewSupportScreen", true } });
    // The value is the one already set. The call comes after the configuration change and before
    // the layout, so the tap below meets the list as it stands after both.
    view->setShowFacebookLinkAndUnlink(true);
    window().layoutIfNeeded();
    EXPECT_FALSE(tapListRow(rider::RQProfileView::kTripHistorySection, 0));
}

} // namespace
} // namespace tavo::test
