/*
 * Checks the row of buttons that offers the products of one stop: its layout, its edge fades, and
 * how selection moves between the buttons and the row's owner. Each test hands the row a group,
 * lets the change settle where the final geometry matters, and then scrolls, taps or selects. A
 * tap is reported through ValueChanged, counted by a target object that the fixture keeps alive
 * longer than its hold on the row.
 */
#include "rider/Request/RQVehicleSelectionSubGroupContainerView.h"

#include "ProductPickerTestSupport.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQScrollView.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavo::test {
namespace {

using rider::RQVehicleSelectionSubGroupContainerView;
using rider::RQVehicleViewGroup;

// addTarget() takes an object and passes it back to the handler, so the count lives in an object
// of its own rather than in a captured variable.
struct ValueChanges : platform::Object {
    int count { 0 };
};

class RQVehicleSelectionSubGroupContainerViewTest : public ProductPickerTest {
protected:
    void SetUp() override
    {
        ProductPickerTest::SetUp();
        row = RQVehicleSelectionSubGroupContainerView::create({ 0, 300, 320, 43 });
        window->addSubview(row);
        row->addTarget(counter.get(), [](ValueChanges& changes, platform::Control&) { ++changes.count; },
            platform::ControlEvent::ValueChanged);
    }
    void TearDown() override
    {
        row.reset();
        ProductPickerTest::TearDown();
    }

    // A stop of `count` products, ids 11..., the second one surging.
    static std::shared_ptr<RQVehicleViewGroup> group(int count)
    {
        RQVehicleViewGroup::VehicleViews views;
        for (int i = 0; i < count; ++i)
            views.push_back(product(11 + i, "Sub" + std::to_string(i + 1), i == 1 ? R"("surge": {"multiplier": 1.4})" : ""));
        return RQVehicleViewGroup::groupWithVehicleViews(views, "11", "Family");
    }

    std::vector<platform::Rect> buttonFrames() const
    {
        std::vector<platform::Rect> frames;
        for (const auto& button : row->vehicleViewButtons())
            frames.push_back(button->frame());
        return frames;
    }
    void settle()
    {
        clock().advance(500ms);
        runPending();
    }

