/*
 * Drives the product slider with simulated touches and checks where the thumb rests, how ticks and
 * names are placed and which events go out. The thumb's value is counted in groups, so 0 is the
 * first group and 1.5 lies midway between the second and third; a lone group is the exception.
 * makeSlider() hooks up the listeners before it sets the groups, and the shared list holds
 * "changed" and "settled" in the order they came. After a drag, the names' positions are read once
 * settle() has let their moves end.
 */
#include "rider/Request/RQProductSliderView.h"

#include "ProductPanelTestSupport.h"
#include "ProductPickerTestSupport.h"
#include "rider/Request/RQProductSliderViewController.h"
#include "rider/Request/RQVehicleViewGroup.h"
#include "rider/UI/RQDirectionalLockPanAttachment.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::ControlEvent::ApplicationReserved;
using platform::ControlEvent::ValueChanged;
using rider::RQProductSliderView;
using rider::RQVehicleViewGroup;

constexpr double kSliderTop = 400;

class RQProductSliderViewTest : public ProductPickerTest {
protected:
    void TearDown() override
    {
        slider.reset();
        ProductPickerTest::TearDown();
    }

    // Makes products numbered from 1 and named P1, P2 and so on, which end up one to a group, so
    // the group at index 2 has the ID "3".
    static RQVehicleViewGroup::Groups groups(std::size_t count)
    {
        RQVehicleViewGroup::VehicleViews views;
        for (std::size_t i = 0; i < count; ++i)
            views.push_back(product(static_cast<int>(i + 1), "P" + std::to_string(i + 1)));
        return RQVehicleViewGroup::groupsFromOrderedVehicleViews(views, 0);
    }

    // A slider `width` wide with `count` groups, its events recorded in order as "changed" and
    // "settled".
    void makeSlider(std::size_t count, double width = 320)
    {
        slider = RQProductSliderView::create({ 0, kSliderTop, width, 80 });
        slider->addTarget(listener, [this](platform::Control&) { events.push_back("changed"); }, ValueChanged);
        slider->addTarget(listener, [this](platform::Control&) { events.push_back("settled"); }, ApplicationReserved);
        slider->setOrderedVehicleViewGroups(groups(count));
        window->addSubview(slider);
        window->layoutIfNeeded();
    }
    // Where the thumb's centre is at `value`, in the window.
    platform::Point thumbCentre(double value) const
    {
        return slider->slider()->convertPoint(thumbCentreAt(*slider->slider(), value), window.get());
    }
    double value() const { return slider->slider()->value(); }
    double labelBottom(std::size_t i) const { return slider->labels()[i]->frame().maxY(); }
    // Lets the thumb's slides and the names' moves end.
    void settle()
    {
        // Two seconds is well beyond the longest slide over three groups, which takes a third of a
        // second.
        clock().advance(std::chrono::seconds(2));
        runPending();
    }

    std::shared_ptr<RQProductSliderView> slider;
    std::shared_ptr<platform::Object> listener { std::make_shared<platform::Object>() };
    std::vector<std::string> events;
};

TEST_F(RQProductSliderViewTest, PlacesTheTicksAndNamesAlongTheTrack)
{
    makeSlider(3);
    EXPECT_EQ(slider->sizeThatFits({ 320, 500 }), (platform::Size { 320, 80 }));
    EXPECT_EQ(slider->sliderTrackImageView()->frame(), (platform::Rect { 43, 37, 234, 16 }));
    EXPECT_EQ(slider->slider()->frame(), (platform::Rect { 30, 17, 260, 56 }));
    // The last tick ends where the track does: the track runs from 43 to 277 and a tick is 16
    // wide, so the left edges span 234 - 16 = 218, giving 43, 43 + 109 = 152 and 43 + 218 = 261.
    const double ticks[] = { 43, 152, 261 };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& tick = *slider->tickMarks()[i];
        EXPECT_EQ(tick.frame(), (platform::Rect { ticks[i], 37, 16, 16 }));
        EXPECT_EQ(tick.isHidden(), i != 1) << "the ends draw their own stops";
        const auto label = slider->labels()[i]->frame();
        EXPECT_NEAR(label.midX(), ticks[i] + 8, 0.5);
        EXPECT_EQ(slider->labels()[i]->text(), "P" + std::to_string(i + 1));
    }
    EXPECT_NEAR(labelBottom(1), 32, 0.5);
    EXPECT_NEAR(labelBottom(0), 32 - RQProductSliderView::kLabelLift, 0.5) << "the current group's name stands higher";
}

