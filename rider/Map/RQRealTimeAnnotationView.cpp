/*
 * Moves and turns vehicle markers in steps driven by one timer that all animated views share.
 * Starting a view adds it to the shared list and creates the timer if needed; stopping or
 * destroying it goes through forget(), which ends the timer with the last view. Each step reads a
 * point from the annotation's path and hands the move and the turn to the map controller, so the
 * controller has to be set before the animations start. The last angle is carried from step to
 * step as the start of the next turn.
 */
#include "rider/Map/RQRealTimeAnnotationView.h"

#include "rider/Map/RQMapController.h"
#include "rider/Map/RQRealTimeAnnotation.h"
#include "rider/Models/RQVehiclePathPoint.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace rider {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2 * kPi;

// Every animated vehicle view, stepped together by one repeating timer on the main loop. The
// views are held weakly: a view that is gone is never stepped.
struct AnimatedViews {
    // The raw pointer is just an identity to compare with; it still finds the entry during
    // destruction, when the weak pointer has already expired.
    std::vector<std::pair<const RQRealTimeAnnotationView*, std::weak_ptr<RQRealTimeAnnotationView>>> views;
    std::shared_ptr<platform::Timer> timer;
};

AnimatedViews& animatedViews()
{
    static AnimatedViews shared;
    return shared;
}

void stepAnimatedViews()
{
    // Works on a copy, because a step may cause views to join or leave the list while it is being
    // walked.
    const auto views = animatedViews().views;
    for (const auto& entry : views) {
        if (auto view = entry.second.lock())
            view->performAnimation();
    }
}

void forget(const RQRealTimeAnnotationView* view)
{
    auto& shared = animatedViews();
    // Also sweeps out entries whose view is gone, so they can't keep the timer running.
    std::erase_if(shared.views, [&](const auto& entry) { return entry.first == view || entry.second.expired(); });
    if (shared.views.empty() && shared.timer) {
        shared.timer->invalidate();
        shared.timer = nullptr;
    }
}

float courseInRadians(const RQVehiclePathPoint& point)
{
    // A point without a course counts as 0 degrees; 90 degrees becomes about 1.571.
    return static_cast<float>(point.course().value_or(0) * std::numbers::pi / 180.0);
}

} // namespace

RQRealTimeAnnotationView::RQRealTimeAnnotationView(std::shared_ptr<RQAnnotation> annotation, std::string reuseIdentifier)
    : RQAnnotationView(std::move(annotation), std::move(reuseIdentifier))
{
    updateStaticPosition();
}

RQRealTimeAnnotationView::~RQRealTimeAnnotationView()
{
    forget(this);
}

void RQRealTimeAnnotationView::startAnimations()
{
    // Turns the marker first, so that the first step's rotation starts from the angle the map
    // already shows.
    updateStaticPosition();
    auto& shared = animatedViews();
    // A second entry would step the view twice per tick. The weak pointer comes from
    // shared_from_this(), so the view must already be owned by a shared pointer.
    if (!isAnimating())
        shared.views.emplace_back(this, std::static_pointer_cast<RQRealTimeAnnotationView>(shared_from_this()));
    if (!shared.timer)
        shared.timer = platform::Timer::scheduled(kAnimationStep, platform::Timer::Repeats::Yes, [](platform::Timer&) { stepAnimatedViews(); });
}

void RQRealTimeAnnotationView::stopAnimations()
{
    forget(this);
}

bool RQRealTimeAnnotationView::isAnimating() const
{
    const auto& views = animatedViews().views;
    return std::any_of(views.begin(), views.end(), [&](const auto& entry) { return entry.first == this; });
}

void RQRealTimeAnnotationView::setImage(std::shared_ptr<const platform::Image> image)
{
    RQAnnotationView::setImage(image ? image->withScale(2.0) : nullptr);
}

std::shared_ptr<const platform::Image> RQRealTimeAnnotationView::renderedImage() const
{
    return image() ? image()->withScale(2.0) : nullptr;
}

void RQRealTimeAnnotationView::updateStaticPosition()
{
    auto vehicle = std::dynamic_pointer_cast<RQRealTimeAnnotation>(annotation());
    auto controller = mapController();
    if (!vehicle || !controller)
        return;
    const std::int64_t displayTime = platform::Clock::current().millisecondsSince1970() - vehicle->realTimeDelayInMs();
    if (auto point = vehicle->vehiclePathPointAtTime(displayTime)) {
        m_angle = courseInRadians(*point);
        controller->rotateAnnotation(vehicle, m_angle);
    }
}

// Keeps a turn from going the long way across zero. From 350 degrees (6.109) to 10 degrees (0.175)
// the gap exceeds pi, so the start becomes -0.175 and the marker turns 20 degrees instead of 340.
// Each angle is corrected by a single full turn at most, so inputs should lie within one turn of
// the range.
std::pair<float, float> RQRealTimeAnnotationView::shortestRotation(float currentAngle, float targetAngle)
{
    auto intoRange = [](float angle) {
        if (angle < 0)
            return angle + kTwoPi;
        if (angle > kTwoPi)
            return angle - kTwoPi;
        return angle;
    };
    float from = intoRange(currentAngle);
    float to = intoRange(targetAngle);
    if (to - from > kPi)
        to -= kTwoPi;
    else if (from - to > kPi)
        from -= kTwoPi;
    return { from, to };
}

void RQRealTimeAnnotationView::performAnimation()
{
    auto controller = mapController();
    auto vehicle = std::dynamic_pointer_cast<RQRealTimeAnnotation>(annotation());
    if (!controller || !vehicle)
        return;
    const std::int64_t displayTime = platform::Clock::current().millisecondsSince1970() - vehicle->realTimeDelayInMs();
    // The 500 ms look-ahead has to match kAnimationStep: the move takes that long, so the marker
    // arrives as the display time reaches the point.
    auto point = vehicle->vehiclePathPointAtTime(displayTime + 500);
    if (!point)
        return;
    controller->moveAnnotation(vehicle, point->locationCoordinate2D(), kAnimationStep);
    const auto [from, to] = shortestRotation(m_angle, courseInRadians(*point));
    controller->rotateAnnotation(vehicle, from, to, kAnimationStep);
    // This may be negative after a turn across zero; the next call of shortestRotation brings it
    // back into range.
    m_angle = to;
}

} // namespace rider
