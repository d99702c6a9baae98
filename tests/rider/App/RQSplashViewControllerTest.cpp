// The splash screen: the ring pulses only while the service is being asked, after the screen has
// appeared, switched by the ping controller's four notifications, and it grows and fades on the
// manual clock.

#include "rider/App/RQSplashViewController.h"

#include "AppSnapshots.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/UI/RQLogoSpriteImageView.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::AuthorizationStatus;

class SplashTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The controller exists before any window shows it, so a test can post a notification
        // first and see it remembered until the screen appears.
        splash = std::make_shared<rider::RQSplashViewController>();
        window = platform::Window::create();
    }
    // Makes the splash the root of the key window and runs the queued work, so that the screen has
    // appeared by the time this returns.
    void show()
    {
        window->setRootViewController(splash);
        window->makeKeyAndVisible();
        runPending();
    }
    static void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }
    // The ring counts as shown when it exists, hangs directly on the view's own layer and still
    // carries an animation. A ring that is attached but has lost its animations therefore gives
    // false, which the foreground test relies on.
    bool ringShown() const
    {
        const auto& ring = splash->dotExplodeLayer();
        return ring && ring->superlayer() == splash->view()->layer() && !ring->animationKeys().empty();
    }

    std::shared_ptr<rider::RQSplashViewController> splash;
    std::shared_ptr<platform::Window> window;
};

TEST_F(SplashTest, PulsingAskedBeforeTheScreenAppearsStartsWhenItAppears)
{
    post(rider::kRQWillPerformInitialPingNotification);
    // The wish to pulse and the ring are separate states: before the screen appears the first is
    // set while there is no layer yet.
    EXPECT_TRUE(splash->pulsing());
    EXPECT_EQ(splash->dotExplodeLayer(), nullptr);
    show();
    EXPECT_TRUE(ringShown());
}

TEST_F(SplashTest, TheInitialPingsStartAndErrorSwitchTheRing)
{
    show();
    EXPECT_FALSE(ringShown());
    post(rider::kRQWillPerformInitialPingNotification);
    EXPECT_TRUE(ringShown());
    post(rider::kRQInitialPingErrorNotification);
    EXPECT_FALSE(splash->pulsing());
    EXPECT_EQ(splash->dotExplodeLayer(), nullptr);
    post(rider::kRQWillPerformInitialPingNotification);
    EXPECT_TRUE(ringShown());
}

TEST_F(SplashTest, LocationUpdatesPulseOnlyWithServicesOnAndAPermissionNeitherUndecidedNorDenied)
{
    struct Case {
        bool servicesEnabled;
        AuthorizationStatus status;
        bool pulses;
    };
    // Restricted pulses like the two authorized values; NotDetermined and Denied hold the ring
    // back. The last row repeats a permission that pulses with services off, so the switch alone
    // must stop it.
    const Case cases[] = {
        { true, AuthorizationStatus::NotDetermined, false },
        { true, AuthorizationStatus::Restricted, true },
        { true, AuthorizationStatus::Denied, false },
        { true, AuthorizationStatus::AuthorizedAlways, true },
        { true, AuthorizationStatus::AuthorizedWhenInUse, true },
        { false, AuthorizationStatus::AuthorizedWhenInUse, false },
    };
    // One screen serves all the rows, so each row also tests the change from the row before:
    // Restricted to Denied must remove a running ring, and Denied to AuthorizedAlways must bring
    // one back.
    show();
    auto& source = platform::LocationSource::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        source.setLocationServicesEnabled(c.servicesEnabled);
        source.setAuthorizationStatus(c.status);
        post(rider::kRQLocationServicesUpdateNotification);
        EXPECT_EQ(splash->pulsing(), c.pulses);
        EXPECT_EQ(ringShown(), c.pulses);
    }
}