TEST_F(RQProductSliderViewTest, WithoutGroupsTheSliderHides)
{
    makeSlider(0);
    EXPECT_TRUE(slider->isHidden());
    // No groups means no selection at all, not index 0; the first list that has groups shows the
    // slider and selects its first.
    EXPECT_EQ(slider->selectedVehicleViewGroupID(), std::nullopt);
    slider->setOrderedVehicleViewGroups(groups(2));
    EXPECT_FALSE(slider->isHidden());
    EXPECT_EQ(slider->selectedVehicleViewGroupID(), "1");
}

// A drag across groups says "changed" only while the thumb stays in its group, raises each newly
// reached group's name, and settles once, at the release.
TEST_F(RQProductSliderViewTest, DraggingAcrossGroupsSettlesOnceAtTheRelease)
{
    makeSlider(3);
    const auto from = thumbCentre(0);
    const auto to = thumbCentre(2);
    // Ending the helper on Moved keeps the finger down, so the state in the middle of the drag can
    // be checked before the Ended sent below.
    dragOnWindow(*window, clock(), from, { to.x - from.x, 0 }, platform::TouchPhase::Moved);
    EXPECT_EQ(slider->lastSelectedIndex(), 2u);
    EXPECT_TRUE(slider->shouldNotifyValueChange());
    EXPECT_EQ(std::count(events.begin(), events.end(), "settled"), 0) << "nothing is settled before the release";
    EXPECT_GT(std::count(events.begin(), events.end(), "changed"), 0);
    window->sendTouch(0, platform::TouchPhase::Ended, to);
    EXPECT_EQ(events.back(), "settled");
    EXPECT_EQ(std::count(events.begin(), events.end(), "settled"), 1) << testing::PrintToString(events);
    settle();
    EXPECT_NEAR(labelBottom(2), 32 - RQProductSliderView::kLabelLift, 0.5);
    EXPECT_NEAR(labelBottom(0), 32, 0.5);

    // A drag that never leaves its group settles nothing.
    events.clear();
    const auto inside = thumbCentre(2);
    // Ticks stand 109 apart, so 20 is less than half a group and the thumb snaps back to 2.
    dragOnWindow(*window, clock(), inside, { -20, 0 });
    EXPECT_EQ(std::count(events.begin(), events.end(), "settled"), 0);
    EXPECT_EQ(value(), 2);
}

TEST_F(RQProductSliderViewTest, AReleaseSettlesOnTheNearestGroup)
{
    struct Case {
        double releasedAt;
        double settledOn;
    };
    // A half goes up: 1.5 settles on 2 and 1.49 on 1. With 0.4 the thumb returns to 0, where it
    // began, so nothing is settled.
    const Case cases[] = { { 1.5, 2 }, { 1.49, 1 }, { 0.4, 0 }, { 2, 2 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.releasedAt);
        makeSlider(3);
        events.clear();
        ASSERT_TRUE(slideThumb(*slider->slider(), clock(), { c.releasedAt }));
        EXPECT_EQ(value(), c.settledOn);
        EXPECT_EQ(std::count(events.begin(), events.end(), "settled"), c.settledOn == 0 ? 0 : 1) << testing::PrintToString(events);
        EXPECT_EQ(slider->selectedIndex(), static_cast<std::size_t>(c.settledOn));
        EXPECT_EQ(slider->selectedVehicleViewGroupID(), std::to_string(static_cast<int>(c.settledOn) + 1));
        slider->removeFromSuperview();
    }
}

TEST_F(RQProductSliderViewTest, TheThumbTakesHalfASecondPerGroupShareToSnap)
{
    makeSlider(3);
    slider->setSelectedIndex(2, true);
    EXPECT_EQ(value(), 2);
    // The search covers the layers of the slider's direct subviews and keeps the longest
    // animation. With no animation at all, this stays zero and the check below fails.
    platform::Duration longest {};
    for (const auto& part : slider->slider()->subviews())
        for (const auto& key : part->layer()->animationKeys())
            longest = std::max(longest, part->layer()->animationForKey(key)->duration());
    // Two groups crossed out of three, times half a second, is a third of a second; one group
    // would take a sixth.
    EXPECT_NEAR(std::chrono::duration<double>(longest).count(), 2.0 / 3.0 * 0.5, 1e-3);
    EXPECT_EQ(events, std::vector<std::string> {}) << "a move from outside settles nothing until announced";
}

