// The application's root container driven by real pings to the sandbox: a signed-in rider waits
// on the splash screen until the initial ping answers, then sees the panel, which every later
// ping updates; a rider the service no longer knows is signed out.

#include "RiderIntegrationFixture.h"

#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQRootContainerViewControllerRider.h"
#include "rider/App/RQSplashViewController.h"
#include "rider/App/RQWindow.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQDispatchServer.h"
#include "rider/Request/RQRequestViewController.h"

#include "platform/net/HttpRequestOperation.h"
#include "platform/ui/Accessibility.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavo::test {
namespace {

class RootContainerIntegrationTest : public RiderIntegrationFixture {
protected:
    // The container makes the program's one ping controller. The fixture's own would answer the
    // same timer with a second ping through the shared service, as no program ever does.
    void SetUp() override
    {
        RiderIntegrationFixture::SetUp();
        controller->dispatchServer()->stopPing();
        controller.reset();
    }
    void TearDown() override
    {
        if (container)
            container->pingController()->dispatchServer()->stopPing();
        RiderIntegrationFixture::TearDown();
    }
    std::shared_ptr<rider::RQRequestViewController> requestScreen() const
    {
        auto panel = container->panelNavigationViewController();
        return panel ? std::dynamic_pointer_cast<rider::RQRequestViewController>(panel->requestViewController()) : nullptr;
    }

    // Waits until the ping at the request screen's first pin is answered and the next ping armed.
    // The next ping is timed from that answer: until it is in, the timer waiting is the one it will
    // replace, and moving the clock past it would send nothing.
    bool waitForThePinsPing()
    {
        const auto& server = container->pingController()->dispatchServer();
        return runUntil([&] { return receivedCount("PingClient") == 2u; })
            && runUntil([&] {
                   return platform::HttpRequestOperation::unansweredCount() == 0
                       && server->pendingPingFireDateForTesting().has_value();
               });
    }

    // The container in a window, at the panel after the initial ping.
    void showPanel()
    {
        container = rider::RQSharedRootContainerRider();
        container->pingController()->dispatchServer()->setDelaySuspendForPingSource([] { return false; });
        window = rider::RQWindow::create();
        window->setRootViewController(container);
        window->makeKeyAndVisible();
        container->setMainAppWindow(window);
        giveFix();
        container->showSplashViewController();
        ASSERT_TRUE(runUntil([&] { return container->panelNavigationViewController() != nullptr; }));
    }

    std::shared_ptr<rider::RQRootContainerViewControllerRider> container;
    std::shared_ptr<rider::RQWindow> window;
};

TEST_F(RootContainerIntegrationTest, SignedInRiderGoesFromTheSplashToThePanelOnTheInitialPing)
{
    container = rider::RQSharedRootContainerRider();
    container->pingController()->dispatchServer()->setDelaySuspendForPingSource([] { return false; });
    auto window = rider::RQWindow::create();
    window->setRootViewController(container);
    window->makeKeyAndVisible();
    container->setMainAppWindow(window);
    giveFix();

    container->showSplashViewController();
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQSplashViewController>(container->rootViewController()));
    EXPECT_FALSE(window->canHandleReachabilityChanges());

    ASSERT_TRUE(runUntil([&] { return container->panelNavigationViewController() != nullptr; }));
    EXPECT_EQ(riderStatusText(), "Looking");
    EXPECT_TRUE(window->canHandleReachabilityChanges());
    EXPECT_TRUE(container->pingController()->canShowEmployeeUpgradeModal());
    // The request screen reports its first pin, which the server's geocoder looks up with a ping
    // at the pin.
    ASSERT_TRUE(waitForThePinsPing());

    const auto panel = container->panelNavigationViewController();
    const auto& server = container->pingController()->dispatchServer();
    clock().advance(server->pingUpdateInterval());
    ASSERT_TRUE(runUntil([&] { return receivedCount("PingClient") == 3u; }));
    ASSERT_TRUE(runUntil([&] { return server->pendingPingFireDateForTesting().has_value(); }));
    EXPECT_EQ(container->panelNavigationViewController(), panel);
    // The request screen in the window, laid out for looking.
    const auto screen = requestScreen();
    ASSERT_TRUE(screen && screen->isViewLoaded());
    EXPECT_EQ(screen->status(), rider::RQRequestViewController::kStatusLooking);
    EXPECT_EQ(screen->addressOverlayMode(), rider::RQAddressOverlayView::kModeLooking);
    EXPECT_TRUE(platform::Accessibility::isVisibleOnScreen(*screen->pickupPinView()));
}

// After a reset the sandbox no longer knows the token, and says so as the service does: the next
// ping's answer gives the rider no status. The rider is signed out, the token forgotten, the ping
// stopped, and the welcome screen shows.
TEST_F(RootContainerIntegrationTest, ARiderTheServiceNoLongerKnowsIsSignedOutAtTheNextPing)
{
    showPanel();
    ASSERT_EQ(riderStatusText(), "Looking");
    const auto& server = container->pingController()->dispatchServer();
    // A pin ping still out when the sandbox forgets the rider may have been answered "Looking"
    // just before, and would put the next ping beyond the clock's step.
    ASSERT_TRUE(waitForThePinsPing());

    sandbox.reset();
    clock().advance(server->pingUpdateInterval());
    ASSERT_TRUE(runUntil([&] {
        return std::dynamic_pointer_cast<rider::RQWelcomeVideoViewController>(container->rootViewController()) != nullptr;
    }));
    const auto& token = rider::RQSharedRider()->token();
    EXPECT_TRUE(!token || token->empty()) << *token;
    EXPECT_FALSE(server->isPingActive());
    EXPECT_EQ(stateChangeLines("Looking", "Unknown"), 1u);

    const auto pings = receivedCount("PingClient");
    clock().advance(std::chrono::seconds(20));
    runPending();
    EXPECT_EQ(receivedCount("PingClient"), pings) << "no ping after the sign-out";
}

} // namespace
} // namespace tavo::test
