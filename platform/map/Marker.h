#pragma once

// A marker on a MapView: an icon image placed at a coordinate by its ground anchor (fractions of
// the icon, (0.5, 1) by default: the middle of its bottom edge). Position, rotation (degrees,
// clockwise) and opacity animate, each with an optional completion; the presentation values are
// readable mid-animation. Plain setters inside an open platform::Transaction animate with it (its
// duration, curve and completion block), so a move and the camera's follow-up run together. Markers draw in z-index order (-1 and below go behind the rest), then in
// the order they were added. Held by std::shared_ptr; main thread only.
//
//   auto car = platform::map::Marker::create({ 52.52, 13.405 });
//   car->setIcon(renderedCarImage);
//   car->setGroundAnchor({ 0.5, 0.5 });
//   map->addMarker(car);
//   car->animatePosition(next, 0.5s, platform::TimingFunction::linear());

#include "platform/graphics/Geometry.h"
#include "platform/location/Location.h"
#include "platform/map/Animated.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform {
class Image;
class View;
}

namespace platform::map {

class MapView;

enum class MarkerAppearAnimation { None, Pop };

class Marker : public std::enable_shared_from_this<Marker> {
public:
    static std::shared_ptr<Marker> create(Coordinate2D position);
    explicit Marker(Coordinate2D position);
    ~Marker();

    // The position set last, and the one that shows now.
    Coordinate2D position() const { return m_position.model(); }
    Coordinate2D presentationPosition() const;
    void setPosition(Coordinate2D);
    void animatePosition(Coordinate2D, Duration, TimingFunction = TimingFunction::defaultCurve(),
        AnimationCompletion = {});

    double rotation() const { return m_rotation.model(); }
    double presentationRotation() const;
    void setRotation(double degrees);
    void animateRotation(double degrees, Duration, TimingFunction = TimingFunction::defaultCurve(),
        AnimationCompletion = {});

    double opacity() const { return m_opacity.model(); }
    double presentationOpacity() const;
    void setOpacity(double);
    void animateOpacity(double, Duration, TimingFunction = TimingFunction::defaultCurve(), AnimationCompletion = {});

    // Without an icon the marker draws a small default pin.
    const std::shared_ptr<const Image>& icon() const { return m_icon; }
    void setIcon(std::shared_ptr<const Image>);
    // The view drawn as it shows now (laid out, at the screen's scale); call again when it changes.
    void setIconFromView(View&);
    Point groundAnchor() const { return m_groundAnchor; }
    void setGroundAnchor(Point);
    // Flat markers lie on the map and turn with it; upright ones face the viewer. The camera never
    // turns, so both draw the same way for now.
    bool isFlat() const { return m_flat; }
    void setFlat(bool flat) { m_flat = flat; }
    int zIndex() const { return m_zIndex; }
    void setZIndex(int);
    // How the marker shows when added to a map.
    MarkerAppearAnimation appearAnimation() const { return m_appear; }
    void setAppearAnimation(MarkerAppearAnimation a) { m_appear = a; }

    const std::any& userData() const { return m_userData; }
    void setUserData(std::any data) { m_userData = std::move(data); }

    std::shared_ptr<MapView> map() const { return m_map.lock(); }
    // Leaves its map, if any; its running animations end there (completions told false).
    void removeFromMap();

    // The icon's size in points.
    Size iconSize() const;
    // The icon's rectangle around its ground point (the origin), before rotation.
    Rect iconRect() const;

private:
    friend class MapView;
    // Whether a change shows at once, or only as the animation it starts (from the value that
    // shows now) moves on: a map then need not draw until the motion does.
    enum class Shows { Now, AsItMoves };
    void changed(AnimationCompletion cut = {}, Shows = Shows::Now);
    static Shows showsAfter(Duration animation);
    template <class T>
    void apply(Animated<T>& value, T target);
    // The earliest time a completion of one of its animations is due, if any is.
    std::optional<TimePoint> completionDate() const;
    template <class T>
    bool restsAt(const Animated<T>& value, const T& target) const;
    // Scale of the pop-in, 1 when done.
    double appearScale(TimePoint now) const;
    bool isAnimating(TimePoint now) const;
    // Ends every animation at once, calling the completions with false.
    void stopAnimations();
    // Calls the completions of runs that are over.
    void finishAnimations(TimePoint now);

    Animated<Coordinate2D> m_position;
    Animated<double> m_rotation;
    Animated<double> m_opacity;
    std::shared_ptr<const Image> m_icon;
    Point m_groundAnchor { 0.5, 1 };
    bool m_flat { false };
    int m_zIndex { 0 };
    MarkerAppearAnimation m_appear { MarkerAppearAnimation::None };
    std::any m_userData;
    std::weak_ptr<MapView> m_map;
    std::uint64_t m_version { 0 };
    std::uint64_t m_addedOrder { 0 };
    TimePoint m_appearStart {};
};

} // namespace platform::map
