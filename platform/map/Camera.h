#pragma once

// The map engine's camera: a target coordinate, a zoom level, the viewport and the padding (the
// target shows at the centre of the padded rectangle). Target and zoom animate separately, each
// with its own duration and timing curve; the presentation values are what shows at a time.
// Owned by a MapView, which hears of every change. Main thread only.
//
//   camera.animateTarget(vehicle, 0.7 * d, platform::TimingFunction(0.2, 0, 0, 1));
//   camera.animateZoom(16, d, platform::TimingFunction(1, 0, 0.5, 1));
//   camera.presentationPosition(now).target;     // mid-flight

#include "platform/map/Animated.h"
#include "platform/map/Projection.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform::map {

struct CameraPosition {
    Coordinate2D target;
    double zoom { 0 };
    bool operator==(const CameraPosition&) const = default;
};

class Camera {
public:
    Camera();

    // The position set last (where animations end).
    CameraPosition position() const { return { m_target.model(), m_zoom.model() }; }
    CameraPosition presentationPosition(TimePoint now) const;
    CameraPosition presentationPosition() const { return presentationPosition(Clock::current().now()); }
    bool isAnimating(TimePoint now) const;
    // Also while a finished animation's completion waits for the next frame.
    bool hasPendingAnimations() const { return m_target.hasPendingCompletion() || m_zoom.hasPendingCompletion(); }

    Size viewport() const { return m_viewport; }
    void setViewport(Size);
    EdgeInsets padding() const { return m_padding; }
    void setPadding(EdgeInsets);
    // Padding is left out (the view-mode contract centres on the whole view).
    void setIgnoresPadding(bool);

    // At once; running animations stop.
    void moveTo(CameraPosition);
    void animateTarget(Coordinate2D, Duration, TimingFunction = TimingFunction::defaultCurve());
    // With the open transaction's duration and curve, else over the default duration (that of
    // layer animations). Camera animations count among a transaction's, for its completion block.
    void animateTarget(Coordinate2D);
    static constexpr Duration kDefaultAnimationDuration = std::chrono::milliseconds(250);
    void animateZoom(double zoom, Duration, TimingFunction = TimingFunction::defaultCurve());

    // The position that shows every coordinate inside the viewport less the padding and `insets`;
    // nothing when there are no coordinates or no room. A single place keeps the current zoom.
    std::optional<CameraPosition> positionFitting(const std::vector<Coordinate2D>&, EdgeInsets insets) const;
    // Moves there (animating target and zoom together when `duration` is set); false when nothing fits.
    bool fitBounds(const std::vector<Coordinate2D>&, EdgeInsets insets, std::optional<Duration> duration = {},
        TimingFunction = TimingFunction::defaultCurve());

    // The position whose view shows all of the region, as tightly as the view's shape allows
    // (padding and insets left out); nothing for an empty or invalid region.
    std::optional<CameraPosition> positionForRegion(const CoordinateRegion&) const;
    // The region that position shows.
    std::optional<CoordinateRegion> regionThatFits(const CoordinateRegion&) const;

    Projection projection(TimePoint now) const;
    Projection projection() const { return projection(Clock::current().now()); }

    // Told of every change: true when it animates.
    void setChangeHandler(std::function<void(bool animated)> handler) { m_changed = std::move(handler); }
    // Ends animations that are over (for the frame step).
    void finishAnimations(TimePoint now);

private:
    void changed(bool animated);

    Animated<Coordinate2D> m_target;
    Animated<double> m_zoom;
    Size m_viewport;
    EdgeInsets m_padding;
    bool m_ignoresPadding { false };
    std::function<void(bool)> m_changed;
};

} // namespace platform::map
