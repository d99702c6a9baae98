/*
 * Shows the logo and runs a repeating ring animation while the application is waiting.
 * Notifications observed from construction onwards all end in setPulsing, which stores the wanted
 * state and touches layers once the view has appeared; viewDidAppear then applies whatever was
 * stored. The ring layer is created on demand, given three animations over a common cycle, and
 * discarded when pulsing stops.
 */
#include "rider/App/RQSplashViewController.h"

#include "platform/location/LocationManager.h"
#include "platform/location/LocationSource.h"
#include "platform/ui/BasicAnimation.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/View.h"
#include "rider/Networking/RQPingControllerRider.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQLogoSpriteImageView.h"

#include <cmath>
#include <numbers>

namespace rider {

namespace {

constexpr const char* kAppWillEnterForegroundNotification = "app-will-enter-foreground-notif";
constexpr double kRingCycleSeconds = 1.2;
// The growth is shorter than the cycle, which leaves a pause of 0.2 seconds before the ring starts
// again.
constexpr double kRingGrowSeconds = 1.0;
constexpr double kRingLineWidth = 8;

// One of the ring's animations inside its 1.2-second cycle: it plays in the first second and
// leaves the layer's own value for the rest (a grown ring would otherwise linger).
class RingCycleAnimation final : public platform::BasicAnimation {
public:
    RingCycleAnimation(std::string keyPath, platform::AnimationValue from, platform::AnimationValue to)
        : BasicAnimation(std::move(keyPath), std::move(from), std::move(to))
    {
        setDuration(std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(kRingCycleSeconds)));
        setRepeatCount(kRepeatForever);
        setTimingFunction(platform::TimingFunction(0.1, 0.5, 0.53, 0.89));
    }

    // t covers the full cycle from 0 to 1 and is stretched so that growth finishes early: t = 0.5
    // gives 0.6 of the growth, while t = 0.9 gives 1.08, so the layer's own value is returned. The
    // switch falls at t = 1 / 1.2, about 0.83.
    platform::AnimationValue valueAt(double t, const platform::AnimationValue& model) const override
    {
        const double grown = t * kRingCycleSeconds / kRingGrowSeconds;
        if (grown >= 1.0)
            return model;
        return BasicAnimation::valueAt(grown, model);
    }

    // The copy has to be of this class too, since a plain BasicAnimation would spread the growth
    // over the whole cycle and lose the pause. The settings are carried over separately because
    // the constructor takes just the key path and the two values.
    std::shared_ptr<platform::LayerAnimation> copy() const override
    {
        auto copy = std::make_shared<RingCycleAnimation>(keyPath(), fromValue(), toValue());
        copySettingsTo(*copy);
        return copy;
    }
};

} // namespace

// The tokens are members: observing ends with the screen, so `this` never outlives them.
RQSplashViewController::RQSplashViewController()
{
    // Observing starts before the view is loaded, so an early announcement is not missed. The
    // handlers may therefore run at that stage, which works because setPulsing stops at its
    // m_viewDidAppear check before using the view.
    auto& center = platform::NotificationCenter::defaultCenter();
    m_foregroundObservation = center.addObserver(kAppWillEnterForegroundNotification, nullptr,
        [this](const platform::Notification& n) { appWillEnterForeground(n); });
    m_willPerformInitialPingObservation = center.addObserver(kRQWillPerformInitialPingNotification, nullptr,
        [this](const platform::Notification& n) { handleWillPerformInitialPing(n); });
    m_initialPingErrorObservation = center.addObserver(kRQInitialPingErrorNotification, nullptr,
        [this](const platform::Notification& n) { handleInitialPingError(n); });
    m_locationServicesObservation = center.addObserver(kRQLocationServicesUpdateNotification, nullptr,
        [this](const platform::Notification& n) { handlePingControllerLocationServicesUpdate(n); });
}

void RQSplashViewController::viewDidLoad()
{
    RQAnalyticsViewController::viewDidLoad();
    view()->setBackgroundColor(RQColor::tavoBlack100());
    m_logoImageView = std::make_shared<RQLogoSpriteImageView>();
    view()->addSubview(m_logoImageView);
}

