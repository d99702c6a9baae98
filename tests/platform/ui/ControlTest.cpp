/*
 * Checks which events a control sends for touches, how its state flags combine, and how long its
 * actions live. The fixture adds one control at (100, 100), 100 by 50 in size, and an action per
 * touch event that writes the event's name to a shared list. Tests send touches at window
 * coordinates and compare that list with the expected order. Others add actions with owners and
 * let the owners go.
 */
#include "UITest.h"

#include "platform/ui/Control.h"

using namespace platform;
namespace CE = platform::ControlEvent;

namespace tavo::test {

// Names the events sent, in order, by subscribing one action per event.
class ControlTest : public UITest {
protected:
    // An action receives the control but not the event, so each event gets an action of its own
    // that knows its name.
    void SetUp() override
    {
        UITest::SetUp();
        m_control = addView<Control>({ 100, 100, 100, 50 });
        const std::pair<unsigned, const char*> names[] = {
            { CE::TouchDown, "down" },
            { CE::TouchDownRepeat, "down-repeat" },
            { CE::TouchDragInside, "drag-inside" },
            { CE::TouchDragOutside, "drag-outside" },
            { CE::TouchDragEnter, "drag-enter" },
            { CE::TouchDragExit, "drag-exit" },
            { CE::TouchUpInside, "up-inside" },
            { CE::TouchUpOutside, "up-outside" },
            { CE::TouchCancel, "cancel" },
        };
        for (auto& [event, name] : names)
            m_control->addTarget(
                nullptr, [this, name = std::string(name)](Control&) { sent.push_back(name); }, event);
    }
    Control& control() { return *m_control; }
    std::vector<std::string> sent;

private:
    std::shared_ptr<Control> m_control;
};

TEST_F(ControlTest, ATapInsideSendsDownAndUpInside)
{
    // The control covers 100 to 200 across and 100 to 150 down, so (150, 120) is inside it.
    down({ 150, 120 });
    EXPECT_TRUE(control().isHighlighted());
    EXPECT_TRUE(control().isTracking());
    up({ 150, 120 });
    EXPECT_FALSE(control().isHighlighted());
    EXPECT_FALSE(control().isTracking());
    EXPECT_EQ(sent, (std::vector<std::string> { "down", "up-inside" }));
}

// Each move reports the drag itself first, then a crossing if there was one. Moving from 130 to
// 300 leaves the control and sends "drag-outside" and then "drag-exit"; the move back to 140 sends
// "drag-inside" and then "drag-enter".
TEST_F(ControlTest, DraggingOutAndBackReportsEachCrossing)
{
    down({ 150, 120 });
    move({ 150, 130 });
    move({ 150, 300 });
    // The highlight goes as soon as the finger is outside, though the touch is still held.
    EXPECT_FALSE(control().isHighlighted());
    move({ 150, 140 });
    move({ 150, 300 });
    up({ 150, 300 });
    EXPECT_EQ(sent,
        (std::vector<std::string> { "down", "drag-inside", "drag-outside", "drag-exit", "drag-inside",
            "drag-enter", "drag-outside", "drag-exit", "up-outside" }));
}

TEST_F(ControlTest, ATouchJustOutsideTheBoundsStillCountsAsInside)
{
    down({ 150, 120 });
    // The lower edge is at 150, so this point lies outside the bounds but one point short of the
    // margin's end.
    move({ 150, 150 + Control::kTouchInsideMargin - 1 });
    up({ 150, 150 + Control::kTouchInsideMargin - 1 });
    EXPECT_EQ(sent.back(), "up-inside");
}

TEST_F(ControlTest, ACancelledTouchSendsCancel)
{
    down({ 150, 120 });
    cancel({ 150, 120 });
    // A cancelled touch ends with "cancel" alone; neither of the up events follows.
    EXPECT_EQ(sent, (std::vector<std::string> { "down", "cancel" }));
    EXPECT_FALSE(control().isHighlighted());
}

TEST_F(ControlTest, AQuickSecondTapRepeatsTheDown)
{
    window().tap({ 150, 120 });
    // Soon enough for the second tap to count as a repeat. It still sends the plain "down", and
    // "down-repeat" comes on top of it.
    clock().advance(100ms);
    window().tap({ 150, 120 });
    EXPECT_EQ(sent, (std::vector<std::string> { "down", "up-inside", "down", "down-repeat", "up-inside" }));
}

TEST_F(ControlTest, ADisabledControlPassesTouchesOn)
{
    // Fills the window beneath the control and counts the touches that reach it.
    class Catcher : public View {
    public:
        using View::View;
        int began { 0 };
        void touchesBegan(const TouchSet&, const Event&) override { ++began; }
    };
    auto catcher = addView<Catcher>({ 0, 0, 375, 667 });
    auto control = Control::create({ 10, 10, 50, 50 });
    catcher->addSubview(control);
    bool fired = false;
    // Listens for every event, so a single one sent in spite of the disabled state would show.
    control->addTarget(
        nullptr, [&](Control&) { fired = true; }, CE::AllEvents);
    control->setEnabled(false);
    window().tap({ 20, 20 });
    EXPECT_FALSE(fired);
    EXPECT_EQ(catcher->began, 1);
    EXPECT_EQ(control->state(), ControlState::Disabled);
}

TEST_F(ControlTest, ActionsEndWithTheirOwnerAndCanBeRemoved)
{
    auto ownerA = std::make_shared<Object>();
    auto ownerB = std::make_shared<Object>();
    int a = 0;
    int b = 0;
    control().addTarget(
        ownerA, [&](Control&) { ++a; }, CE::TouchUpInside);
    control().addTarget(
        ownerB, [&](Control&) { ++b; }, CE::TouchUpInside | CE::ValueChanged);
    // The actions the fixture added have no owner and are not listed here; only the two owners
    // are.
    EXPECT_EQ(control().allTargets().size(), 2u);

    // Takes away just one of this owner's two events. The tap then reaches only the first action,
    // and ValueChanged only the second.
    control().removeTarget(ownerB.get(), CE::TouchUpInside);
    window().tap({ 150, 120 });
    control().sendActionsForControlEvents(CE::ValueChanged);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1) << "only value-changed remained";

