/*
 * Sends simulated touches through a window to a panel and records what the attachment tells its
 * listeners. The attachment locks each pan to one axis by comparing movement relative to the
 * view's width and height, and reports it only if that axis is the direction it was attached with.
 * A report carries the movement since the previous one and a speed in view sizes per second. The
 * lock is released when the pan ends, so each pan is judged afresh.
 */
#include "rider/UI/RQDirectionalLockPanAttachment.h"

#include "KitWindowTest.h"

#include "platform/ui/PanGestureRecognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using platform::Point;
using rider::RQDirectionalLockPanAttachment;

// One report to a listener; the axis is V or H, depending on which of the two callbacks was
// called.
struct Heard {
    char axis;
    Point differential;
    float velocity;
};

// Keeps the reports in the order of arrival, so a test can check their number, axis and values
// after the pan.
class RecordingListener : public rider::RQDirectionalLockPanAttachmentListener {
public:
    void lockPanAttachmentDidVerticalPan(platform::PanGestureRecognizer&, Point d, float v) override
    {
        heard.push_back({ 'V', d, v });
    }
    void lockPanAttachmentDidHorizontalPan(platform::PanGestureRecognizer&, Point d, float v) override
    {
        heard.push_back({ 'H', d, v });
    }
    std::vector<Heard> heard;
};

class RQDirectionalLockPanAttachmentTest : public tavo::test::KitWindowTest {
protected:
    void SetUp() override
    {
        KitWindowTest::SetUp();
        // The panel is twice as wide as it is high, so a comparison in plain points and one
        // relative to the view give different answers.
        panel = platform::View::create({ 0, 0, 200, 100 });
        window().addSubview(panel);
    }
    // A pan from (100, 50) in `steps` equal moves of `step`, 10 ms apart, then lifted.
    void pan(Point step, int steps)
    {
        // Starting in the middle keeps the touch over the panel: four moves of 12 end at x = 148,
        // within the width of 200.
        Point at { 100, 50 };
        down(at);
        for (int i = 0; i < steps; ++i) {
            // Time has to pass between moves, since the reported speed is distance over time.
            clock().advance(std::chrono::milliseconds(10));
            at = { at.x + step.x, at.y + step.y };
            move(at);
        }
        // The finger lifts where the last move left it, so the release adds no distance.
        up(at);
    }
    std::string axes(const RecordingListener& listener) const
    {
        // One letter per report, so a single string checks both the axis and the count.
        std::string text;
        for (const auto& h : listener.heard)
            text += h.axis;
        return text;
    }

    std::shared_ptr<platform::View> panel;
};