void RQSplashViewController::viewWillLayoutSubviews()
{
    RQAnalyticsViewController::viewWillLayoutSubviews();
    const auto bounds = view()->bounds();
    const auto size = m_logoImageView->intrinsicContentSize();
    // The logo keeps its own size, centred horizontally and 30 points above the middle. The ring
    // uses the same offset so that both share a centre.
    m_logoImageView->setFrame({ bounds.size.width / 2 - size.width / 2,
        bounds.size.height / 2 + kLogoOffsetY - size.height / 2, size.width, size.height });
}

void RQSplashViewController::viewDidAppear(bool animated)
{
    RQAnalyticsViewController::viewDidAppear(animated);
    m_viewDidAppear = true;
    // Applies a state that was requested before the screen appeared.
    setPulsing(m_pulsing);
}

void RQSplashViewController::viewDidDisappear(bool animated)
{
    RQAnalyticsViewController::viewDidDisappear(animated);
    setPulsing(false);
}

// Calling this with the current value is not a no-op: passing true again strips the running
// animations and adds new ones, which restarts the ring. The foreground handler relies on that.
void RQSplashViewController::setPulsing(bool pulsing)
{
    m_pulsing = pulsing;
    if (!m_viewDidAppear)
        return;
    if (m_dotExplodeLayer)
        m_dotExplodeLayer->removeAllAnimations();
    if (!pulsing) {
        if (m_dotExplodeLayer)
            m_dotExplodeLayer->removeFromSuperlayer();
        // Releasing the layer makes dotExplodeLayer() null again, and the next start builds a new
        // ring.
        m_dotExplodeLayer.reset();
        return;
    }
    if (!m_dotExplodeLayer) {
        auto ring = platform::ShapeLayer::create();
        platform::Path circle;
        circle.addArc({ kRingRadius, kRingRadius }, kRingRadius, 0, 2 * std::numbers::pi, true);
        ring->setPath(circle);
        ring->setAnchorPoint({ 0.5, 0.5 });
        ring->setStrokeColor(RQColor::tavoAccentBlue100());
        ring->setLineWidth(kRingLineWidth);
        ring->setFillColor(RQColor::tavoAccentBlue100().withAlpha(0.3));
        // Placed while untransformed: a frame set under the zero scale would have no size.
        const auto bounds = view()->bounds();
        // In a 320 by 480 view the frame is 160 by 160 at (80, 130), so its centre is (160, 210),
        // the same as the logo's.
        ring->setFrame({ bounds.size.width / 2 - kRingRadius, bounds.size.height / 2 - kRingRadius + kLogoOffsetY,
            2 * kRingRadius, 2 * kRingRadius });
        // Zero is the layer's resting scale, so the ring is invisible during the pause of the
        // cycle, although opacity and line width are then back at their full values.
        ring->setTransform(platform::AffineTransform::scale(0, 0));
        view()->layer()->addSublayer(ring);
        m_dotExplodeLayer = std::move(ring);
    }
    addRingAnimations();
}

void RQSplashViewController::addRingAnimations()
{
    // The ring grows from nothing while it fades and its stroke thins from 8 to 0. Separate keys
    // keep the three animations side by side on the layer.
    m_dotExplodeLayer->addAnimation(std::make_shared<RingCycleAnimation>("transform.scale", 0.0, 1.0), "animationGroup");
    m_dotExplodeLayer->addAnimation(std::make_shared<RingCycleAnimation>("opacity", 1.0, 0.0), "animationGroup.opacity");
    m_dotExplodeLayer->addAnimation(
        std::make_shared<RingCycleAnimation>("lineWidth", kRingLineWidth, 0.0), "animationGroup.lineWidth");
}

void RQSplashViewController::appWillEnterForeground(const platform::Notification&)
{
    setPulsing(m_pulsing);
}

void RQSplashViewController::handleWillPerformInitialPing(const platform::Notification&)
{
    setPulsing(true);
}

void RQSplashViewController::handleInitialPingError(const platform::Notification&)
{
    setPulsing(false);
}

void RQSplashViewController::handlePingControllerLocationServicesUpdate(const platform::Notification&)
{
    const auto& source = platform::LocationSource::shared();
    const auto status = source.authorizationStatus();
    // The current location state is read from the source, not from the notification. The ring runs
    // if services are on and the rider has neither refused nor still to be asked; otherwise it
    // stops.
    setPulsing(source.locationServicesEnabled() && status != platform::AuthorizationStatus::NotDetermined
        && status != platform::AuthorizationStatus::Denied);
}

} // namespace rider