    // The action itself never uses its owner. The owner only sets how long the action lives, so
    // the next tap must leave the count at 1.
    ownerA.reset();
    clock().advance(1s);
    window().tap({ 150, 120 });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(control().allTargets().size(), 1u);

    // Null stands for all owners, and without a mask all events are meant. The fixture's own
    // actions go as well, which leaves no event with a listener.
    control().removeTarget(nullptr);
    EXPECT_EQ(control().allControlEvents(), 0u);
}

TEST_F(ControlTest, StateCombinesItsFlags)
{
    control().setSelected(true);
    control().setHighlighted(true);
    EXPECT_EQ(control().state(), ControlState::Selected | ControlState::Highlighted);
    control().setEnabled(false);
    // Disabling clears the highlight but leaves the selection alone.
    EXPECT_EQ(control().state(), ControlState::Selected | ControlState::Disabled) << "disabling unhighlights";
}

TEST_F(ControlTest, AnActionMayRemoveTheControl)
{
    auto control = addView<Control>({ 0, 400, 50, 50 });
    std::weak_ptr<Control> weak = control;
    control->addTarget(
        nullptr, [](Control& c) { c.removeFromSuperview(); }, CE::TouchUpInside);
    // After this the view tree holds the control. The action takes it out of there while the
    // control is still sending, so it must stay alive until the action returns, and be gone once
    // the tap is over.
    control.reset();
    window().tap({ 10, 410 });
    EXPECT_TRUE(weak.expired());
}

// An owner with handlers of each shape the owner-aware addTarget takes.
class Panel final : public Object {
public:
    void tapped() { ++taps; }
    void changed(Control& sender) { senders.push_back(&sender); }
    int taps { 0 };
    std::vector<Control*> senders;
};

TEST_F(ControlTest, OwnerAwareTargetsRunOnTheOwnerAndHoldItWeakly)
{
    auto panel = std::make_shared<Panel>();
    int picked = -1;
    // Three shapes of handler: a method without arguments, a method that takes the sender, and a
    // lambda that gets the owner as its first argument.
    control().addTarget(panel.get(), &Panel::tapped, CE::TouchUpInside);
    control().addTarget(panel.get(), &Panel::changed, CE::ValueChanged);
    // Reads the count that the action added before it raises. It sees 1 only if it runs second;
    // the starting value of -1 would mean it never ran.
    control().addTarget(
        panel.get(), [&picked](Panel& self, Control&) { picked = self.taps; }, CE::TouchUpInside);
    EXPECT_EQ(panel.use_count(), 1) << "the control does not keep its owner alive";
    // An owner is listed once, however many actions it has.
    EXPECT_EQ(control().allTargets(), std::vector<std::shared_ptr<Object>> { panel });

    window().tap({ 150, 120 });
    control().sendActionsForControlEvents(CE::ValueChanged);
    EXPECT_EQ(panel->taps, 1);
    EXPECT_EQ(picked, 1) << "actions run in the order they were added";
    EXPECT_EQ(panel->senders, std::vector<Control*> { &control() });

    control().removeTarget(panel.get(), CE::ValueChanged);
    control().sendActionsForControlEvents(CE::ValueChanged);
    EXPECT_EQ(panel->senders.size(), 1u);

    std::weak_ptr<Panel> gone = panel;
    panel.reset();
    EXPECT_TRUE(gone.expired());
    // Set back so that a late call would show: the lambda would write a tap count, which is never
    // negative.
    picked = -1;
    window().tap({ 150, 120 });
    EXPECT_EQ(picked, -1) << "nothing reaches an owner that is gone";
    EXPECT_TRUE(control().allTargets().empty());
}

} // namespace tavo::test
