/*
 * Drives a switch with simulated touches inside a test window and checks its size, its on state,
 * where its handle rests and which events it reports. The fixture puts a switch in the window and
 * counts its ValueChanged events, while its helpers turn positions in the switch's own space into
 * window points. A recording delegate gives a fixed answer and keeps what it was asked, so one
 * table covers taps and drags with and without consent. Two snapshots compare the drawn states.
 */
#include "rider/UI/RQSwitch.h"
#include "rider/UI/RQFont.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

using platform::Point;
using rider::RQSwitch;

// An answer of nullopt stands for a delegate that leaves the question open, and the switch then
// goes ahead as if it had been allowed. The questions are kept in order, so a test sees both how
// often it was asked and for which state.
class RecordingSwitchDelegate : public rider::RQSwitchDelegate {
public:
    explicit RecordingSwitchDelegate(std::optional<bool> answer)
        : m_answer(answer)
    {
    }
    std::optional<bool> useCreditsSwitchShouldToggleCreditsOn(RQSwitch&, bool on) override
    {
        asked.push_back(on);
        return m_answer;
    }
    std::vector<bool> asked;

private:
    std::optional<bool> m_answer;
};

class RQSwitchTest : public tavo::test::KitWindowTest {
protected:
    // The width of 0 does not last: the switch sizes itself to its captions, so tests read the
    // width back from frame(). The handler adds to the fixture's counter, which is shared by the
    // switches a test adds.
    std::shared_ptr<RQSwitch> addSwitch()
    {
        auto control = RQSwitch::create({ 100, 100, 0, 31 });
        window().addSubview(control);
        control->addTarget(
            nullptr, [this](platform::Control&) { ++valueChanges; }, platform::ControlEvent::ValueChanged);
        return control;
    }
    // A point of the switch (in its own space) in the window's.
    static Point at(const RQSwitch& control, double x) { return { control.frame().x() + x, control.frame().midY() }; }

    // Drags the handle from its middle so that it ends with its middle at `handleMidX`, then lifts.
    void dragHandle(const RQSwitch& control, double handleMidX, bool lift = true)
    {
        // Read before the touch goes down, because handleFrame() changes as soon as the handle
        // follows the finger.
        const double start = control.handleFrame().midX();
        down(at(control, start));
        move(at(control, start + 1));
        // The first move fixes the finger 1 point right of the handle's middle.
        move(at(control, handleMidX + 1));
        // Without the lift the touch stays down, so the test can go on moving it and must send the
        // final up itself.
        if (lift)
            up(at(control, handleMidX + 1));
    }

    int valueChanges { 0 };
};

TEST_F(RQSwitchTest, SizesToTheLongerCaptionAndKeepsItsRightEdge)
{
    auto control = addSwitch();
    const double offWidth = platform::TextLayout::measure("OFF", rider::RQFont::boldSystemFont12()).width;
    EXPECT_EQ(control->offText(), "OFF") << "the localized caption, upper-cased";
    // Labels fit to whole device pixels (half points on a screen of scale 2).
    auto pixels = [](double width) { return std::ceil(width * 2) / 2; };
    // A caption 24.2 points wide is rounded to ceil(48.4) / 2 = 24.5, which makes the switch 60.5
    // wide. With its right edge kept at 165 its x is then 104.5.
    EXPECT_EQ(control->frame().width(), pixels(offWidth) + 36);
    EXPECT_DOUBLE_EQ(control->frame().maxX(), 165) << "created 65 wide at x 100";
    EXPECT_DOUBLE_EQ(control->frame().height(), 31);
    EXPECT_TRUE(control->isOn());
    EXPECT_DOUBLE_EQ(control->handleFrame().maxX(), control->frame().width()) << "on: the handle at the right end";

    control->setOnText("AUTOMATIC");
    const double onWidth = platform::TextLayout::measure("AUTOMATIC", rider::RQFont::boldSystemFont12()).width;
    EXPECT_EQ(control->frame().width(), pixels(onWidth) + 36);
    EXPECT_DOUBLE_EQ(control->frame().maxX(), 165);
    EXPECT_DOUBLE_EQ(control->handleFrame().maxX(), control->frame().width()) << "the state is re-applied";
    EXPECT_NEAR(control->onBackgroundWidth(), control->handleFrame().midX(), 1e-4) << "blue up to the handle's middle";

    control->setOn(false);
    EXPECT_EQ(control->handleFrame().x(), 0);
    // The handle is 23 wide, so at x 0 its middle, where the blue ends, is at 11.5.
    EXPECT_NEAR(control->onBackgroundWidth(), 11.5, 1e-6);
    EXPECT_EQ(valueChanges, 0) << "set by code: no event";
}

