/*
 * Adds regions, pinch and double-tap zoom, and annotation views to the map engine's view. Region
 * changes and gestures become camera moves, and the relay turns the engine's camera events back
 * into one will/did pair for the delegate. The camera aims at a latitude shifted by a share of the
 * visible span; m_verticalOffset remembers that shift so that centerCoordinate() can take it out
 * again. Annotations are listed in the order they were added, the delegate supplies their views,
 * and removed views wait in a pool by identifier until they are asked for again.
 */
#include "rider/Map/RQMapKitMapView.h"

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQAnnotationView.h"

#include "platform/ui/Control.h"
#include "platform/ui/Transaction.h"

#include <algorithm>

namespace rider {

using platform::Coordinate2D;
using platform::CoordinateRegion;
using platform::map::GesturePhase;

// Turns the engine's camera events into region changes, one will/did pair per move.
class RQMapKitMapView::Relay final : public platform::map::MapViewDelegate {
public:
    // Holds a plain reference, so the relay must not be used after the view that created it is
    // gone.
    explicit Relay(RQMapKitMapView& view)
        : m_view(view)
    {
    }
    void mapViewWillMove(platform::map::MapView&, bool gesture) override
    {
        // Further move events before the map comes to rest belong to the change already reported.
        if (m_view.m_changing)
            return;
        m_view.m_changing = true;
        // A move by the rider's fingers is reported as not animated, even if an animated change
        // had been asked for before.
        if (gesture)
            m_view.m_changeAnimated = false;
        if (auto delegate = m_view.m_delegate.lock())
            delegate->mapViewRegionWillChange(m_view, m_view.m_changeAnimated);
    }
    void mapViewIdle(platform::map::MapView&) override
    {
        if (!m_view.m_changing)
            return;
        // Both flags are reset before the delegate is called, so a new move started from that call
        // is reported as a change of its own and keeps its own animated flag.
        m_view.m_changing = false;
        const bool animated = std::exchange(m_view.m_changeAnimated, false);
        if (auto delegate = m_view.m_delegate.lock())
            delegate->mapViewRegionDidChange(m_view, animated);
    }
    void mapViewDidTapAt(platform::map::MapView&, Coordinate2D coordinate) override { m_view.didTapAt(coordinate); }

private:
    RQMapKitMapView& m_view;
};

std::shared_ptr<RQMapKitMapView> RQMapKitMapView::create(const platform::Rect& frame)
{
    auto view = std::make_shared<RQMapKitMapView>(frame);
    // Without them the rider's fingers could neither move this map nor pick a pin on it.
    view->installGestureRecognizers();
    return view;
}

RQMapKitMapView::RQMapKitMapView(const platform::Rect& frame)
    : platform::map::MapView(frame)
    , m_relay(std::make_shared<Relay>(*this))
{
    // View mode: the engine's own zoom is off and padding does not move the centre.
    setMode(platform::map::MapMode::View);
    // The rider's dot shows only once the program asks for it.
    setShowsUserLocation(false);
    setDelegate(m_relay);
}

void RQMapKitMapView::setMapKitDelegate(std::weak_ptr<RQMapKitMapViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

CoordinateRegion RQMapKitMapView::region() const
{
    // The centre is given as the projection has it, without taking out m_verticalOffset as
    // centerCoordinate() does.
    return projection().region();
}

CoordinateRegion RQMapKitMapView::regionThatFits(const CoordinateRegion& region) const
{
    return camera().regionThatFits(region).value_or(region);
}

void RQMapKitMapView::showRegion(const CoordinateRegion& region, bool animated)
{
    const auto position = camera().positionForRegion(region);
    // A region the camera cannot turn into a position leaves the map where it is.
    if (!position)
        return;
    // Set before the camera is touched, because the relay reads it as soon as the move is
    // announced.
    m_changeAnimated = animated;
    if (!animated) {
        camera().moveTo(*position);
        return;
    }
    // Inside an animation block the move takes its duration; alone, the engine's default.
    const auto duration = platform::Transaction::isOpen() ? platform::Transaction::animationDuration()
                                                          : platform::map::Camera::kDefaultAnimationDuration;
    const auto timing = platform::Transaction::isOpen() ? platform::Transaction::animationTimingFunction()
                                                        : platform::TimingFunction::defaultCurve();
    // Target and zoom are two animations; the same duration and timing keep them together on the
    // way.
    camera().animateTarget(position->target, duration, timing);
    camera().animateZoom(position->zoom, duration, timing);
}

void RQMapKitMapView::setRegion(const CoordinateRegion& region, bool animated)
{
    // The first region is jumped to even when animation is asked for; later ones follow the flag.
    if (!m_regionSet) {
        m_regionSet = true;
        animated = false;
    }
    // The shift grows with the span, so it has to be worked out anew for each region and stored
    // together with the move.
    m_verticalOffset = kCenterOffsetFactor * region.span.latitudeDelta;
    CoordinateRegion shifted = region;
    shifted.center.latitude += m_verticalOffset;
    showRegion(shifted, animated);
}

void RQMapKitMapView::setCenterCoordinate(Coordinate2D center, bool animated)
{
    // The zoom does not change here, so the span now visible also gives the shift for the new
    // centre.
    const auto current = region();
    m_verticalOffset = kCenterOffsetFactor * current.span.latitudeDelta;
    const Coordinate2D target { center.latitude + m_verticalOffset, center.longitude };
    const double zoom = camera().position().zoom;
    m_changeAnimated = animated;
    if (animated) {
        const auto duration = platform::Transaction::isOpen() ? platform::Transaction::animationDuration()
                                                              : platform::map::Camera::kDefaultAnimationDuration;
        camera().animateTarget(target, duration);
    } else {
        camera().moveTo({ target, zoom });
    }
    // Centring turns touches on again, so a caller that wants them off has to switch them off
    // after this call.
    setUserInteractionEnabled(true);
}

Coordinate2D RQMapKitMapView::centerCoordinate() const
{
    const auto target = camera().position().target;
    return { target.latitude - m_verticalOffset, target.longitude };
}

CoordinateRegion RQMapKitMapView::zoomedRegionWithRegion(const CoordinateRegion& region, double scale)
{
    CoordinateRegion zoomed = region;
    // A scale of 2 halves the span, 0.02 degrees becoming 0.01, as long as the result lies within
    // the limits. Each delta is clamped on its own. The scale must be above zero.
    zoomed.span.latitudeDelta = std::clamp(region.span.latitudeDelta / scale, kMinimumZoomDelta, kMaximumZoomDelta);
    zoomed.span.longitudeDelta = std::clamp(region.span.longitudeDelta / scale, kMinimumZoomDelta, kMaximumZoomDelta);
    zoomed.center.latitude = region.center.latitude + kCenterOffsetFactor * zoomed.span.latitudeDelta;
    return zoomed;
}

void RQMapKitMapView::pinch(GesturePhase phase, double scale, platform::Point)
{
    switch (phase) {
    case GesturePhase::Began:
        // The scale counts from the start of the gesture, so every step is worked out from this
        // region: scales 1.5 and then 2 end at twice the size, not three times.
        m_lastRegion = region();
        break;
    case GesturePhase::Changed:
    case GesturePhase::Ended: {
        // Written this way round to refuse not-a-number as well as zero and negative scales.
        if (!(scale > 0))
            return;
        const auto zoomed = zoomedRegionWithRegion(m_lastRegion, scale);
        showRegion(zoomed, false);
        m_verticalOffset = kCenterOffsetFactor * zoomed.span.latitudeDelta;
        break;
    }
    case GesturePhase::Cancelled:
        break;
    }
}

void RQMapKitMapView::doubleTap(platform::Point)
{
    // Zooms in by a factor of two within the same limits as a pinch; the tapped point plays no
    // part.
    const auto zoomed = zoomedRegionWithRegion(region(), 2);
    showRegion(zoomed, true);
    m_verticalOffset = kCenterOffsetFactor * zoomed.span.latitudeDelta;
}

// MARK: - Annotations

void RQMapKitMapView::addAnnotations(const std::vector<std::shared_ptr<RQAnnotation>>& annotations)
{
    auto delegate = m_delegate.lock();
    std::vector<std::shared_ptr<RQAnnotationView>> added;
    for (const auto& annotation : annotations) {
        // Null entries and annotations already on the map are passed over. Since each one is
        // listed at once, a repeat within the same call is caught too.
        if (!annotation || std::find(m_annotations.begin(), m_annotations.end(), annotation) != m_annotations.end())
            continue;
        m_annotations.push_back(annotation);
        auto view = delegate ? delegate->mapViewViewForAnnotation(*this, annotation) : nullptr;
        if (!view)
            continue;
        view->setAnnotation(annotation);
        // The key is a bare pointer; the shared pointer in m_annotations keeps the annotation
        // alive while its entry exists.
        m_views[annotation.get()] = view;
        placeView(view, annotation->coordinate(), view->centerOffset());
        if (view->showsBehindOtherAnnotations())
            sendSubviewToBack(*view);
        added.push_back(view);
    }
    // One report for the whole call, after all its views have been placed.
    if (delegate && !added.empty())
        delegate->mapViewDidAddAnnotationViews(*this, added);
}

void RQMapKitMapView::removeAnnotations(const std::vector<std::shared_ptr<RQAnnotation>>& annotations)
{
    for (const auto& annotation : annotations) {
        if (!annotation)
            continue;
        if (auto it = m_views.find(annotation.get()); it != m_views.end()) {
            // Keeps the view alive after its map entry is erased, until it reaches the pool.
            auto view = it->second;
            m_views.erase(it);
            removePlacedView(*view);
            if (m_selected == view)
                m_selected.reset();
            // Views in the pool belong to no annotation; addAnnotations sets the new one when a
            // view is used again.
            view->setAnnotation(nullptr);
            m_reusableViews[view->reuseIdentifier()].push_back(view);
        }
        std::erase(m_annotations, annotation);
    }
}

std::shared_ptr<RQAnnotationView> RQMapKitMapView::viewForAnnotation(const std::shared_ptr<RQAnnotation>& annotation) const
{
    auto it = m_views.find(annotation.get());
    return it == m_views.end() ? nullptr : it->second;
}

std::shared_ptr<RQAnnotationView> RQMapKitMapView::dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier)
{
    auto it = m_reusableViews.find(identifier);
    if (it == m_reusableViews.end() || it->second.empty())
        return nullptr;
    // The view put back last is handed out first and leaves the pool, so it cannot be given out
    // twice.
    auto view = it->second.back();
    it->second.pop_back();
    return view;
}

void RQMapKitMapView::selectAnnotationView(const std::shared_ptr<RQAnnotationView>& view)
{
    // Null clears the selection without a report. Selecting the view that is already selected
    // reports it again.
    m_selected = view;
    if (auto delegate = m_delegate.lock(); delegate && view)
        delegate->mapViewDidSelectAnnotationView(*this, view);
}

void RQMapKitMapView::deselectAnnotation(const std::shared_ptr<RQAnnotation>& annotation)
{
    if (m_selected && m_selected->annotation() == annotation)
        m_selected.reset();
}

void RQMapKitMapView::moveAnnotationView(RQAnnotationView& view, Coordinate2D coordinate)
{
    // Searches by address for the shared pointer that placeView is given; a view that is not on
    // this map is not moved.
    for (const auto& [annotation, placed] : m_views) {
        if (placed.get() == &view)
            placeView(placed, coordinate, view.centerOffset());
    }
}

void RQMapKitMapView::didTapAt(Coordinate2D coordinate)
{
    const auto point = projection().pointForCoordinate(coordinate);
    // A control on a pin (its ETA button) answers the tap itself; selecting the pin as well would
    // report it twice.
    for (auto hit = hitTest(point, nullptr); hit && hit.get() != this; hit = hit->superview()) {
        if (std::dynamic_pointer_cast<platform::Control>(hit))
            return;
    }
    // The front-most view under the tap.
    for (auto it = m_annotations.rbegin(); it != m_annotations.rend(); ++it) {
        auto view = viewForAnnotation(*it);
        if (view && view->frame().contains(point)) {
            selectAnnotationView(view);
            return;
        }
    }
}

} // namespace rider
