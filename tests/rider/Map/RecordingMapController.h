/*
 * Keeps a list of annotations, a map from annotation to view and a pool of removed views, and
 * moves a view from the map to the pool when its annotation goes. Camera calls run the base class
 * first, then change the stored region, then reach the cameraMoved() hook. Moves, rotations,
 * deselections and fades leave that state alone: they are appended to public vectors for a test to
 * read. Fade completions are the one thing that waits; the rest is done when the call returns.
 */
#pragma once

// A map controller without an engine for tests of what the screens put on the map: it keeps the
// annotations, asks its delegate for their views the way a back-end does, and records the moves,
// turns and fades it is asked for, and the route lines it draws. Fades end when the test calls
// finishFades() (or, on the fingered controller, once their time has passed).

#include "rider/Map/RQAnnotation.h"
#include "rider/Map/RQAnnotationView.h"
#include "rider/Map/RQMapController.h"

#include "platform/ui/View.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tavo::test {

class RecordingMapController : public rider::RQMapController {
public:
    struct Move {
        std::shared_ptr<rider::RQAnnotation> annotation;
        platform::Coordinate2D to;
        platform::Duration duration;
    };
    // The form of rotateAnnotation() without a start angle is stored with `from` equal to `to` and
    // `animated` false, so turning to 90 at once reads { 90, 90, false }.
    struct Rotation {
        std::shared_ptr<rider::RQAnnotation> annotation;
        float from;
        float to;
        bool animated;
    };
    struct Fade {
        std::shared_ptr<rider::RQAnnotation> annotation;
        float toOpacity;
        platform::Duration duration;
        FadeCompletion completion;
        // Tells one fade from another, for one that ends on its own.
        unsigned serial { 0 };
    };

    RecordingMapController()
        : m_view(platform::View::create({ 0, 0, 320, 480 }))
    {
    }

    std::shared_ptr<platform::View> mapView() const override { return m_view; }
    platform::CoordinateRegion region() const override { return m_region; }
    bool showsUserLocation() const override { return m_showsUserLocation; }
    void setShowsUserLocation(bool value) override { m_showsUserLocation = value; }
    rider::RQAnnotationList annotations() const override { return m_annotations; }
    platform::Coordinate2D untrustworthyCenterCoordinate() const override { return m_region.center; }

    using RQMapController::setCenterCoordinate;
    using RQMapController::setRegion;
    // The hook comes last, so an override of cameraMoved() already reads the new centre from
    // region(). Even with a long duration the centre jumps at once, and the stored span stays as
    // it was.
    void setCenterCoordinate(platform::Coordinate2D center, platform::Duration duration) override
    {
        RQMapController::setCenterCoordinate(center, duration);
        m_region.center = center;
        ++cameraMoves;
        cameraMoved(duration);
    }
    // The zoom level goes to the base class only, so the stored span does not follow it.
    void setCenterCoordinate(platform::Coordinate2D center, rider::RQMapZoomLevel zoomLevel, platform::Duration duration) override
    {
        RQMapController::setCenterCoordinate(center, zoomLevel, duration);
        m_region.center = center;
        ++cameraMoves;
        cameraMoved(duration);
    }
    void setRegion(const platform::CoordinateRegion& region) override
    {
        RQMapController::setRegion(region);
        m_region = region;
        cameraMoved(platform::Duration::zero());
    }
    void setRegion(const platform::CoordinateRegion& region, platform::Duration duration) override
    {
        RQMapController::setRegion(region, duration);
        m_region = region;
        cameraMoved(duration);
    }