    std::shared_ptr<RQVehicleSelectionSubGroupContainerView> row;
    std::shared_ptr<ValueChanges> counter = std::make_shared<ValueChanges>();
};

TEST_F(RQVehicleSelectionSubGroupContainerViewTest, LaysTheButtonsOutByTheirNumber)
{
    struct Case {
        int products;
        std::vector<platform::Rect> frames;
        double contentWidth;
    };
    // Margins and gaps are 6 points. Two buttons share the row: (320 - 18) / 2 = 151. Four would
    // get 72.5 each that way, but are 115 wide instead, so the content grows to 4 * 115 + 5 * 6 =
    // 490 and scrolls. The y of 6.5 centres 30 points in 43.
    const Case cases[] = {
        { 2, { { 6, 6.5, 151, 30 }, { 163, 6.5, 151, 30 } }, 320 },
        { 4, { { 6, 6.5, 115, 30 }, { 127, 6.5, 115, 30 }, { 248, 6.5, 115, 30 }, { 369, 6.5, 115, 30 } }, 490 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.products);
        row->setVehicleViewGroup(group(c.products));
        settle();
        EXPECT_EQ(buttonFrames(), c.frames);
        EXPECT_DOUBLE_EQ(row->scrollView()->contentSize().width, c.contentWidth);
        EXPECT_EQ(row->intrinsicContentSize().height, 43);
    }
}

TEST_F(RQVehicleSelectionSubGroupContainerViewTest, FadesShowWhereMoreButtonsAreScrolledAway)
{
    row->setVehicleViewGroup(group(2));
    settle();
    EXPECT_EQ(row->leftButtonFader()->alpha(), 0);
    EXPECT_EQ(row->rightButtonFader()->alpha(), 0);

    row->setVehicleViewGroup(group(4));
    settle();
    EXPECT_EQ(row->leftButtonFader()->alpha(), 0);
    EXPECT_EQ(row->rightButtonFader()->alpha(), 1);
    // The content can scroll by 490 - 320 = 170. The left fade is half in after 10 points; at 170
    // nothing is left on the right, so that fade is gone.
    row->scrollView()->setContentOffset({ 10, 0 });
    EXPECT_DOUBLE_EQ(row->leftButtonFader()->alpha(), 0.5);
    row->scrollView()->setContentOffset({ 170, 0 });
    EXPECT_EQ(row->leftButtonFader()->alpha(), 1);
    EXPECT_EQ(row->rightButtonFader()->alpha(), 0);

    // Going back to fewer buttons hides both fades during the change.
    row->setVehicleViewGroup(group(2), nullptr, true);
    // Read without settle(), because the fades must be gone while the change still runs, although
    // the left one stood at 1 just before.
    EXPECT_EQ(row->leftButtonFader()->alpha(), 0);
    EXPECT_EQ(row->rightButtonFader()->alpha(), 0);
}

TEST_F(RQVehicleSelectionSubGroupContainerViewTest, ATapSelectsItsProductAndSendsValueChanged)
{
    auto family = group(3);
    row->setVehicleViewGroup(family);
    settle();
    EXPECT_TRUE(row->vehicleViewButtons()[0]->isSelected());
    EXPECT_EQ(counter->count, 0) << "a selection from outside sends nothing";

    auto button = platform::Accessibility::findByIdentifier(*window, "vehicle sub-group button for car type with id 13");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->accessibilityLabel(), "Sub3");
    // Converting to nullptr gives window coordinates, which tap() takes; they account for the
    // row's place at y 300 and for its scroll offset.
    const auto centre = button->convertPoint({ 20, 15 }, nullptr);
    window->tap(centre);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(row->selectedVehicleView(), family->vehicleViews()[2]);
    EXPECT_TRUE(row->vehicleViewButtons()[2]->isSelected());
    EXPECT_FALSE(row->vehicleViewButtons()[0]->isSelected());
}

TEST_F(RQVehicleSelectionSubGroupContainerViewTest, ASurgingProductShowsTheSurgeIcon)
{
    row->setVehicleViewGroup(group(2));
    EXPECT_FALSE(row->vehicleViewButtons()[0]->imageForState(platform::ControlState::Normal));
    EXPECT_TRUE(row->vehicleViewButtons()[1]->imageForState(platform::ControlState::Normal));
    EXPECT_TRUE(row->vehicleViewButtons()[1]->imageForState(platform::ControlState::Selected));
}

TEST_F(RQVehicleSelectionSubGroupContainerViewTest, AProductWithoutVehiclesNearTakesTheOtherLookAndStaysSelectable)
{
    auto family = group(2);
    row->setVehicleViewGroup(family);
    family->updateNearbyVehicleViews({ "11" });
    setNearbyVehicles({ "11" });
    // The group gets the new ids before the change is posted, so a row that restyles on the
    // notification finds the group's availability up to date. Product 11 then has style 4, and 12,
    // without vehicles, style 5.
    family->updateNearbyVehicleViews(rider::RQNearbyVehicleViews::sharedInstance()->nearbyVehicleViewIds());
    rider::RQNearbyVehicleViews::sharedInstance()->postNotificationOfChange();
    EXPECT_EQ(row->vehicleViewButtons()[0]->style(), 4u);
    EXPECT_EQ(row->vehicleViewButtons()[1]->style(), 5u);
    EXPECT_TRUE(row->vehicleViewButtons()[1]->isEnabled());
}

TEST_F(RQVehicleSelectionSubGroupContainerViewTest, SelectingAProductOutsideTheGroupDeselectsAllAndScrollsBack)
{
    row->setVehicleViewGroup(group(4));
    settle();
    row->scrollView()->setContentOffset({ 170, 0 });
    // Product 99 has no button here, so no button may stay selected, and the row returns from
    // offset 170 to its start.
    row->setSelectedVehicleView(product(99, "Other"));
    for (const auto& button : row->vehicleViewButtons())
        EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(row->scrollView()->contentOffset().x, 0);
}

} // namespace
} // namespace tavo::test
