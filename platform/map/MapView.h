#pragma once

// The map engine: a view that draws a Web-Mercator map with Cairo, under its Camera, with
// markers, polyline overlays and the user's location dot, over tiles from a TileSource or, without
// one, a plain background and grid. Gestures (handed in by the view's recognisers or a
// controller) move the camera; the delegate hears of taps, long presses, and when the camera
// will move and when it is idle again. Main thread only.
//
// The map keeps its picture in a bitmap of its own and redraws only what changed in a frame:
// the old and new rectangles of moved markers, the line whose spans changed; anything that moves
// the camera redraws it all.
//
//   auto map = platform::map::MapView::create({ 0, 0, 375, 667 });
//   map->camera().moveTo({ { 52.52, 13.405 }, 15 });
//   map->addMarker(car);
//   map->addPolyline(route);
//   map->setDelegate(controller);

#include "platform/graphics/Context.h"
#include "platform/graphics/Path.h"
#include "platform/map/Camera.h"
#include "platform/map/Marker.h"
#include "platform/map/PolylineOverlay.h"
#include "platform/map/TileSource.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {
class DisplayLink;
class Timer;
class PanGestureRecognizer;
}

namespace platform::map {

class MapView;

enum class GesturePhase { Began, Changed, Ended, Cancelled };

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // Before the camera starts to move, by a gesture or by the program.
    virtual void mapViewWillMove(MapView&, bool /*gesture*/) { }
    // When no camera animation runs and no gesture is in progress any more.
    virtual void mapViewIdle(MapView&) { }
    // True when the tap is handled (the map then does nothing more with it).
    virtual bool mapViewDidTapMarker(MapView&, Marker&) { return false; }
    virtual void mapViewDidTapAt(MapView&, Coordinate2D) { }
    virtual void mapViewDidLongPressAt(MapView&, Coordinate2D) { }
    // After the map has moved for each step of a pan or pinch, and after a two-finger tap.
    virtual void mapViewDidPan(MapView&, GesturePhase) { }
    virtual void mapViewDidPinch(MapView&, GesturePhase) { }
    virtual void mapViewDidTwoFingerTap(MapView&) { }
};

// Marker mode serves the tiled-map contract; view mode the system-map one, where the program
// zooms itself and the padding does not move the centre.
enum class MapMode { Marker, View };

class MapView : public View {
public:
    // With the map's own recognisers of touches: drag to pan, tap, double tap and two-finger tap,
    // and the long press. (Pinch and the wheel come from the host.)
    static std::shared_ptr<MapView> create(const Rect& frame = {});
    explicit MapView(const Rect& frame);
    ~MapView() override;

    Camera& camera() { return m_camera; }
    const Camera& camera() const { return m_camera; }
    Projection projection() const { return m_camera.projection(); }

    MapMode mode() const { return m_mode; }
    void setMode(MapMode);

