#include "platform/ui/FramePacing.h"

#include "support/PlatformTest.h"

#include "platform/ui/BasicAnimation.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace platform {
namespace {

class FramePacingTest : public tavo::test::PlatformTest {
protected:
    // A visible window with a 28-point square at (100, 200).
    std::shared_ptr<View> showSquare()
    {
        m_window = Window::create();
        auto square = View::create({ 100, 200, 28, 28 });
        square->setBackgroundColor(Color::black());
        m_window->addSubview(square);
        m_window->makeKeyAndVisible();
        return square;
    }
    static void animate(View& view, const char* keyPath, AnimationValue from, AnimationValue to, Duration duration)
    {
        auto animation = BasicAnimation::create(keyPath, std::move(from), std::move(to));
        animation->setTimingFunction(TimingFunction::linear());
        animation->setDuration(duration);
        animation->setRepeatCount(LayerAnimation::kRepeatForever);
        view.layer()->addAnimation(animation, "test");
    }

private:
    std::shared_ptr<Window> m_window;
};

TEST_F(FramePacingTest, WaitsTheLongestIntervalOverWhichThingsMoveAtMostTwoPoints)
{
    const double refresh = toSeconds(DisplayLink::refreshInterval());
    struct Case {
        const char* name;
        double pointsPerRefresh;
        int interval;
    };
    const Case cases[] = {
        { "still", 0, 16 },
        { "a slow glide", 0.1, 16 },
        { "a little faster", 0.2, 8 },
        { "a point a refresh", 1, 2 },
        { "fast", 3, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frameIntervalForMotion([&](Duration after) { return c.pointsPerRefresh * toSeconds(after) / refresh; }),
            c.interval);
    }
    // Round and back in four refreshes: still at four, but far off at one.
    EXPECT_EQ(frameIntervalForMotion([&](Duration after) {
        return std::abs(std::sin(std::numbers::pi * toSeconds(after) / refresh / 4)) * 20;
    }),
        1);
}

TEST_F(FramePacingTest, PacesTheAnimationsThatShow)
{
    EXPECT_EQ(frameIntervalForAnimations(clock().now()), std::nullopt) << "nothing runs";
    auto square = showSquare();
    // Its corners, 20 points from its centre, go round in ten seconds: a fifth of a point a refresh.
    animate(*square, "transform.rotation.z", 0.0, 2 * std::numbers::pi, std::chrono::seconds(10));
    EXPECT_EQ(frameIntervalForAnimations(clock().now()), 8);
    // Turning once a second, every other refresh would be too few.
    animate(*square, "transform.rotation.z", 0.0, 2 * std::numbers::pi, std::chrono::seconds(1));
    EXPECT_EQ(frameIntervalForAnimations(clock().now()), 1);
    // A fade changes it in place, however slowly.
    animate(*square, "opacity", 0.2, 1.0, std::chrono::seconds(10));
    EXPECT_EQ(frameIntervalForAnimations(clock().now()), 1);
    // Hidden, it needs no frame.
    animate(*square, "transform.rotation.z", 0.0, 2 * std::numbers::pi, std::chrono::seconds(1));
    square->setHidden(true);
    EXPECT_EQ(frameIntervalForAnimations(clock().now()), std::nullopt);
    // Nor off the screen.
    square->setHidden(false);
    square->removeFromSuperview();
    EXPECT_EQ(frameIntervalForAnimations(clock().now()), std::nullopt);
}

} // namespace
} // namespace platform