    void addAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation, bool animated) override
    {
        m_annotations.push_back(annotation);
        addedAnimated.push_back(animated);
        std::shared_ptr<rider::RQAnnotationView> view;
        if (auto d = delegate())
            view = d->mapControllerViewForAnnotation(*this, annotation);
        // Without a delegate, or when it returns null, the annotation stays in the list but has no
        // view, and neither of the two callbacks below is sent.
        if (!view)
            return;
        // Stored before the delegate hears of the view, so viewForAnnotation() finds it from
        // inside both callbacks.
        m_views[annotation.get()] = view;
        if (auto d = delegate())
            d->mapControllerWillAddAnnotationViews(*this, { view });
        if (auto d = delegate())
            d->mapControllerDidAddAnnotationViews(*this, { view });
    }
    // Goes one annotation at a time, so three annotations that get views bring three pairs of
    // callbacks with one view each, not one pair with three.
    void addAnnotations(const rider::RQAnnotationList& annotations, bool animated) override
    {
        for (const auto& annotation : annotations)
            addAnnotation(annotation, animated);
    }
    void removeAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation) override
    {
        const auto found = std::find(m_annotations.begin(), m_annotations.end(), annotation);
        if (found == m_annotations.end())
            return;
        m_annotations.erase(found);
        const auto view = m_views.find(annotation.get());
        if (view == m_views.end())
            return;
        auto removed = view->second;
        m_views.erase(view);
        // Pooled before the delegate is told, so the delegate can already dequeue this view in its
        // callback.
        m_reusable.push_back(removed);
        if (auto d = delegate())
            d->mapControllerDidRemoveAnnotationViews(*this, { removed });
    }
    void removeAnnotations(const rider::RQAnnotationList& annotations) override
    {
        for (const auto& annotation : annotations)
            removeAnnotation(annotation);
    }
    std::shared_ptr<rider::RQAnnotationView> viewForAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation) const override
    {
        const auto found = m_views.find(annotation.get());
        return found == m_views.end() ? nullptr : found->second;
    }
    // Hands out the view that has waited longest among those with this identifier and takes it out
    // of the pool, so two callers cannot get the same one. Null when none matches.
    std::shared_ptr<rider::RQAnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier) override
    {
        const auto found = std::find_if(m_reusable.begin(), m_reusable.end(),
            [&](const auto& view) { return view->reuseIdentifier() == identifier; });
        if (found == m_reusable.end())
            return nullptr;
        auto view = *found;
        m_reusable.erase(found);
        return view;
    }
    void deselectAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation, bool) override { deselected.push_back(annotation); }
    void moveAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation, platform::Coordinate2D to, platform::Duration duration) override
    {
        moves.push_back({ annotation, to, duration });
    }
    void rotateAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation, float from, float to, platform::Duration) override
    {
        rotations.push_back({ annotation, from, to, true });
    }
    void rotateAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation, float to) override
    {
        rotations.push_back({ annotation, to, to, false });
    }
    void fadeAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation, float toOpacity, platform::Duration duration,
        FadeCompletion completion) override
    {
        // The serial goes up before it is stored, so the first fade gets 1. It keeps counting
        // after finishFades(), while positions in `fades` start again from 0.
        fades.push_back({ annotation, toOpacity, duration, std::move(completion), ++m_fadeSerial });
    }
    void clearRouteLine() override { ++routeLineClears; }
    // The route lines drawn, kept as the number of their points, in order.
    void displayRouteLine(const std::vector<platform::Coordinate2D>& coordinates, rider::RQRoutePathStyle) override
    {
        // Replaces the list with one entry: a line of 5 points and then an appended one of 3 give
        // { 5, 3 }, and displaying 2 points after that gives { 2 }.
        routeLinePoints = { coordinates.size() };
    }
    void appendRouteLine(const std::vector<platform::Coordinate2D>& coordinates, rider::RQRoutePathStyle) override
    {
        routeLinePoints.push_back(coordinates.size());
    }

    // Ends every fade in progress, running the completions.
    void finishFades()
    {
        // Taken out first because a completion may call fadeAnnotation(), which would otherwise
        // grow the vector during the loop and invalidate its iterators. Such a new fade lands in
        // the emptied `fades` and waits for the next call.
        auto pending = std::move(fades);
        fades.clear();
        for (auto& fade : pending) {
            if (fade.completion)
                fade.completion();
        }
    }

    // One entry for each addAnnotation() call. Removal does not shorten it, so after one its
    // indexes no longer match annotations().
    std::vector<bool> addedAnimated;
    std::vector<std::shared_ptr<rider::RQAnnotation>> deselected;
    std::vector<Move> moves;
    std::vector<Rotation> rotations;
    std::vector<Fade> fades;
    // Raised by the two setCenterCoordinate overrides; the setRegion overrides do not add to it
    // themselves.
    int cameraMoves { 0 };
    int routeLineClears { 0 };
    std::vector<std::size_t> routeLinePoints;

protected:
    // The camera was asked to move, at once or over `duration`; an engine that reports its moves
    // hears of it here.
    virtual void cameraMoved(platform::Duration /*duration*/) { }

private:
    unsigned m_fadeSerial { 0 };
    std::shared_ptr<platform::View> m_view;
    platform::CoordinateRegion m_region { { 37.7749, -122.4194 }, { 0.02, 0.02 } };
    bool m_showsUserLocation { false };
    rider::RQAnnotationList m_annotations;
    // The keys are raw pointers, used for comparison only. m_annotations owns an annotation for as
    // long as it has an entry here, so its address cannot pass to another annotation while the key
    // is in the map.
    std::map<const rider::RQAnnotation*, std::shared_ptr<rider::RQAnnotationView>> m_views;
    std::vector<std::shared_ptr<rider::RQAnnotationView>> m_reusable;
};

} // namespace tavo::test