    void setDelegate(std::weak_ptr<MapViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Markers and lines; adding one that is on another map moves it here.
    void addMarker(const std::shared_ptr<Marker>&);
    void removeMarker(Marker&);
    // In drawing order, back to front.
    std::vector<std::shared_ptr<Marker>> markers() const;
    void addPolyline(const std::shared_ptr<PolylineOverlay>&);
    void removePolyline(PolylineOverlay&);
    const std::vector<std::shared_ptr<PolylineOverlay>>& polylines() const { return m_polylines; }

    // Views standing on the map (the live annotation views of view mode): each is a subview whose
    // centre follows the coordinate's point plus the offset as the camera moves, drawn above
    // everything the map draws. Placing a placed view again moves it.
    void placeView(const std::shared_ptr<View>&, Coordinate2D, Point centerOffset = {});
    void removePlacedView(View&);

    // The engine's own location dot (the program may hide it and place a marker of its own).
    void setUserLocation(std::optional<Coordinate2D>);
    bool showsUserLocation() const { return m_showsUserLocation; }
    void setShowsUserLocation(bool);

    void setTileSource(std::shared_ptr<TileSource>);
    const std::shared_ptr<TileSource>& tileSource() const { return m_tileSource; }

    // The front-most marker whose icon contains the point (in the view's bounds).
    std::shared_ptr<Marker> markerAt(Point) const;
    // A marker's icon rectangle on screen as it shows now (rotation included).
    Rect frameOfMarker(const Marker&) const;

    // Gestures (the delegate hears of each step). Pan drags the map under the finger by the
    // translation since it began; pinch zooms by `scale` (since it began) about the focal point;
    // the wheel zooms by `steps` (half a level each) about the pointer. A subclass that zooms by
    // its own rules takes over pinch and double tap.
    void pan(GesturePhase, Point translation);
    virtual void pinch(GesturePhase, double scale, Point focalPoint);
    void wheel(double steps, Point location);
    void tap(Point);
    virtual void doubleTap(Point);
    void twoFingerTap(Point focalPoint);
    void longPress(Point);
    bool gesturesInProgress() const { return m_panning || m_pinching; }
    // How long a press must be held to count as a long press.
    static constexpr Duration kLongPressDuration = std::chrono::milliseconds(300);
    // Off (as in view mode, where the program zooms itself), pinch, wheel and the taps that zoom
    // leave the camera alone.
    bool zoomGesturesEnabled() const { return m_zoomGesturesEnabled; }
    void setZoomGesturesEnabled(bool e) { m_zoomGesturesEnabled = e; }
    // Off, dragging no longer pans the map (a controller may then pan it through pan()).
    bool scrollGesturesEnabled() const { return m_scrollGesturesEnabled; }
    void setScrollGesturesEnabled(bool);

    // One frame of the map's own bitmap: what was redrawn (in points), or all of it.
    struct Frame {
        bool full { false };
        std::vector<Rect> damage;
    };
    // Brings the map's bitmap up to date with the presentation values at the time of the frame
    // being drawn (Renderer::frameTime), the clock's time outside one.
    Frame renderFrame();
    // The next frame redraws everything.
    void invalidate() { m_fullRedraw = true; }
    // The map's bitmap as it was last rendered.
    std::shared_ptr<Image> snapshot() const;

    // Runs the animations' frame: completions, the idle event, a redraw. The display link calls it
    // while anything moves.
    void step();

    void draw(Context&, const Rect&) override;
    // What the map's bitmap redrew since the last answer (brought up to date first): markers that
    // moved, not the whole map, unless the camera moved.
    std::optional<std::vector<Rect>> layerContentDamage(const Layer&) override;
    void layoutSubviews() override;
    void layerBoundsSizeDidChange(Layer&, Size oldSize) override;

protected:
    // The pan, pinch, taps and long press of the map; a subclass's create() calls it once the map is
    // owned, as create() does here.
    void installGestureRecognizers();

private:
    friend class Marker;
    friend class PolylineOverlay;
    struct Drawn {
        Rect rect;
        std::uint64_t version { 0 };
    };

    void updatePlacedViews();
    struct PlacedView {
        std::shared_ptr<View> view;
        Coordinate2D coordinate;
        Point offset;
    };
    std::vector<PlacedView> m_placedViews;
    static bool drawOrder(const std::shared_ptr<Marker>&, const std::shared_ptr<Marker>&);
    void markerDidChange(Marker&, Marker::Shows);
    void polylineDidChange(PolylineOverlay&);
    void cameraDidChange(bool animated);
    void willMove(bool gesture);
    void somethingChanged();
    void invalidateAndRedraw();
    void startFrames();
    // Steps as often as what moves needs, from now on: an animation that starts from what shows
    // needs no frame at once.
    void paceFrames();
    // Calls the completions due by now and waits for the next one, on a timer of its own: the
    // frames stay paced by what moves, and no completion waits for a frame.
    void completeMarkerAnimations();
    void scheduleCompletions();
    bool isAnimating(TimePoint now) const;
    // The refreshes between two steps: every one while the camera or a tile moves, fewer while
    // only markers glide slowly (see FramePacing.h).
    int frameInterval(TimePoint now) const;
    std::shared_ptr<MapViewDelegate> delegate() const { return m_delegate.lock(); }
    void panCamera(GesturePhase, Point translation);
    void pinchCamera(GesturePhase, double scale, Point focalPoint);
    void zoomAbout(double zoom, Point location, std::optional<Duration> animated);

    // Maps the marker's icon rect onto the view as it shows at the time.
    AffineTransform markerPlacement(const Marker&, const Projection&, TimePoint) const;
    Rect markerRect(const Marker&, const Projection&, TimePoint) const;
    std::optional<Rect> userLocationRect(const Projection&) const;
    // Notes in m_tilesFading whether a tile it drew is still fading in.
    void drawBase(Context&, const Rect& area, const Projection&, TimePoint now);
    // The source's credit in the bottom-right corner, or none.
    std::optional<Rect> attributionRect() const;
    void drawAttribution(Context&, const Rect&) const;
    void drawMarker(Context&, const Marker&, const Projection&, TimePoint) const;

    Camera m_camera;
    MapMode m_mode { MapMode::Marker };
    std::weak_ptr<MapViewDelegate> m_delegate;
    std::vector<std::shared_ptr<Marker>> m_markers;
    std::vector<std::shared_ptr<PolylineOverlay>> m_polylines;
    std::uint64_t m_nextMarkerOrder { 0 };
    std::optional<Coordinate2D> m_userLocation;
    bool m_showsUserLocation { true };
    std::shared_ptr<TileSource> m_tileSource;
    std::vector<TileKey> m_shownTiles; // What the tile source was last told this map shows.
    bool m_tilesFading { false };
    bool m_zoomGesturesEnabled { true };
    bool m_scrollGesturesEnabled { true };
    std::shared_ptr<PanGestureRecognizer> m_panRecognizer;

    // Gestures.
    bool m_panning { false };
    bool m_pinching { false };
    bool m_applyingGesture { false };
    Coordinate2D m_panAnchor;
    double m_pinchStartZoom { 0 };
    Coordinate2D m_pinchAnchor;
    // Set by a move since the last idle event.
    bool m_moving { false };

    // The map's own bitmap and what it shows.
    std::unique_ptr<Context> m_backing;
    bool m_fullRedraw { true };
    std::optional<CameraPosition> m_drawnCamera;
    Size m_drawnViewport;
    std::unordered_map<const void*, Drawn> m_drawn;
    // What the bitmap redrew that the screen's renderer has not heard of yet: all of it, or rects.
    bool m_unreportedAll { true };
    std::vector<Rect> m_unreported;
    // A line's strokes in view points, kept while neither it nor the camera changes.
    struct PreparedLine {
        bool valid { false };
        std::uint64_t version { 0 };
        CameraPosition camera;
        Size viewport;
        Rect rect;
        struct Stroke {
            Path path;
            Color color;
            Rect bounds;
        };
        std::vector<Stroke> strokes;
        StrokeStyle style;
    };
    const PreparedLine& preparedLine(const PolylineOverlay&, const Projection&, const CameraPosition& shown);
    std::unordered_map<const PolylineOverlay*, PreparedLine> m_preparedLines;
    std::shared_ptr<DisplayLink> m_link;
    // Fires when the next completion of a marker's animation is due.
    std::shared_ptr<Timer> m_completionTimer;
};

} // namespace platform::map
