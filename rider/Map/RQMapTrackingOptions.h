#pragma once

// What the map's camera follows: one annotation at a zoom level, a fixed centre that keeps one
// annotation in view, or two annotations. A plain value object; main thread.
//
//   auto options = std::make_shared<RQMapTrackingOptions>();
//   options->setMode(RQMapTrackingMode::Annotation);
//   options->setAnnotation(vehicle);
//   options->setZoomLevel(16);
//   controller->setTrackingOptions(options);

#include "rider/Map/RQMapGeometry.h"

#include "platform/foundation/Object.h"
#include "platform/location/Location.h"

#include <memory>

namespace rider {

class RQAnnotation;

// The modes of tracking; 0 follows nothing.
enum RQMapTrackingMode : unsigned int {
    // The annotation, centred, at the zoom level (annotation, zoomLevel).
    kRQMapTrackingModeAnnotation = 1,
    // The centre, zoomed so that the annotation stays in view (annotation, centerCoordinate).
    kRQMapTrackingModeCenterAndAnnotation = 2,
    // Both annotations (annotation, secondAnnotation).
    kRQMapTrackingModeBothAnnotations = 3,
};

class RQMapTrackingOptions final : public platform::Object {
public:
    RQMapTrackingOptions() = default;

    unsigned int mode() const { return m_mode; }
    void setMode(unsigned int mode) { m_mode = mode; }
    platform::Coordinate2D centerCoordinate() const { return m_centerCoordinate; }
    void setCenterCoordinate(platform::Coordinate2D c) { m_centerCoordinate = c; }
    RQMapZoomLevel zoomLevel() const { return m_zoomLevel; }
    void setZoomLevel(RQMapZoomLevel zoomLevel) { m_zoomLevel = zoomLevel; }
    const std::shared_ptr<RQAnnotation>& annotation() const { return m_annotation; }
    void setAnnotation(std::shared_ptr<RQAnnotation> a) { m_annotation = std::move(a); }
    const std::shared_ptr<RQAnnotation>& secondAnnotation() const { return m_secondAnnotation; }
    void setSecondAnnotation(std::shared_ptr<RQAnnotation> a) { m_secondAnnotation = std::move(a); }
    // Whether every animated move of an annotation re-applies the options; initially true.
    bool continuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }

private:
    unsigned int m_mode { 0 };
    platform::Coordinate2D m_centerCoordinate;
    RQMapZoomLevel m_zoomLevel { 0 };
    std::shared_ptr<RQAnnotation> m_annotation;
    std::shared_ptr<RQAnnotation> m_secondAnnotation;
    bool m_continuous { true };
};

} // namespace rider