TEST_F(RQProductSliderViewTest, ATapBesideTheThumbMovesItThereButATapOnTheThumbDoesNot)
{
    makeSlider(3);
    window->tap(thumbCentre(0));
    settle();
    EXPECT_EQ(value(), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "settled"), 0);

    // The tap's mapping: x in the slider less 60, over the slider's width, times the groups.
    const double x = 60 + 1.8 / 3 * 260;
    window->tap(slider->slider()->convertPoint({ x, 28 }, window.get()));
    settle();
    EXPECT_EQ(value(), 2);
    EXPECT_EQ(events.back(), "settled");
}

TEST_F(RQProductSliderViewTest, OnlyANewListOfGroupsRebuildsTheTicks)
{
    makeSlider(3);
    const auto same = slider->vehicleViewGroups();
    const auto tick = slider->tickMarks()[1];
    slider->setOrderedVehicleViewGroups(same);
    EXPECT_EQ(slider->tickMarks()[1], tick);
    // Freshly built groups with the same IDs and names still count as a new list, so equal-looking
    // contents don't keep the old ticks.
    slider->setOrderedVehicleViewGroups(groups(3));
    EXPECT_NE(slider->tickMarks()[1], tick);
    EXPECT_EQ(slider->tickMarks().size(), 3u);
}

// The fare cards drag the thumb one group per card width; one group has nowhere to go.
TEST_F(RQProductSliderViewTest, TheCardsDragTheThumbOneGroupPerCardWidthAndOneGroupStaysPut)
{
    auto cards = platform::View::create({ 0, 0, 375, 213 });
    window->addSubview(cards);
    auto lock = std::make_shared<rider::RQDirectionalLockPanAttachment>();
    lock->attachToView(cards, rider::RQDirectionalLockPanAttachment::kHorizontal);
    const auto dragCards = [&](double by) {
        // Starts near the edge the drag moves away from, so the touch begins on the cards; from
        // 360 a drag of -375 ends at -15, past their left edge.
        const double from = by < 0 ? 360 : 15;
        return drag(*cards, { { from, 100 }, { from + by, 100 } }, [this] { clock().advance(std::chrono::milliseconds(16)); });
    };

    makeSlider(3);
    lock->registerListener(slider);
    // Cards pulled left move the thumb right: 375 of a 375 wide card adds one group, and 187.5
    // back takes off half, leaving 0.5.
    ASSERT_TRUE(dragCards(-375));
    EXPECT_NEAR(value(), 1, 1e-9);
    ASSERT_TRUE(dragCards(187.5));
    EXPECT_NEAR(value(), 0.5, 1e-9);
    EXPECT_EQ(std::count(events.begin(), events.end(), "settled"), 0) << "a pan step neither snaps nor settles";
    lock->unregisterListener(*slider);
    slider->removeFromSuperview();

    makeSlider(1);
    lock->registerListener(slider);
    // A lone group gets a range of 0 to 2 with its stop at 1, so value and index differ: the value
    // is 1 and selectedIndex() is 0.
    EXPECT_EQ(slider->slider()->maximumValue(), 2);
    EXPECT_EQ(value(), 1) << "the one group's thumb rests in the middle";
    EXPECT_EQ(slider->selectedIndex(), 0u);
    EXPECT_EQ(slider->selectedVehicleViewGroupID(), "1");
    EXPECT_NEAR(slider->labels()[0]->frame().midX(), 160, 0.5);
    EXPECT_NEAR(labelBottom(0), 32 - RQProductSliderView::kLabelLift, 0.5);
    ASSERT_TRUE(dragCards(-375));
    EXPECT_EQ(value(), 1);
    slider->setSelectedIndex(0, false);
    EXPECT_EQ(value(), 1);
}

TEST_F(RQProductSliderViewTest, TheControllerKeepsTheThumbOnTheSelectedGroup)
{
    auto controller = rider::RQProductSliderViewController::create();
    window->addSubview(controller->view());
    controller->view()->setFrame({ 0, kSliderTop, 320, 80 });
    controller->setOrderedVehicleViewGroups(groups(3));
    controller->setSelectedVehicleViewGroupID("3");
    EXPECT_EQ(controller->productSliderView()->slider()->value(), 2);
    // The controller keeps the ID it was given even when no group has it, while the thumb stays on
    // the last group that was found.
    controller->setSelectedVehicleViewGroupID("9");
    EXPECT_EQ(controller->productSliderView()->slider()->value(), 2) << "an unknown group moves nothing";
    EXPECT_EQ(controller->selectedVehicleViewGroupID(), "9");
}

} // namespace
} // namespace tavo::test
