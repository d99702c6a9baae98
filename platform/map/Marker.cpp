/*
 * Moves a marker's values through time and tells its map of each change made here. The setters
 * write an Animated value or plain field and then call changed(), which raises the version, calls
 * a cut run's completion with false and notifies the map. Without a map the animations are stopped
 * instead, since nothing would move them on. The public presentation getters read the clock, while
 * the private queries take the time from their caller, so one frame can use a single moment
 * throughout.
 */
#include "platform/map/Marker.h"

#include "platform/graphics/Image.h"
#include "platform/map/MapView.h"
#include "platform/ui/Renderer.h"

#include <algorithm>
#include <cmath>

namespace platform::map {

namespace {

// Markers glide between coordinates in a straight line on screen-sized distances.
Coordinate2D mixPositions(const Coordinate2D& from, const Coordinate2D& to, double progress)
{
    // The remainder keeps the step within half a turn, so a glide crosses the 180th meridian. From
    // 179 to -179 the difference of -358 becomes 2, and the end, 181, is wrapped back to -179.
    double dLongitude = std::remainder(to.longitude - from.longitude, 360.0);
    return { from.latitude + (to.latitude - from.latitude) * progress,
        std::remainder(from.longitude + dLongitude * progress, 360.0) };
}

// Turns the short way round.
double mixAngles(const double& from, const double& to, double progress)
{
    // The result is not wrapped: from 350 to 10 it runs up to 370, which draws the same as 10.
    return from + std::remainder(to - from, 360.0) * progress;
}

constexpr Size kDefaultIconSize { 14, 14 };
constexpr Duration kPopDuration = std::chrono::milliseconds(250);

} // namespace

std::shared_ptr<Marker> Marker::create(Coordinate2D position) { return std::make_shared<Marker>(position); }

Marker::Marker(Coordinate2D position)
    : m_position(position, mixPositions)
    , m_rotation(0.0, mixAngles)
    , m_opacity(1.0, mixNumbers)
{
}

Marker::~Marker() = default;

Coordinate2D Marker::presentationPosition() const { return m_position.presentation(Clock::current().now()); }
double Marker::presentationRotation() const { return m_rotation.presentation(Clock::current().now()); }
double Marker::presentationOpacity() const { return m_opacity.presentation(Clock::current().now()); }

// An animation starts from the value that shows: what it changes shows only as time passes.
Marker::Shows Marker::showsAfter(Duration duration)
{
    // A run of zero length has no motion to wait for, so the map must show its result at once.
    return duration > Duration::zero() ? Shows::AsItMoves : Shows::Now;
}

// Inside an open transaction a change animates with it; elsewhere it shows at once.
template <class T>
void Marker::apply(Animated<T>& value, T target)
{
    if (auto animation = openTransactionAnimation()) {
        // What animate() returns goes to changed() as the cut completion. The setter has no
        // completion of its own, so it joins the transaction with an empty one.
        changed(value.animate(std::move(target), Clock::current().now(), animation->duration, animation->timing,
                    joinOpenTransactions({})),
            showsAfter(animation->duration));
        return;
    }
    changed(value.set(std::move(target)));
}

// A marker resting where it is told to be has nothing to move and nothing to redraw: a vehicle
// that stands still is told its place again at every step of its animation.
template <class T>
bool Marker::restsAt(const Animated<T>& value, const T& target) const
{
    // An equal target is not enough: during a glide model() is already the goal, and a plain set
    // to that goal must still take effect.
    return !value.isAnimating(Clock::current().now()) && value.model() == target;
}

void Marker::setPosition(Coordinate2D position)
{
    if (!restsAt(m_position, position))
        apply(m_position, position);
}

void Marker::animatePosition(Coordinate2D position, Duration duration, TimingFunction timing, AnimationCompletion done)
{
    // There is no restsAt() test here, unlike in setPosition(): even a move to the present place
    // must pass its completion on.
    changed(m_position.animate(position, Clock::current().now(), duration, timing, joinOpenTransactions(std::move(done))),
        showsAfter(duration));
}

void Marker::setRotation(double degrees)
{
    if (!restsAt(m_rotation, degrees))
        apply(m_rotation, degrees);
}

void Marker::animateRotation(double degrees, Duration duration, TimingFunction timing, AnimationCompletion done)
{
    changed(m_rotation.animate(degrees, Clock::current().now(), duration, timing, joinOpenTransactions(std::move(done))),
        showsAfter(duration));
}

void Marker::setOpacity(double opacity)
{
    // Clamped before the comparison, so that 1.5 on a resting opaque marker counts as 1 and
    // changes nothing.
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (!restsAt(m_opacity, opacity))
        apply(m_opacity, opacity);
}

void Marker::animateOpacity(double opacity, Duration duration, TimingFunction timing, AnimationCompletion done)
{
    changed(m_opacity.animate(std::clamp(opacity, 0.0, 1.0), Clock::current().now(), duration, timing,
                joinOpenTransactions(std::move(done))),
        showsAfter(duration));
}

void Marker::setIcon(std::shared_ptr<const Image> icon)
{
    m_icon = std::move(icon);
    changed();
}

void Marker::setIconFromView(View& view) { setIcon(Renderer::renderView(view)); }

void Marker::setGroundAnchor(Point anchor)
{
    m_groundAnchor = anchor;
    changed();
}

void Marker::setZIndex(int z)
{
    m_zIndex = z;
    changed();
}

void Marker::removeFromMap()
{
    if (auto map = m_map.lock())
        map->removeMarker(*this);
}

Size Marker::iconSize() const { return m_icon ? m_icon->size() : kDefaultIconSize; }

Rect Marker::iconRect() const
{
    const Size size = iconSize();
    // With the default anchor (0.5, 1) and a 14 by 14 icon this is { -7, -14, 14, 14 }: the ground
    // point is the middle of the bottom edge.
    return { -m_groundAnchor.x * size.width, -m_groundAnchor.y * size.height, size.width, size.height };
}

void Marker::changed(AnimationCompletion cut, Shows shows)
{
    ++m_version;
    if (cut)
        cut(false);
    // Looked up only after the cut completion has run, as that may have taken the marker off its
    // map. With no map, an animation just started ends here, before the caller's animate call
    // returns.
    if (auto map = m_map.lock())
        map->markerDidChange(*this, shows);
    else
        stopAnimations();
}

std::optional<TimePoint> Marker::completionDate() const
{
    std::optional<TimePoint> earliest;
    for (const auto date : { m_position.completionDate(), m_rotation.completionDate(), m_opacity.completionDate() })
        if (date && (!earliest || *date < *earliest))
            earliest = date;
    return earliest;
}

void Marker::stopAnimations()
{
    // Only a map's frames move a marker on: off every map its animations end where they would.
    AnimationCompletion cut[] = { m_position.stop(), m_rotation.stop(), m_opacity.stop() };
    // All three values are stopped before the first completion runs, so a change made by a
    // completion is not undone by this call.
    for (auto& completion : cut)
        if (completion)
            completion(false);
}

double Marker::appearScale(TimePoint now) const
{
    if (m_appear != MarkerAppearAnimation::Pop || now >= m_appearStart + kPopDuration)
        return 1;
    // Goes from 0 towards 1 over the pop: 100 ms in, 0.1 / 0.25 gives 0.4, which the ease-out
    // curve then bends.
    const double t = toSeconds(now - m_appearStart) / toSeconds(kPopDuration);
    return TimingFunction::easeOut().progress(t);
}

bool Marker::isAnimating(TimePoint now) const
{
    // A completion still to be called counts as animating even when the motion is over, so the
    // marker is not taken for idle before finishAnimations() has collected it.
    return m_position.hasPendingCompletion() || m_rotation.hasPendingCompletion() || m_opacity.hasPendingCompletion()
        || m_position.isAnimating(now) || m_rotation.isAnimating(now) || m_opacity.isAnimating(now)
        || appearScale(now) < 1;
}

void Marker::finishAnimations(TimePoint now)
{
    // Each completion may change this marker again; take them all first.
    AnimationCompletion done[] = { m_position.finishIfDone(now), m_rotation.finishIfDone(now),
        m_opacity.finishIfDone(now) };
    for (auto& completion : done)
        if (completion)
            completion(true);
}

} // namespace platform::map