TEST_F(SplashTest, DisappearingStopsTheRingAndTheForegroundRestartsItsAnimation)
{
    show();
    post(rider::kRQWillPerformInitialPingNotification);
    // A copy of the pointer, not a reference, so the layer can still be examined after the
    // controller has let go of it.
    auto ring = splash->dotExplodeLayer();
    ring->removeAllAnimations(); // As the system does in the background.
    post("app-will-enter-foreground-notif");
    // The same layer has to be kept and given a new animation; replacing it would fail here even
    // if a ring were visible.
    EXPECT_EQ(splash->dotExplodeLayer(), ring);
    EXPECT_TRUE(ringShown());

    window->setRootViewController(std::make_shared<platform::ViewController>());
    runPending();
    EXPECT_FALSE(splash->pulsing());
    EXPECT_EQ(ring->superlayer(), nullptr);
}

TEST_F(SplashTest, TheRingGrowsFromTheLogosCentreForASecondAndRestsAFifth)
{
    show();
    // The layout is settled before the ring is asked for, so the ring and the logo are both
    // compared with the final bounds.
    window->layoutIfNeeded();
    post(rider::kRQWillPerformInitialPingNotification);
    const auto ring = splash->dotExplodeLayer();
    const auto bounds = splash->view()->bounds();
    EXPECT_EQ(ring->bounds().size, (platform::Size { 160, 160 }));
    // The centre lies 30 points above the middle of the view: in a view of 320 by 568 that is
    // (160, 254). The logo must share this height, or the ring would not spread from it.
    EXPECT_EQ(ring->position(), (platform::Point { bounds.size.width / 2, bounds.size.height / 2 - 30 }));
    EXPECT_EQ(splash->logoImageView()->center().y, bounds.size.height / 2 - 30);

    // Samples the animated layer at a time ahead of the clock without moving the clock. The ring
    // started at the present instant, so t is also the time since its start.
    auto valueAt = [&](const char* key, platform::Duration t) {
        return std::get<double>(*ring->presentationLayerAt(clock().now() + t)->valueForKey(key));
    };
    auto scaleAt = [&](platform::Duration t) { return valueAt("transform.scale", t); };
    auto opacityAt = [&](platform::Duration t) { return valueAt("opacity", t); };
    EXPECT_NEAR(scaleAt(0ms), 0, 1e-6);
    EXPECT_NEAR(opacityAt(0ms), 1, 1e-6);
    // Linear growth would give exactly 0.5 here, so the ring has to run faster at the start than
    // at the end; the same goes for the fade on the next line.
    EXPECT_GT(scaleAt(500ms), 0.5);
    EXPECT_LT(opacityAt(500ms), 0.5);
    // Taken a millisecond before the second is over, while the ring is still at nearly full size;
    // after that the scale drops to 0 for the rest.
    EXPECT_NEAR(scaleAt(999ms), 1, 0.01);
    EXPECT_NEAR(scaleAt(1100ms), 0, 1e-6); // Resting.
    // One round is 1 s of growth and 0.2 s of rest, so 1700 ms is 500 ms into the second round,
    // the same phase as the earlier sample.
    EXPECT_GT(scaleAt(1700ms), 0.5);        // The next ring.
}

TEST_F(SplashTest, LooksLikeTheLogoOnTheDarkBackgroundWithTheRing)
{
    show();
    post(rider::kRQWillPerformInitialPingNotification);
    // Stops the manual clock a fixed way into the growth, so that each run renders the ring at the
    // same size.
    clock().advance(400ms);
    runPending();
    window->layoutIfNeeded();
    expectLooksLike(*platform::Renderer::renderView(*splash->view()), appSnapshots(), "splash_ring.png");
}

TEST_F(SplashTest, NamesItsImpressionAndHidesTheStatusBar)
{
    EXPECT_EQ(splash->analyticsImpressionEventName(), "splash");
    EXPECT_TRUE(splash->prefersStatusBarHidden());
}

} // namespace
} // namespace tavo::test
