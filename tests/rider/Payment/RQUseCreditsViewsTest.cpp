/*
 * Drives the two use-credits views through a real window and checks what the rider sees, touches
 * and hears. The badge tests set state and text directly, then read the laid-out subviews and
 * accessibility values. The switch test sends touches to a toggle row and watches a recording
 * delegate, which is asked before the change and told after it. Frames are meaningful only after
 * layoutIfNeeded, so that call precedes every frame check and every tap.
 */
#include "rider/Payment/RQUseCreditsIndicatorView.h"
#include "rider/Payment/RQUseCreditsToggleView.h"

#include "CardListTestSupport.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQSwitch.h"

#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using rider::RQUseCreditsIndicatorView;
using rider::RQUseCreditsToggleView;

// Plays the row's owner: it gives one preset answer to every question and logs questions and
// notices in one list, so a test can check their order as well as their number.
class CreditsToggleOwner : public rider::RQUseCreditsToggleViewDelegate {
public:
    // Three states: true allows, false refuses, and nullopt leaves the decision to the row, which
    // then lets the switch change.
    std::optional<bool> answer;
    std::vector<std::string> calls;
    std::optional<bool> useCreditsToggleViewShouldToggleCreditsOn(RQUseCreditsToggleView&, bool on) override
    {
        calls.push_back(on ? "should on" : "should off");
        return answer;
    }
    void useCreditsToggleViewDidToggleCreditsOn(RQUseCreditsToggleView&, bool on) override
    {
        calls.push_back(on ? "did on" : "did off");
    }
};

class RQUseCreditsViewsTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        settleConfirmRider();
    }
    void tapSwitch(RQUseCreditsToggleView& row)
    {
        // A reference into the row's own switch, so the row must outlive the tap.
        const auto& toggle = *row.creditsSwitch();
        // A view's center is given in its superview's coordinates, so the conversion starts from
        // the superview, not from the switch. A null target means window coordinates, which is
        // where touches land; the row must therefore already be in the window and laid out.
        const auto centre = toggle.superview()->convertPoint(toggle.center(), nullptr);
        down(centre);
        up(centre);
    }
};

// A new badge is on, shows its icon and the owner's text, and reads as "Credits", "On".
TEST_F(RQUseCreditsViewsTest, TheBadgeStartsOnAndReadsItsState)
{
    auto badge = RQUseCreditsIndicatorView::create({ 0, 0, 90, 21 });
    badge->setText("CREDITS");
    window().addSubview(badge);
    badge->layoutIfNeeded();
    EXPECT_TRUE(badge->isOn());
    EXPECT_TRUE(badge->showIcon());
    EXPECT_FALSE(badge->iconView()->isHidden());
    EXPECT_EQ(badge->label()->text(), "CREDITS");
    EXPECT_FALSE(badge->isUserInteractionEnabled());
    EXPECT_TRUE(badge->isAccessibilityElement());
    EXPECT_EQ(badge->accessibilityLabel(), "Credits");
    EXPECT_EQ(badge->accessibilityValue(), "On");
    EXPECT_EQ(badge->accessibilityTraits(), platform::AccessibilityTrait::None);
    EXPECT_DOUBLE_EQ(badge->intrinsicContentSize().height, RQUseCreditsIndicatorView::kHeight);
    // The badge fixes its own height but leaves its width to the owner, here the 90 points of the
    // frame.
    EXPECT_EQ(badge->intrinsicContentSize().width, platform::kNoIntrinsicMetric);
    EXPECT_EQ(badge->label()->textColor(), platform::Color::white());
    EXPECT_DOUBLE_EQ(badge->iconView()->frame().maxX(), 90 - RQUseCreditsIndicatorView::kIconRightInset);

    badge->setOn(false);
    // State changes show at once: the value and colour are read here without another layout pass.
    EXPECT_EQ(badge->accessibilityValue(), "Off");
    EXPECT_EQ(badge->label()->textColor(), rider::RQColor::tavoBlack40());
    EXPECT_NE(badge->backgroundView()->image(), nullptr);
}

