/*
 * Checks which view a touch reaches and whether a drag that starts on a button turns into a
 * scroll. The first test lays a panel over a full-size view and asks the window's hit test about
 * points on and around the panel's buttons. The second sends finger drags to buttons inside scroll
 * views and judges them by the content offset, the highlight and the number of taps.
 */
#include "rider/UI/RQEventPassThroughView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQScrollView.h"

#include "platform/ui/UITest.h"

#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

using namespace rider;
using platform::Point;
using platform::Rect;
using namespace std::chrono_literals;

class RQEventPassThroughViewTest : public tavo::test::UITest { };

TEST_F(RQEventPassThroughViewTest, OnlyVisibleInteractiveSubviewsTakeTouches)
{
    // Added first, so it lies under the panel and catches each touch that the panel lets through.
    auto behind = addView({ 0, 0, 375, 667 });
    auto panel = addView<RQEventPassThroughView>({ 0, 300, 375, 300 });
    // An opaque colour shows that even a panel one can see lets touches on its empty area pass.
    panel->setBackgroundColor(platform::Color::white());
    auto button = RQButton::buttonWithStyle(3);
    button->setFrame({ 20, 20, 100, 42 });
    panel->addSubview(button);
    // Its child lies outside it: still reachable through the button's own test.
    auto widened = RQButton::buttonWithStyle(3);
    widened->setFrame({ 200, 20, 100, 42 });
    // Negative insets widen the target: the frame starts at x 200, the touch area at 190, so x 195
    // in the table below still hits.
    widened->setHitTargetEdgeInsets(platform::EdgeInsets::all(-10));
    panel->addSubview(widened);
    auto hidden = RQButton::buttonWithStyle(3);
    hidden->setFrame({ 20, 100, 100, 42 });
    hidden->setHidden(true);
    panel->addSubview(hidden);
    auto transparent = RQButton::buttonWithStyle(3);
    transparent->setFrame({ 20, 150, 100, 42 });
    transparent->setAlpha(0);
    panel->addSubview(transparent);
    auto inert = RQButton::buttonWithStyle(3);
    inert->setFrame({ 20, 200, 100, 42 });
    inert->setUserInteractionEnabled(false);
    panel->addSubview(inert);

    struct Case {
        const char* name;
        Point point; // In the window.
        std::shared_ptr<platform::View> expected;
    };
    // The panel starts at y 300, so the window's { 50, 340 } is { 50, 40 } in the panel, inside
    // the first button. The hidden, transparent and inert buttons have places of their own, so
    // each point tests one reason for being skipped.
    const Case cases[] {
        { "an empty area of the panel", { 200, 500 }, behind },
        { "a visible button", { 50, 340 }, button },
        { "within a button's wider touch area", { 195, 330 }, widened },
        { "a hidden button", { 50, 420 }, behind },
        { "a transparent button", { 50, 470 }, behind },
        { "a button that takes no touches", { 50, 520 }, behind },
        { "outside the panel", { 50, 100 }, behind },
    };
    for (const auto& c : cases)
        EXPECT_EQ(window().hitTest(c.point, nullptr), c.expected) << c.name;
}

TEST_F(RQEventPassThroughViewTest, DragsStartingOnKitButtonsScroll)
{
    struct Case {
        const char* name;
        bool kitScrollView;
        bool kitButton;
        bool scrolls;
    };
    const Case cases[] {
        { "kit button in the kit scroll view", true, true, true },
        { "plain button in the kit scroll view: the platform's answer", true, false, false },
        { "kit button in a plain scroll view", false, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<platform::ScrollView> scroller = c.kitScrollView
            ? std::make_shared<RQScrollView>(Rect { 0, 0, 300, 400 })
            : std::make_shared<platform::ScrollView>(Rect { 0, 0, 300, 400 });
        window().addSubview(scroller);
        // As tall as the view but far wider, so there is room to scroll sideways only.
        scroller->setContentSize({ 2000, 400 });
        std::shared_ptr<platform::Button> button = c.kitButton
            ? std::shared_ptr<platform::Button>(RQButton::buttonWithStyle(2))
            : platform::Button::create();
        button->setFrame({ 0, 0, 300, 100 });
        int taps = 0;
        button->addTarget(
            nullptr, [&](platform::Control&) { ++taps; }, platform::ControlEvent::TouchUpInside);
        scroller->addSubview(button);

        // The button fills the width from 0 to 300, so a finger moving left from x 150 is still
        // over it when it lifts. A button that kept the touch therefore reports a tap.
        drag({ 150, 50 }, { -10, 0 }, 5, 300ms);
        EXPECT_EQ(scroller->contentOffset().x != 0, c.scrolls);
        EXPECT_FALSE(button->isHighlighted());
        EXPECT_EQ(taps, c.scrolls ? 0 : 1)
            << "a button that keeps its touch is tapped when the finger lifts on it";
        // Takes the button along, so the next case's drag at the same point meets its own views
        // alone.
        scroller->removeFromSuperview();
    }
    // A plain view in the kit scroll view: the platform cancels its touch and scrolls.
    auto scroller = std::make_shared<RQScrollView>(Rect { 0, 0, 300, 400 });
    window().addSubview(scroller);
    scroller->setContentSize({ 2000, 400 });
    scroller->addSubview(platform::View::create({ 0, 0, 300, 100 }));
    drag({ 150, 50 }, { -10, 0 }, 5, 300ms);
    EXPECT_NE(scroller->contentOffset().x, 0);
}
