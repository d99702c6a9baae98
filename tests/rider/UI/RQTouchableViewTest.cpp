/*
 * Sends touches through a window to a touchable view and checks what its delegate hears. The table
 * cases each build their own view and delegate, play down, move, up and cancel steps at window
 * points, and compare one string of reports, so the order of the calls counts as well as their
 * kind. The second test sets no delegate and reads the touch state and the path from the view
 * itself.
 */
#include "rider/UI/RQTouchableView.h"

#include "KitWindowTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Point;
using rider::RQTouchableView;

class RecordingTouchDelegate : public rider::RQTouchableViewDelegate {
public:
    void touchableViewTouchDown(RQTouchableView&) override { reports += "down "; }
    void touchableViewTouchUp(RQTouchableView&) override { reports += "up "; }
    void touchableViewAction(RQTouchableView&) override { reports += "action "; }
    std::string reports;
};

class RQTouchableViewTest : public tavo::test::KitWindowTest { };

TEST_F(RQTouchableViewTest, ReportsDownUpAndActionWithAGenerousInside)
{
    // The view spans x 100..200 and y 100..140: inside reaches 50 points beyond either side.
    enum class Step { Down, Move, Up, Cancel };
    // In the second case x 250 is 200 + 50 and still inside, so that move reports nothing. 251
    // reports up, coming back to 240, 160 reports down again, and lifting there reports action
    // instead of up.
    struct Case {
        const char* name;
        std::vector<std::pair<Step, Point>> steps;
        const char* expected;
    } cases[] = {
        { "tap", { { Step::Down, { 150, 120 } }, { Step::Up, { 150, 120 } } }, "down action " },
        { "half a width beyond the edge is inside, further is not, and back is",
            { { Step::Down, { 150, 120 } }, { Step::Move, { 250, 120 } }, { Step::Move, { 251, 120 } },
                { Step::Move, { 240, 160 } }, { Step::Up, { 240, 160 } } },
            "down up down action " },
        { "ending outside after sliding out reports up again",
            { { Step::Down, { 150, 120 } }, { Step::Move, { 150, 300 } }, { Step::Up, { 150, 300 } } },
            "down up up " },
        { "lifting outside without a move", { { Step::Down, { 150, 120 } }, { Step::Up, { 30, 120 } } }, "down up " },
        { "cancelled", { { Step::Down, { 150, 120 } }, { Step::Cancel, { 150, 120 } } }, "down up " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = std::make_shared<RQTouchableView>(platform::Rect { 100, 100, 100, 40 });
        window().addSubview(view);
        auto delegate = std::make_shared<RecordingTouchDelegate>();
        view->setDelegate(delegate);
        for (const auto& [step, point] : c.steps) {
            switch (step) {
            case Step::Down: down(point); break;
            case Step::Move: move(point); break;
            case Step::Up: up(point); break;
            case Step::Cancel: cancel(point); break;
            }
        }
        // Lifting outside reports up even when sliding out has already done so, hence the two ups
        // in the third case.
        EXPECT_EQ(delegate->reports, c.expected);
        EXPECT_FALSE(view->isTouchDown());
        // The window is shared by the cases, so a view left behind would still lie under the next
        // case's touches.
        view->removeFromSuperview();
    }
}

TEST_F(RQTouchableViewTest, WorksWithoutADelegateAndKeepsItsPath)
{
    auto view = std::make_shared<RQTouchableView>(platform::Rect { 100, 100, 100, 40 });
    window().addSubview(view);
    view->setPath(platform::Path::circle({ 10, 10 }, 5));
    down({ 150, 120 });
    EXPECT_TRUE(view->isTouchDown());
    up({ 150, 120 });
    EXPECT_FALSE(view->isTouchDown());
    EXPECT_EQ(view->path(), platform::Path::circle({ 10, 10 }, 5));
}

} // namespace