// Without its icon the badge keeps its label where it was.
TEST_F(RQUseCreditsViewsTest, HidingTheIconKeepsTheLabelsInset)
{
    auto badge = RQUseCreditsIndicatorView::create({ 0, 0, 90, 21 });
    // This badge never enters a window; laying it out directly is enough to place its subviews.
    badge->setText("CREDITS");
    badge->setShowIcon(false);
    badge->layoutIfNeeded();
    EXPECT_TRUE(badge->iconView()->isHidden());
    EXPECT_DOUBLE_EQ(badge->label()->frame().x(), RQUseCreditsIndicatorView::kLabelLeftInset);
    EXPECT_EQ(badge->label()->text(), "CREDITS");
}

// The switch changes unless the owner refuses; only a change is told.
TEST_F(RQUseCreditsViewsTest, TheOwnerMayRefuseASwitch)
{
    // One tap on a switch that starts off: whether an owner is attached, what it answers, and the
    // expected final state and log.
    struct Case {
        bool delegate;
        std::optional<bool> answer;
        bool on;
        std::vector<std::string> calls;
    } cases[] = {
        { false, std::nullopt, true, {} },
        { true, std::nullopt, true, { "should on", "did on" } },
        { true, true, true, { "should on", "did on" } },
        { true, false, false, { "should on" } },
    };
    for (const auto& c : cases) {
        // A fresh owner for each case keeps the logs apart. It exists even when it is not
        // attached, so the first case can show that its log stays empty.
        auto owner = std::make_shared<CreditsToggleOwner>();
        owner->answer = c.answer;
        auto row = RQUseCreditsToggleView::create({ 10, 200, 355, 46 });
        row->setCreditBalance("$12.00");
        // Starting off makes the tap a request for on, hence "should on" in the log. It is set
        // before the delegate is attached, so this setup cannot add to the log.
        row->setCreditsSwitchOn(false);
        if (c.delegate)
            row->setDelegate(owner);
        window().addSubview(row);
        row->layoutIfNeeded();
        tapSwitch(*row);
        EXPECT_EQ(row->isCreditsSwitchOn(), c.on);
        // Compares the whole list, so order counts. With the answer false the log ends at "should
        // on" and the switch stays off; with true or nullopt "did on" follows.
        EXPECT_EQ(owner->calls, c.calls);
        // Every case uses the same frame, so the old row must leave the window before the next one
        // is tapped.
        row->removeFromSuperview();
    }
}

// To a screen reader the row is its caption with the switch's shown caption as value, and
// activating it operates the switch.
TEST_F(RQUseCreditsViewsTest, TheRowReadsAsOneElementOperatingTheSwitch)
{
    auto row = RQUseCreditsToggleView::create({ 10, 200, 355, 46 });
    row->setCreditBalance("$12.00");
    row->setCreditsSwitchOn(false);
    window().addSubview(row);
    row->layoutIfNeeded();
    EXPECT_EQ(row->titleLabel()->text(), "APPLY CREDITS");
    EXPECT_TRUE(row->isAccessibilityElement());
    EXPECT_EQ(row->accessibilityLabel(), "APPLY CREDITS");
    // The caption is read from the switch rather than spelled out, so the check is that both
    // agree, whatever the off text is.
    EXPECT_EQ(row->accessibilityValue(), row->creditsSwitch()->offText());
    row->setCreditsSwitchOn(true);
    EXPECT_EQ(row->accessibilityValue(), "$12.00");
    const auto point = row->accessibilityActivationPoint();
    // Reads the switch's frame as row coordinates, which holds while the switch sits directly in
    // the row.
    const auto switchFrame = row->convertRect(row->creditsSwitch()->frame(), nullptr);
    EXPECT_DOUBLE_EQ(point.x, switchFrame.midX());
    // The row starts at y 200 and is 46 high, so its middle in the window is 200 + 23 = 223.
    EXPECT_DOUBLE_EQ(point.y, 200 + 23);
    // The switch keeps 10 points to the row's right edge.
    EXPECT_NEAR(row->creditsSwitch()->frame().maxX(), 345, 0.5);
}

} // namespace
} // namespace tavo::test