TEST_F(RQSwitchTest, UserChangesAskTheDelegateAndReportOnlyRealChanges)
{
    enum class Gesture { Tap, DragToOffEnd, DragToOnEnd };
    // The switch starts on in each case, so a tap or a drag to the off end asks about false and a
    // drag to the on end about true. A refused change, or one that ends in the state it began
    // with, is asked about but raises no event.
    struct Case {
        const char* name;
        bool hasDelegate;
        std::optional<bool> answer;
        Gesture gesture;
        bool expectedOn;
        int expectedChanges;
        std::vector<bool> expectedAsked;
    } cases[] = {
        { "tap without delegate flips", false, std::nullopt, Gesture::Tap, false, 1, {} },
        { "delegate without the operation", true, std::nullopt, Gesture::Tap, false, 1, { false } },
        { "delegate allows", true, true, Gesture::Tap, false, 1, { false } },
        { "delegate refuses", true, false, Gesture::Tap, true, 0, { false } },
        { "drag to off", true, true, Gesture::DragToOffEnd, false, 1, { false } },
        { "drag back to the current end still asks", true, true, Gesture::DragToOnEnd, true, 0, { true } },
        { "refused drag springs back", true, false, Gesture::DragToOffEnd, true, 0, { false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter belongs to the fixture, not to the switch, so the count of the case before
        // has to be cleared.
        valueChanges = 0;
        auto control = addSwitch();
        // Made even when it is not set on the switch, so that the case without a delegate can
        // check that nothing was asked.
        auto delegate = std::make_shared<RecordingSwitchDelegate>(c.answer);
        if (c.hasDelegate)
            control->setDelegate(delegate);
        switch (c.gesture) {
        case Gesture::Tap:
            tap(at(*control, 10));
            break;
        case Gesture::DragToOffEnd:
            // A middle at 5 would put the handle's left edge at 5 - 11.5 = -6.5, so the drag ends
            // pinned at x 0.
            dragHandle(*control, 5);
            break;
        case Gesture::DragToOnEnd:
            dragHandle(*control, control->frame().width() - 2);
            break;
        }
        // Gives the handle time to reach its end; its place is checked below only after that.
        clock().advance(std::chrono::seconds(1));
        EXPECT_EQ(control->isOn(), c.expectedOn);
        EXPECT_EQ(valueChanges, c.expectedChanges);
        EXPECT_EQ(delegate->asked, c.expectedAsked);
        const double expectedHandleX = c.expectedOn ? control->frame().width() - 23 : 0;
        EXPECT_NEAR(control->handleFrame().x(), expectedHandleX, 1e-4) << "the handle settles at its end";
        // The next case adds its switch at the same place, so this one leaves the window first.
        control->removeFromSuperview();
    }
}

TEST_F(RQSwitchTest, DraggedHandleStaysBetweenTheEndsAndTurnsOffAtHalfWay)
{
    auto control = addSwitch();
    const double travel = control->frame().width() - 23;

    dragHandle(*control, control->frame().width() + 80, false);
    EXPECT_NEAR(control->handleFrame().x(), travel, 1e-4) << "pinned at the right end";
    // The same touch goes on, since the helper did not lift it: one drag covers both ends.
    move(at(*control, -200));
    EXPECT_EQ(control->handleFrame().x(), 0) << "pinned at the left end";

    const double half = control->frame().width() * 0.5;
    // The finger is held 1 point right of the handle's middle. On a switch 60 wide it goes to 31,
    // which puts the middle at 30, exactly half way.
    move(at(*control, half + 1));
    ASSERT_NEAR(control->handleFrame().midX(), half, 1e-4);
    up(at(*control, half + 1));
    EXPECT_FALSE(control->isOn()) << "the middle exactly at half way is not right of it";
    EXPECT_EQ(valueChanges, 1);
}

TEST_F(RQSwitchTest, CancelledTouchDecidesLikeALiftedOne)
{
    auto control = addSwitch();
    down(at(*control, 10));
    // No move comes before the cancel, so the touch is decided as a tap would be: the switch goes
    // off and reports one change.
    cancel(at(*control, 10));
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(valueChanges, 1);
}

TEST_F(RQSwitchTest, LooksOnAndOff)
{
    auto control = addSwitch();
    control->setOnText("ON");
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*control), snapshotFolder(), "switch_on.png");
    control->setOn(false);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*control), snapshotFolder(), "switch_off.png");
}

} // namespace
