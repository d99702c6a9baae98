#pragma once

// The screen a signed-in rider (or a guest who chose to ride now) sees while the application waits
// for the location check and the first answer of the service: the logo on the dark background
// and, while the service is actually being asked, a ring that grows from behind the logo and fades
// every 1.2 seconds. The ping controller's announcements switch the ring on and off; returning to
// the foreground restarts it. Hides the status bar. Main thread only.
//
//   auto splash = std::make_shared<rider::RQSplashViewController>();
//   container->setRootViewController(splash);

#include "platform/foundation/NotificationCenter.h"
#include "rider/App/RQWindow.h"
#include "rider/UI/RQAnalyticsViewController.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ShapeLayer;
}

namespace rider {

class RQLogoSpriteImageView;

class RQSplashViewController final : public RQAnalyticsViewController, public RQStatusBar {
public:
    static constexpr double kRingRadius = 80;
    static constexpr double kLogoOffsetY = -30;

    RQSplashViewController();

    std::optional<std::string> analyticsImpressionEventName() const override { return "splash"; }

    bool pulsing() const { return m_pulsing; }
    // Remembered; shown (or taken away) once the screen has appeared.
    void setPulsing(bool);

    const std::shared_ptr<RQLogoSpriteImageView>& logoImageView() const { return m_logoImageView; }
    // Present only while the ring pulses on screen.
    const std::shared_ptr<platform::ShapeLayer>& dotExplodeLayer() const { return m_dotExplodeLayer; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(platform::InterfaceOrientation o) const override
    {
        return o == platform::InterfaceOrientation::Portrait;
    }
    bool prefersStatusBarHidden() const override { return true; }

private:
    void appWillEnterForeground(const platform::Notification&);
    void handleWillPerformInitialPing(const platform::Notification&);
    void handleInitialPingError(const platform::Notification&);
    void handlePingControllerLocationServicesUpdate(const platform::Notification&);
    void addRingAnimations();

    bool m_pulsing { false };
    bool m_viewDidAppear { false };
    std::shared_ptr<RQLogoSpriteImageView> m_logoImageView;
    std::shared_ptr<platform::ShapeLayer> m_dotExplodeLayer;

    platform::ObserverToken m_foregroundObservation;
    platform::ObserverToken m_willPerformInitialPingObservation;
    platform::ObserverToken m_initialPingErrorObservation;
    platform::ObserverToken m_locationServicesObservation;
};

} // namespace rider