// The lock compares shares of the view. A step of (12, 3) is 12 / 200 = 0.06 across and 3 / 100 =
// 0.03 down, so it locks horizontally; (1, 12) is 0.005 against 0.12 and locks vertically. A step
// of (12, 6) is 0.06 both ways, and the tie goes to vertical although more points were covered
// across. The direction 7 matches neither axis, so nothing is heard.
TEST_F(RQDirectionalLockPanAttachmentTest, ListenersHearOnlyPansLockedToTheirDirection)
{
    struct Case {
        const char* name;
        unsigned direction;
        Point step;
        const char* expected;
    } cases[] = {
        // Four moves: the pan begins, changes three times and ends.
        { "horizontal pan, horizontal attachment", RQDirectionalLockPanAttachment::kHorizontal, { 12, 3 }, "HHHHH" },
        { "horizontal pan, vertical attachment", RQDirectionalLockPanAttachment::kVertical, { 12, 3 }, "" },
        { "vertical pan, vertical attachment", RQDirectionalLockPanAttachment::kVertical, { 1, 12 }, "VVVVV" },
        { "vertical pan, horizontal attachment", RQDirectionalLockPanAttachment::kHorizontal, { 1, 12 }, "" },
        // 200 x 100: the same speed relative to the view's size.
        { "a tie locks vertically", RQDirectionalLockPanAttachment::kVertical, { 12, 6 }, "VVVVV" },
        { "no direction", 7, { 12, 3 }, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto attachment = std::make_shared<RQDirectionalLockPanAttachment>();
        attachment->attachToView(panel, c.direction);
        auto listener = std::make_shared<RecordingListener>();
        attachment->registerListener(listener);
        pan(c.step, 4);
        EXPECT_EQ(axes(*listener), c.expected);
        EXPECT_FALSE(attachment->userPanningHorizontally() || attachment->userPanningVertically())
            << "unlocked once the pan ended";
        // The cases share one panel. Without this, the recognizer of a finished case would still
        // be on it during the next pan.
        panel->removeGestureRecognizer(*attachment->panGestureRecognizer());
    }
}

TEST_F(RQDirectionalLockPanAttachmentTest, ReportsTheChangeSinceTheLastReportAndRelativeSpeed)
{
    auto attachment = std::make_shared<RQDirectionalLockPanAttachment>();
    attachment->attachToView(panel, RQDirectionalLockPanAttachment::kHorizontal);
    auto listener = std::make_shared<RecordingListener>();
    attachment->registerListener(listener);
    pan({ 12, 0 }, 4);
    ASSERT_FALSE(listener->heard.empty());
    // Four moves of 12 must add up to 48, so the distance covered before the pan was recognized
    // has to be reported too.
    double total = 0;
    for (const auto& h : listener->heard) {
        total += h.differential.x;
        EXPECT_EQ(h.differential.y, 0);
    }
    EXPECT_DOUBLE_EQ(total, 48) << "the differentials add up to the whole pan";
    // 12 points per 10 ms across a 200-point view: 6 view widths per second.
    EXPECT_NEAR(listener->heard[1].velocity, 6, 0.01);

    listener->heard.clear();
    pan({ 12, 0 }, 2);
    ASSERT_FALSE(listener->heard.empty());
    // The second pan covers 2 * 12 = 24 points in total. A larger first value would mean that the
    // position of the earlier pan had been carried over.
    EXPECT_LE(listener->heard.front().differential.x, 24) << "a new pan starts from zero";
}

TEST_F(RQDirectionalLockPanAttachmentTest, ListenersInOrderTwiceWhenRegisteredTwice)
{
    auto attachment = std::make_shared<RQDirectionalLockPanAttachment>();
    attachment->attachToView(panel, RQDirectionalLockPanAttachment::kHorizontal);
    auto first = std::make_shared<RecordingListener>();
    auto second = std::make_shared<RecordingListener>();
    attachment->registerListener(first);
    attachment->registerListener(second);
    // The second registration of the same listener is kept, not ignored, so it hears each report
    // twice.
    attachment->registerListener(first);
    pan({ 12, 0 }, 2);
    EXPECT_EQ(first->heard.size(), 2 * second->heard.size());

    attachment->unregisterListener(*first);
    // Emptied after unregistering, so whatever is found below can only come from the next pan.
    first->heard.clear();
    pan({ 12, 0 }, 2);
    EXPECT_TRUE(first->heard.empty()) << "every registration goes";
}

TEST_F(RQDirectionalLockPanAttachmentTest, MovingToAnotherViewTakesTheRecognizerAlong)
{
    auto attachment = std::make_shared<RQDirectionalLockPanAttachment>();
    attachment->attachToView(panel, RQDirectionalLockPanAttachment::kHorizontal);
    auto first = attachment->panGestureRecognizer();
    // Attaching to the view it is already on leaves everything alone, including the direction: the
    // vertical argument is ignored and horizontal stays.
    attachment->attachToView(panel, RQDirectionalLockPanAttachment::kVertical);
    EXPECT_EQ(attachment->panGestureRecognizer(), first) << "the same view: nothing changes";
    EXPECT_EQ(attachment->direction(), RQDirectionalLockPanAttachment::kHorizontal);

    auto other = platform::View::create({ 0, 200, 200, 100 });
    window().addSubview(other);
    attachment->attachToView(other, RQDirectionalLockPanAttachment::kVertical);
    EXPECT_TRUE(panel->gestureRecognizers().empty());
    ASSERT_EQ(other->gestureRecognizers().size(), 1U);
    // The recognizer is read again instead of being compared with the first one, so the test does
    // not demand that the same object moves across.
    EXPECT_EQ(other->gestureRecognizers().front(), attachment->panGestureRecognizer());
}

} // namespace
