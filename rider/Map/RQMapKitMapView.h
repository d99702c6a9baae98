#pragma once

// The map engine's view in view mode: annotation views stand live on the map, the program zooms
// with its own pinch and double tap (clamped spans), and the map's logical centre sits a fixed
// share of the visible height below the middle of the view, so a pin drawn at the centre stands
// on it. Regions are a centre and full spans. Main thread only.
//
//   view->setRegion(region, true);        // the first region ever set shows at once
//   view->centerCoordinate();             // the logical centre

#include "platform/location/CoordinateRegion.h"
#include "platform/map/MapView.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rider {

class RQAnnotation;
class RQAnnotationView;
class RQMapKitMapView;

class RQMapKitMapViewDelegate {
public:
    virtual ~RQMapKitMapViewDelegate() = default;
    virtual void mapViewRegionWillChange(RQMapKitMapView&, bool /*animated*/) { }
    virtual void mapViewRegionDidChange(RQMapKitMapView&, bool /*animated*/) { }
    // The view of a newly added annotation; none leaves it without one.
    virtual std::shared_ptr<RQAnnotationView> mapViewViewForAnnotation(RQMapKitMapView&, const std::shared_ptr<RQAnnotation>&)
    {
        return nullptr;
    }
    virtual void mapViewDidAddAnnotationViews(RQMapKitMapView&, const std::vector<std::shared_ptr<RQAnnotationView>>&) { }
    virtual void mapViewDidSelectAnnotationView(RQMapKitMapView&, const std::shared_ptr<RQAnnotationView>&) { }
};

class RQMapKitMapView final : public platform::map::MapView {
public:
    // The share of the visible height by which the view's middle lies north of the logical centre.
    static constexpr double kCenterOffsetFactor = 0.053311;
    // The spans, in degrees, that the own zoom gestures keep within.
    static constexpr double kMinimumZoomDelta = 0.001;
    static constexpr double kMaximumZoomDelta = 100;

    static std::shared_ptr<RQMapKitMapView> create(const platform::Rect& frame);
    explicit RQMapKitMapView(const platform::Rect& frame);

    void setMapKitDelegate(std::weak_ptr<RQMapKitMapViewDelegate>);

    // What the view shows: its middle and full spans.
    platform::CoordinateRegion region() const;
    // Shows `region` with its centre as the logical centre; the first region ever set is never
    // animated.
    void setRegion(const platform::CoordinateRegion&, bool animated);
    void setRegion(const platform::CoordinateRegion& region) { setRegion(region, false); }
    // Keeps the zoom and moves the logical centre to `center`; switches user interaction on.
    void setCenterCoordinate(platform::Coordinate2D center, bool animated);
    // The logical centre.
    platform::Coordinate2D centerCoordinate() const;
    // The region shaped like the view that shows all of `region`.
    platform::CoordinateRegion regionThatFits(const platform::CoordinateRegion&) const;
    bool hasRegionBeenSet() const { return m_regionSet; }
    // Degrees of latitude between the view's middle and the logical centre.
    double verticalOffset() const { return m_verticalOffset; }

    // Annotations and their live views, with a queue of unused views per reuse identifier.
    void addAnnotations(const std::vector<std::shared_ptr<RQAnnotation>>&);
    void removeAnnotations(const std::vector<std::shared_ptr<RQAnnotation>>&);
    const std::vector<std::shared_ptr<RQAnnotation>>& annotations() const { return m_annotations; }
    std::shared_ptr<RQAnnotationView> viewForAnnotation(const std::shared_ptr<RQAnnotation>&) const;
    std::shared_ptr<RQAnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string&);
    void selectAnnotationView(const std::shared_ptr<RQAnnotationView>&);
    void deselectAnnotation(const std::shared_ptr<RQAnnotation>&);
    std::shared_ptr<RQAnnotationView> selectedAnnotationView() const { return m_selected; }
    // Moves an annotation's view to stand at `coordinate` (the view's own animations are the caller's).
    void moveAnnotationView(RQAnnotationView&, platform::Coordinate2D coordinate);

    // The own zoom gestures: the pinch scales the region it began with, a double tap halves the spans.
    void pinch(platform::map::GesturePhase, double scale, platform::Point focalPoint) override;
    void doubleTap(platform::Point) override;
    // `region` with both spans divided by `scale` and clamped, its centre raised by the new offset.
    static platform::CoordinateRegion zoomedRegionWithRegion(const platform::CoordinateRegion&, double scale);

private:
    class Relay;
    void showRegion(const platform::CoordinateRegion&, bool animated);
    void didTapAt(platform::Coordinate2D);

    std::shared_ptr<Relay> m_relay;
    std::weak_ptr<RQMapKitMapViewDelegate> m_delegate;
    bool m_regionSet { false };
    platform::CoordinateRegion m_lastRegion;
    double m_verticalOffset { 0 };
    bool m_changing { false };
    bool m_changeAnimated { false };
    std::vector<std::shared_ptr<RQAnnotation>> m_annotations;
    std::unordered_map<const RQAnnotation*, std::shared_ptr<RQAnnotationView>> m_views;
    std::unordered_map<std::string, std::vector<std::shared_ptr<RQAnnotationView>>> m_reusableViews;
    std::shared_ptr<RQAnnotationView> m_selected;
};

} // namespace rider
