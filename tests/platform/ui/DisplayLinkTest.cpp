/*
 * Checks the link that calls a block on screen refreshes, and the layers that redraw while one of
 * their keys is animated. Time is the test clock's: advancing it by a number of refresh intervals
 * brings the calls due in that span. Tests then count calls or recorded values, and also check
 * that no timer stays behind on the main run loop once the work is done.
 */
#include "platform/ui/DisplayLink.h"

#include "support/PlatformTest.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Layer.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace platform {
namespace {

class DisplayLinkTest : public tavo::test::PlatformTest { };

TEST_F(DisplayLinkTest, CallsOnEveryRefreshOrEveryFewWhileRunning)
{
    struct Case {
        int frameInterval;
        int refreshes;
        int calls;
    };
    // An interval of 2 calls on every second refresh, so 6 refreshes give 3 calls. An interval of
    // 0 acts like 1.
    for (const Case& c : { Case { 1, 6, 6 }, Case { 2, 6, 3 }, Case { 0, 6, 6 } }) {
        SCOPED_TRACE(c.frameInterval);
        int calls = 0;
        std::vector<TimePoint> stamps;
        auto link = DisplayLink::create([&](DisplayLink& l) {
            ++calls;
            stamps.push_back(l.timestamp());
        });
        link->setFrameInterval(c.frameInterval);
        link->addToRunLoop(RunLoop::main());
        // Added a second time on purpose: the link must not be called twice per refresh.
        link->addToRunLoop(RunLoop::main());
        clock().advance(DisplayLink::refreshInterval() * c.refreshes);
        EXPECT_EQ(calls, c.calls);
        ASSERT_FALSE(stamps.empty());
        // Holds because the refreshes of each case are a multiple of its interval, so the last
        // call falls on the very end of the span.
        EXPECT_EQ(stamps.back(), clock().now());
        // The block refers to variables of this round of the loop, so the link must not fire once
        // they are gone.
        link->invalidate();
    }
}

TEST_F(DisplayLinkTest, PausedRemovedAndInvalidatedLinksStayQuiet)
{
    int calls = 0;
    auto held = std::make_shared<int>(0);
    std::weak_ptr<int> weakHeld = held;
    auto link = DisplayLink::create([&calls, held](DisplayLink&) { ++calls; });
    // Leaves the block as the only owner, so the weak pointer shows when the block is destroyed.
    held.reset();
    link->addToRunLoop(RunLoop::main());

    link->setPaused(true);
    clock().advance(DisplayLink::refreshInterval() * 3);
    EXPECT_EQ(calls, 0);
    link->setPaused(false);
    clock().advance(DisplayLink::refreshInterval());
    // Refreshes missed during the pause are not made up for: one refresh, one call.
    EXPECT_EQ(calls, 1);

    link->removeFromRunLoop(RunLoop::main());
    EXPECT_FALSE(link->isScheduled());
    clock().advance(DisplayLink::refreshInterval() * 3);
    EXPECT_EQ(calls, 1);
    link->addToRunLoop(RunLoop::main());
    clock().advance(DisplayLink::refreshInterval());
    EXPECT_EQ(calls, 2);

    // Invalidating releases the block and what it holds, and the link cannot come back.
    link->invalidate();
    EXPECT_TRUE(weakHeld.expired());
    link->addToRunLoop(RunLoop::main());
    clock().advance(DisplayLink::refreshInterval() * 3);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(RunLoop::main().scheduledTimerCountForTesting(), 0U);
}

// The block ends its own link and drops the test's reference to it while it is running. It must be
// able to finish, and three further refreshes must bring no call. It captures the variable by
// reference, so it does not keep the link alive itself.
TEST_F(DisplayLinkTest, ALinkInvalidatedByItsOwnBlockStops)
{
    int calls = 0;
    std::shared_ptr<DisplayLink> link;
    link = DisplayLink::create([&](DisplayLink& l) {
        ++calls;
        l.invalidate();
        link.reset();
    });
    link->addToRunLoop(RunLoop::main());
    clock().advance(DisplayLink::refreshInterval() * 4);
    EXPECT_EQ(calls, 1);
}

// A layer whose drawing follows its "level", as counters and sprites do.
class LevelLayer : public Layer {
public:
    // Naming the key here is what makes the layer draw again while "level" is animated. Other keys
    // are left to the base class.
    bool needsDisplayForKey(std::string_view key) const override
    {
        return key == "level" || Layer::needsDisplayForKey(key);
    }
    void display() override
    {
        Layer::display();
        // The presentation value is the animated one while an animation runs, and the model value
        // otherwise. It has to be set as a double, since std::get throws for another type; -1
        // records that there was no value.
        auto value = presentationValueForKey("level");
        shown.push_back(value ? std::get<double>(*value) : -1);
    }
    std::vector<double> shown;
};

TEST_F(DisplayLinkTest, LayersFollowAnimatedKeysOnEveryRefresh)
{
    auto layer = std::make_shared<LevelLayer>();
    // The model gets its final value first, so the layer rests at 10 once the animation is gone.
    layer->setValueForKey("level", 10.0);
    auto animation = BasicAnimation::create("level", 0.0, 10.0);
    animation->setDuration(DisplayLink::refreshInterval() * 5);
    bool completed = false;
    animation->setCompletion([&](bool) { completed = true; });
    layer->addAnimation(animation, "level");
    // Setting the value drew nothing; adding the animation draws once straight away, with its
    // start value of 0 instead of the model's 10.
    ASSERT_EQ(layer->shown.size(), 1U);
    EXPECT_EQ(layer->shown.front(), 0);

    // Twice the animation's length, so it is over well before the clock stops.
    clock().advance(DisplayLink::refreshInterval() * 10);
    EXPECT_TRUE(completed);
    // The start, the refreshes in between (rising), and the model value at the end.
    ASSERT_GE(layer->shown.size(), 5U);
    EXPECT_TRUE(std::is_sorted(layer->shown.begin(), layer->shown.end()));
    EXPECT_EQ(layer->shown.back(), 10);
    // Once the animation has ended, more refreshes must neither draw nor leave a timer running.
    const auto count = layer->shown.size();
    clock().advance(DisplayLink::refreshInterval() * 10);
    EXPECT_EQ(layer->shown.size(), count);
    EXPECT_EQ(RunLoop::main().scheduledTimerCountForTesting(), 0U);

    // An animation of another key, or a removed one, draws as it should.
    layer->setValueForKey("other", 1.0);
    auto other = BasicAnimation::create("other", 0.0, 1.0);
    other->setDuration(DisplayLink::refreshInterval() * 5);
    layer->addAnimation(other, "other");
    // The layer does not name "other" as a key that needs display, so animating it causes no
    // drawing.
    EXPECT_EQ(layer->shown.size(), count);
    layer->addAnimation(animation, "level");
    // Removed before any refresh. The last drawing must show the model's 10 again, not the 0 the
    // animation starts from.
    layer->removeAnimation("level");
    EXPECT_EQ(layer->shown.back(), 10);
}

} // namespace
} // namespace platform
