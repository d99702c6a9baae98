/*
 * Draws a tiled map with lines, markers, placed views and a location dot, and turns gestures into
 * camera moves. Gestures and setters change the camera or the item lists, then start a display
 * link whose step() finishes animations, asks for redraws, reports idleness and takes itself off
 * the run loop once nothing moves. Drawing goes through renderFrame(), which compares what each
 * item covers with the last frame and repaints the damaged parts of a kept bitmap; draw() copies
 * that bitmap out and layerContentDamage() reports the parts. Marker completions also have a timer
 * of their own, since slow motion can space the steps far apart.
 */
#include "platform/map/MapView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/DisplayLink.h"
#include "platform/ui/FramePacing.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

namespace platform::map {

namespace {

const Color kBackgroundColor = Color::fromHex(0xEDEAE2);
const Color kGridColor = Color::fromHex(0xD9D5CB);
const Color kLocationColor = Color::fromHex(0x2D7FF9);
const Color kDefaultPinColor = Color::fromHex(0xE0413A);
constexpr double kLocationDotRadius = 7;
constexpr double kWheelZoomPerStep = 0.5;
constexpr Duration kTapZoomDuration = std::chrono::milliseconds(300);
// Gradient stretches are drawn as this many bands per segment.
constexpr int kGradientBandsPerSegment = 8;
// Past this share of the view a frame redraws the whole map in one go.
constexpr double kFullRedrawShare = 0.6;

// Whole points around the rect, with a point to spare for antialiased edges.
Rect outsetToPixels(const Rect& r)
{
    // A rect from x 10.2 to 30.2 becomes 9 to 32: floor and ceil give 10 and 31, and the spare
    // point is added on both sides.
    const double x0 = std::floor(r.minX()) - 1, y0 = std::floor(r.minY()) - 1;
    const double x1 = std::ceil(r.maxX()) + 1, y1 = std::ceil(r.maxY()) + 1;
    return { x0, y0, x1 - x0, y1 - y0 };
}

// Whether the rects share any area; written out, as it runs for every item and damaged rect.
bool overlaps(const Rect& a, const Rect& b)
{
    // The comparisons are strict, so rects that merely touch, such as 0 to 10 and 10 to 20, do not
    // overlap and stay separate in the damage list.
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width
        && a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

// Adds `r` to rects that do not overlap, uniting it with every one it meets (and those the union
// then meets), so the list stays free of overlaps.
void addMerging(std::vector<Rect>& rects, Rect r)
{
    // With 0 to 10 and 20 to 30 in the list, adding 8 to 22 first grows to 0 to 22 and then to 0
    // to 30, leaving one rect.
    for (std::size_t i = 0; i < rects.size();) {
        const Rect& o = rects[i];
        if (!overlaps(o, r)) {
            ++i;
            continue;
        }
        const double x0 = std::min(o.origin.x, r.origin.x), y0 = std::min(o.origin.y, r.origin.y);
        const double x1 = std::max(o.origin.x + o.size.width, r.origin.x + r.size.width);
        const double y1 = std::max(o.origin.y + o.size.height, r.origin.y + r.size.height);
        r = { x0, y0, x1 - x0, y1 - y0 };
        // The last rect fills the gap, so removal is cheap but the order of the list is not kept.
        rects[i] = rects.back();
        rects.pop_back();
        // The grown rect may now meet one that was already passed over, so the search begins
        // again.
        i = 0;
    }
    rects.push_back(r);
}

} // namespace

// Lower z-index first, and among equals the one added earlier. Drawing walks the list forwards and
// markerAt() backwards, so the marker painted last is the first to take a tap.
bool MapView::drawOrder(const std::shared_ptr<Marker>& a, const std::shared_ptr<Marker>& b)
{
    return a->zIndex() != b->zIndex() ? a->zIndex() < b->zIndex() : a->m_addedOrder < b->m_addedOrder;
}

std::shared_ptr<MapView> MapView::create(const Rect& frame)
{
    // The recognizers are installed after construction, when a shared_ptr already owns the map;
    // inside the constructor none does yet. A map made without create() has no pan recognizer,
    // which is why setScrollGesturesEnabled() checks for one.
    auto map = std::make_shared<MapView>(frame);
    map->installGestureRecognizers();
    return map;
}

void MapView::installGestureRecognizers()
{
    auto phaseOf = [](GestureRecognizerState state) {
        switch (state) {
        case GestureRecognizerState::Began:
            return GesturePhase::Began;
        case GestureRecognizerState::Ended:
            return GesturePhase::Ended;
        // A failed gesture ends like a cancelled one, so a pan in progress is closed whichever way
        // the recognizer gives up.
        case GestureRecognizerState::Cancelled:
        case GestureRecognizerState::Failed:
            return GesturePhase::Cancelled;
        default:
            return GesturePhase::Changed;
        }
    };
    m_panRecognizer = PanGestureRecognizer::create();
    m_panRecognizer->addTarget(this, [phaseOf](MapView& map, GestureRecognizer& recognizer) {
        auto& pan = static_cast<PanGestureRecognizer&>(recognizer);
        map.pan(phaseOf(pan.state()), pan.translationInView(&map));
    });
    auto doubleTap = TapGestureRecognizer::create();
    doubleTap->setNumberOfTapsRequired(2);
    doubleTap->addTarget(this, [](MapView& map, GestureRecognizer& r) { map.doubleTap(r.locationInView(&map)); });
    auto singleTap = TapGestureRecognizer::create();
    // A single tap waits until the double tap has failed; otherwise the first touch of a double
    // tap would also be reported as a tap on the map.
    singleTap->requireToFail(doubleTap);
    singleTap->addTarget(this, [](MapView& map, GestureRecognizer& r) { map.tap(r.locationInView(&map)); });
    auto twoFingerTap = TapGestureRecognizer::create();
    twoFingerTap->setNumberOfTouchesRequired(2);
    twoFingerTap->addTarget(this, [](MapView& map, GestureRecognizer& r) { map.twoFingerTap(r.locationInView(&map)); });
    auto longPress = LongPressGestureRecognizer::create();
    longPress->setMinimumPressDuration(kLongPressDuration);
    longPress->addTarget(this, [](MapView& map, GestureRecognizer& r) {
        // The recognizer goes on through further states while the finger moves and lifts; acting
        // on Began alone reports a press once.
        if (r.state() == GestureRecognizerState::Began)
            map.longPress(r.locationInView(&map));
    });
    // The recognizers have different types, and an initializer list needs one, so each pointer is
    // converted to the base type by hand.
    for (std::shared_ptr<GestureRecognizer> recognizer :
        { std::shared_ptr<GestureRecognizer>(m_panRecognizer), std::shared_ptr<GestureRecognizer>(doubleTap),
            std::shared_ptr<GestureRecognizer>(singleTap), std::shared_ptr<GestureRecognizer>(twoFingerTap),
            std::shared_ptr<GestureRecognizer>(longPress) })
        addGestureRecognizer(std::move(recognizer));
}

void MapView::setScrollGesturesEnabled(bool enabled)
{
    // pan() does not look at this flag: switching the recognizer off is what stops scrolling.
    m_scrollGesturesEnabled = enabled;
    if (m_panRecognizer)
        m_panRecognizer->setEnabled(enabled);
}

MapView::MapView(const Rect& frame)
    : View(frame)
{
    // The size goes in before the handler is set, so this first change cannot call back into a map
    // that is still being built.
    m_camera.setViewport(frame.size);
    m_camera.setChangeHandler([this](bool animated) { cameraDidChange(animated); });
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
}

MapView::~MapView()
{
    // The source is shared and may outlive the map, so the tiles held under this map's address are
    // given up here.
    if (m_tileSource)
        m_tileSource->setShownTiles(this, {});
    // The link's callback holds a bare pointer to the map, so it must be stopped before the map is
    // gone.
    if (m_link)
        m_link->invalidate();
    if (m_completionTimer)
        m_completionTimer->invalidate();
}

// Zooming by gesture belongs to Marker mode: pinch(), wheel(), doubleTap() and twoFingerTap() test
// the flag set here, while panning does not.
void MapView::setMode(MapMode mode)
{
    m_mode = mode;
    m_camera.setIgnoresPadding(mode == MapMode::View);
    m_zoomGesturesEnabled = mode == MapMode::Marker;
}

void MapView::addMarker(const std::shared_ptr<Marker>& marker)
{
    if (!marker)
        return;
    // A marker sits on one map at a time: adding it again to the same map does nothing, and adding
    // it to another takes it off the first.
    if (auto other = marker->map(); other.get() == this)
        return;
    else if (other)
        other->removeMarker(*marker);
    marker->m_map = weakAs<MapView>();
    // A fresh number on each adding puts a marker that was removed and added again behind its
    // equals in the list, and so on top of them.
    marker->m_addedOrder = m_nextMarkerOrder++;
    marker->m_appearStart = Clock::current().now();
    m_markers.push_back(marker);
    std::stable_sort(m_markers.begin(), m_markers.end(), drawOrder);
    somethingChanged();
}

void MapView::removeMarker(Marker& marker)
{
    auto found = std::find_if(m_markers.begin(), m_markers.end(), [&](const auto& m) { return m.get() == &marker; });
    if (found == m_markers.end())
        return;
    // The list may hold the last reference, and the marker is still used after the erase, so this
    // copy keeps it alive to the end of the method.
    auto keep = *found;
    marker.m_map.reset();
    m_markers.erase(found);
    somethingChanged();
    // Animations stop last, when the marker has already left the list and no longer points to this
    // map, so code run from here sees a finished removal.
    marker.stopAnimations();
}

std::vector<std::shared_ptr<Marker>> MapView::markers() const { return m_markers; }

void MapView::addPolyline(const std::shared_ptr<PolylineOverlay>& line)
{
    if (!line)
        return;
    if (auto other = line->map(); other.get() == this)
        return;
    else if (other)
        other->removePolyline(*line);
    line->m_map = weakAs<MapView>();
    m_polylines.push_back(line);
    // The stable sort keeps lines of equal z-index in the order they were added, without a counter
    // such as markers carry.
    std::stable_sort(m_polylines.begin(), m_polylines.end(),
        [](const auto& a, const auto& b) { return a->zIndex() < b->zIndex(); });
    somethingChanged();
}

void MapView::removePolyline(PolylineOverlay& line)
{
    auto found = std::find_if(m_polylines.begin(), m_polylines.end(), [&](const auto& l) { return l.get() == &line; });
    if (found == m_polylines.end())
        return;
    // The back pointer is cleared before the erase, which may destroy the line; nothing touches
    // the line afterwards.
    line.m_map.reset();
    m_polylines.erase(found);
    somethingChanged();
}

// Ties a subview's center to a coordinate, shifted by an offset in view points. Calling it again
// for the same view updates the entry and does not add the subview a second time; a null view is
// ignored.
void MapView::placeView(const std::shared_ptr<View>& view, Coordinate2D coordinate, Point centerOffset)
{
    if (!view)
        return;
    auto found = std::find_if(
        m_placedViews.begin(), m_placedViews.end(), [&](const PlacedView& p) { return p.view == view; });
    if (found == m_placedViews.end()) {
        m_placedViews.push_back({ view, coordinate, centerOffset });
        addSubview(view);
    } else {
        found->coordinate = coordinate;
        found->offset = centerOffset;
    }
    updatePlacedViews();
}

void MapView::removePlacedView(View& view)
{
    auto found = std::find_if(
        m_placedViews.begin(), m_placedViews.end(), [&](const PlacedView& p) { return p.view.get() == &view; });
    if (found == m_placedViews.end())
        return;
    // Holds the view past the erase, in case the entry had the last reference to it.
    auto keep = found->view;
    m_placedViews.erase(found);
    // The view may have been moved to another parent since it was placed; then it is left where it
    // is.
    if (keep->superview().get() == this)
        keep->removeFromSuperview();
}

// Recomputes the centers from one projection. It runs on camera changes, on layout and in each
// step(), so the views follow the camera through an animation as well as after a jump.
void MapView::updatePlacedViews()
{
    if (m_placedViews.empty())
        return;
    const Projection projection = m_camera.projection();
    for (const auto& placed : m_placedViews) {
        const Point p = projection.pointForCoordinate(placed.coordinate);
        placed.view->setCenter({ p.x + placed.offset.x, p.y + placed.offset.y });
    }
}

void MapView::layoutSubviews()
{
    View::layoutSubviews();
    updatePlacedViews();
}

void MapView::setUserLocation(std::optional<Coordinate2D> location)
{
    // An empty or invalid location yields no dot in userLocationRect(); the next frame then finds
    // the old dot missing from its items and repaints the place it covered.
    m_userLocation = location;
    somethingChanged();
}

void MapView::setShowsUserLocation(bool shows)
{
    m_showsUserLocation = shows;
    somethingChanged();
}

void MapView::setTileSource(std::shared_ptr<TileSource> source)
{
    // The source being replaced is told that this map shows nothing, so it need not go on counting
    // these tiles as in use.
    if (m_tileSource && m_tileSource != source)
        m_tileSource->setShownTiles(this, {});
    // drawBase() reports tiles when they differ from this list. Without clearing it, a new source
    // asked for the same tiles would not be told of them.
    m_shownTiles.clear();
    m_tileSource = std::move(source);
    // The handler holds the map weakly, because the source can outlive it and tiles can still
    // arrive then.
    if (m_tileSource)
        m_tileSource->setTileArrivedHandler(weakMethod(this, &MapView::invalidateAndRedraw));
    invalidate();
    setNeedsDisplay();
}

void MapView::invalidateAndRedraw()
{
    invalidate();
    setNeedsDisplay();
}

void MapView::markerDidChange(Marker&, Marker::Shows shows)
{
    // Most changes leave the order alone, and checking that takes one pass; the sort runs when the
    // z-index has really upset it.
    if (!std::is_sorted(m_markers.begin(), m_markers.end(), drawOrder))
        std::stable_sort(m_markers.begin(), m_markers.end(), drawOrder);
    // A vehicle told its next place every half second starts each glide from where it shows:
    // redrawing it there at once would draw the same picture again.
    if (shows == Marker::Shows::AsItMoves)
        paceFrames();
    else
        somethingChanged();
    // The change may have begun, replaced or ended an animation, so the earliest completion date
    // is worked out anew.
    scheduleCompletions();
}

void MapView::polylineDidChange(PolylineOverlay&) { somethingChanged(); }

// Runs from the camera's change handler. The three flags tell it that a gesture has already called
// willMove(true); without them one turn of the wheel would also be announced as a move made by the
// program.
void MapView::cameraDidChange(bool animated)
{
    // Gestures announce their own moves.
    if (!m_panning && !m_pinching && !m_applyingGesture)
        willMove(false);
    if (animated)
        startFrames();
    else
        somethingChanged();
    updatePlacedViews();
}

// Tells the delegate, then sets m_moving, which step() clears when it reports idleness. Frames
// start even if the camera ends up where it was, as with a wheel turn at the zoom limit, so that
// the idle report still comes.
void MapView::willMove(bool gesture)
{
    if (auto d = delegate())
        d->mapViewWillMove(*this, gesture);
    m_moving = true;
    startFrames();
}

void MapView::somethingChanged()
{
    setNeedsDisplay();
    startFrames();
}

void MapView::startFrames()
{
    // The link is the map's own and ends with it.
    if (!m_link)
        m_link = DisplayLink::create([this](DisplayLink&) { step(); });
    // Whatever changed may move fast: the next refresh steps, and the step after it paces.
    m_link->setFrameInterval(1);
    // A link already on the run loop is left there; adding it is needed just for the first use or
    // after step() has taken it off.
    if (!m_link->isScheduled())
        m_link->addToRunLoop(RunLoop::main());
}

// Like startFrames(), but lets the motion decide how soon the next step comes, and asks for no
// redraw itself.
void MapView::paceFrames()
{
    if (!m_link)
        m_link = DisplayLink::create([this](DisplayLink&) { step(); });
    // A link already stepping keeps its phase when the pace stays: its next step is no later than
    // the motion allows.
    m_link->setFrameInterval(frameInterval(Clock::current().now()));
    if (!m_link->isScheduled())
        m_link->addToRunLoop(RunLoop::main());
}

void MapView::completeMarkerAnimations()
{
    const TimePoint now = Clock::current().now();
    // Completions may add, remove or move markers.
    for (const auto& marker : std::vector(m_markers))
        marker->finishAnimations(now);
    scheduleCompletions();
}

void MapView::scheduleCompletions()
{
    std::optional<TimePoint> due;
    for (const auto& marker : m_markers) {
        if (const auto date = marker->completionDate(); date && (!due || *date < *due))
            due = date;
    }
    // A valid timer already set for the right date is kept, so frequent calls from step() and
    // markerDidChange() do not rebuild it.
    if (m_completionTimer && (!due || m_completionTimer->fireDate() != *due || !m_completionTimer->isValid())) {
        m_completionTimer->invalidate();
        m_completionTimer = nullptr;
    }
    if (!due || m_completionTimer)
        return;
    m_completionTimer = Timer::scheduledAt(*due, Duration::zero(), Timer::Repeats::No,
        weakBlock(this, [](MapView& map, Timer&) { map.completeMarkerAnimations(); }));
}

// Gives the number of refreshes between steps. Fading tiles, camera animations and gestures need
// every refresh; otherwise the pace follows how far the marker corners travel.
int MapView::frameInterval(TimePoint now) const
{
    if (m_tilesFading || m_camera.isAnimating(now) || m_camera.hasPendingAnimations() || gesturesInProgress())
        return 1;
    const Projection projection = m_camera.projection(now);
    // Where the icon's corners are at `time`: a turn moves them though its box hardly changes.
    auto corners = [&](const Marker& marker, TimePoint time) {
        // An icon spanning -10 to 10 both ways and turned by 90 degrees fills the same box, yet
        // its corner at (10, 10) lands on (-10, 10), a move of 20 points.
        const AffineTransform placement = markerPlacement(marker, projection, time);
        const Rect icon = marker.iconRect();
        return std::array { placement.apply(Point { icon.minX(), icon.minY() }),
            placement.apply(Point { icon.maxX(), icon.minY() }), placement.apply(Point { icon.minX(), icon.maxY() }),
            placement.apply(Point { icon.maxX(), icon.maxY() }) };
    };
    return frameIntervalForMotion([&](Duration after) -> double {
        double most = 0;
        for (const auto& marker : m_markers) {
            // A fade changes the picture in place: no step may wait past it. Completions have a
            // timer of their own.
            const TimePoint later = now + after;
            // An infinite distance stands for a change that no amount of waiting hides, and it
            // also spares measuring the remaining markers.
            if (marker->m_opacity.presentation(now) != marker->m_opacity.presentation(later))
                return INFINITY;
            const auto before = corners(*marker, now);
            const auto moved = corners(*marker, later);
            for (std::size_t i = 0; i < before.size(); ++i)
                most = std::max(most, std::hypot(before[i].x - moved[i].x, before[i].y - moved[i].y));
        }
        return most;
    });
}

// Counts marker animations as well as the camera's, but not gestures; step() asks about those
// separately.
bool MapView::isAnimating(TimePoint now) const
{
    if (m_tilesFading || m_camera.isAnimating(now) || m_camera.hasPendingAnimations())
        return true;
    return std::any_of(m_markers.begin(), m_markers.end(), [&](const auto& m) { return m->isAnimating(now); });
}

void MapView::step()
{
    const TimePoint now = Clock::current().now();
    // Finished animations are settled first, so the placed views, the idle check and the pace
    // below work from the state that remains.
    m_camera.finishAnimations(now);
    // Completions may add, remove or move markers.
    for (const auto& marker : std::vector(m_markers))
        marker->finishAnimations(now);
    scheduleCompletions();
    updatePlacedViews();
    setNeedsDisplay();
    // The camera coming to rest is the idle moment, whatever the markers do: vehicles can glide
    // along their paths for as long as the map is shown.
    const bool cameraMoving = m_camera.isAnimating(now) || m_camera.hasPendingAnimations() || gesturesInProgress();
    if (m_moving && !cameraMoving) {
        // Cleared before the call: a delegate that starts a new move from inside mapViewIdle()
        // sets the flag again, and clearing it afterwards would wipe that out.
        m_moving = false;
        if (auto d = delegate())
            d->mapViewIdle(*this);
    }
    if (isAnimating(now) || gesturesInProgress()) {
        if (m_link)
            m_link->setFrameInterval(frameInterval(now));
        return;
    }
    // The link is taken off the loop but not invalidated, so startFrames() and paceFrames() can
    // put the same one back.
    if (m_link)
        m_link->removeFromRunLoop(RunLoop::main());
}

// Gestures.

void MapView::pan(GesturePhase phase, Point translation)
{
    // Looking at the flag before and after lets the first and last phases of a pan through, while
    // a change or an end without a beginning is not reported.
    const bool wasPanning = m_panning;
    panCamera(phase, translation);
    if (auto d = delegate(); d && (wasPanning || m_panning))
        d->mapViewDidPan(*this, phase);
}

void MapView::panCamera(GesturePhase phase, Point translation)
{
    const TimePoint now = Clock::current().now();
    switch (phase) {
    case GesturePhase::Began: {
        const Projection projection = m_camera.projection(now);
        m_panning = true;
        // The coordinate under the finger stays under it: the target moves with the translation.
        m_panAnchor = projection.coordinateForPoint(projection.targetPoint());
        willMove(true);
        // A pan begins some way into the drag: the map catches up with the finger at once.
        [[fallthrough]];
    }
    case GesturePhase::Changed: {
        if (!m_panning)
            return;
        const CameraPosition shown = m_camera.presentationPosition(now);
        const Point anchor = worldPointForCoordinate(m_panAnchor, shown.zoom);
        // The translation counts from the start of the drag. With the anchor at world point (500,
        // 300), a translation of (30, -10) puts the target at (470, 310) and a later (40, -10) at
        // (460, 310), so rounding does not add up from event to event.
        const Coordinate2D target
            = coordinateForWorldPoint({ anchor.x - translation.x, anchor.y - translation.y }, shown.zoom);
        m_camera.moveTo({ target, shown.zoom });
        break;
    }
    case GesturePhase::Ended:
    case GesturePhase::Cancelled:
        if (!m_panning)
            return;
        m_panning = false;
        // One more step has to run after the finger lifts, because step() is where the rest is
        // noticed and idleness reported.
        startFrames();
        break;
    }
}

void MapView::pinch(GesturePhase phase, double scale, Point focalPoint)
{
    if (!m_zoomGesturesEnabled)
        return;
    const bool wasPinching = m_pinching;
    pinchCamera(phase, scale, focalPoint);
    if (auto d = delegate(); d && (wasPinching || m_pinching))
        d->mapViewDidPinch(*this, phase);
}

void MapView::pinchCamera(GesturePhase phase, double scale, Point focalPoint)
{
    const TimePoint now = Clock::current().now();
    switch (phase) {
    case GesturePhase::Began:
        m_pinching = true;
        m_pinchStartZoom = m_camera.presentationPosition(now).zoom;
        // The anchor is taken once, from the first focal point. Later events put that same
        // coordinate under the current focal point, so moving both fingers drags the map while it
        // zooms.
        m_pinchAnchor = m_camera.projection(now).coordinateForPoint(focalPoint);
        willMove(true);
        [[fallthrough]];
    case GesturePhase::Changed: {
        // Written as a negation so that it turns away NaN along with zero and negative scales,
        // none of which has a usable logarithm.
        if (!m_pinching || !(scale > 0))
            return;
        // The scale is relative to the start of the pinch, and doubling it is one zoom level: from
        // zoom 12, a scale of 2 gives 13 and 0.5 gives 11.
        zoomAbout(m_pinchStartZoom + std::log2(scale), focalPoint, std::nullopt);
        break;
    }
    case GesturePhase::Ended:
    case GesturePhase::Cancelled:
        if (!m_pinching)
            return;
        m_pinching = false;
        startFrames();
        break;
    }
}

void MapView::zoomAbout(double zoom, Point location, std::optional<Duration> animated)
{
    const TimePoint now = Clock::current().now();
    const Projection projection = m_camera.projection(now);
    const Coordinate2D anchor = m_pinching ? m_pinchAnchor : projection.coordinateForPoint(location);
    // Clamped before the target is worked out; with the raw zoom the target would be right for a
    // level the camera does not reach, and the map would slide sideways at the limit.
    zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    m_applyingGesture = true;
    // The anchor stays at `location`: the target sits that far from it at the new zoom.
    const Point anchorWorld = worldPointForCoordinate(anchor, zoom);
    const Point targetPoint = projection.targetPoint();
    // With the target point at (100, 100), the fingers at (150, 100) and the anchor at world point
    // (1000, 400) for the new zoom, the target becomes (950, 400), which leaves the anchor 50
    // points to its right.
    const Coordinate2D target = coordinateForWorldPoint(
        { anchorWorld.x + targetPoint.x - location.x, anchorWorld.y + targetPoint.y - location.y }, zoom);
    if (animated) {
        m_camera.animateTarget(target, *animated, TimingFunction::easeInEaseOut());
        m_camera.animateZoom(zoom, *animated, TimingFunction::easeInEaseOut());
    } else {
        m_camera.moveTo({ target, zoom });
    }
    // Lowered after the camera calls, since their change handler reads it in cameraDidChange().
    m_applyingGesture = false;
}

void MapView::wheel(double steps, Point location)
{
    // std::clamp passes NaN through unchanged, so a step that is not finite has to be stopped here
    // before it reaches the camera.
    if (!m_zoomGesturesEnabled || !std::isfinite(steps) || steps == 0)
        return;
    willMove(true);
    // Two steps make one whole level, which doubles the scale.
    zoomAbout(m_camera.presentationPosition().zoom + steps * kWheelZoomPerStep, location, std::nullopt);
}

// The topmost marker has the first say. If the delegate does not claim the tap, or no marker is
// hit, it is reported as a tap on the map at that coordinate.
void MapView::tap(Point location)
{
    if (auto marker = markerAt(location)) {
        if (auto d = delegate(); d && d->mapViewDidTapMarker(*this, *marker))
            return;
    }
    if (auto d = delegate())
        d->mapViewDidTapAt(*this, projection().coordinateForPoint(location));
}

void MapView::doubleTap(Point location)
{
    if (!m_zoomGesturesEnabled)
        return;
    willMove(true);
    zoomAbout(m_camera.position().zoom + 1, location, kTapZoomDuration);
}

void MapView::twoFingerTap(Point focalPoint)
{
    if (m_zoomGesturesEnabled) {
        willMove(true);
        zoomAbout(m_camera.position().zoom - 1, focalPoint, kTapZoomDuration);
    }
    // The delegate hears of the tap even in a mode where it does not zoom.
    if (auto d = delegate())
        d->mapViewDidTwoFingerTap(*this);
}

void MapView::longPress(Point location)
{
    if (auto d = delegate())
        d->mapViewDidLongPressAt(*this, projection().coordinateForPoint(location));
}

// Hit testing.

AffineTransform MapView::markerPlacement(const Marker& marker, const Projection& projection, TimePoint now) const
{
    const Point ground = projection.pointForCoordinate(marker.m_position.presentation(now));
    const double scale = marker.appearScale(now);
    return AffineTransform::translation(ground.x, ground.y)
        .rotated(marker.m_rotation.presentation(now) * std::numbers::pi / 180.0)
        .scaled(scale, scale);
}

Rect MapView::markerRect(const Marker& marker, const Projection& projection, TimePoint now) const
{
    // The result is an upright box around the turned icon, larger than the icon itself: a 20 by 20
    // one turned by 45 degrees needs about 28.3 each way.
    return marker.iconRect().applying(markerPlacement(marker, projection, now));
}

Rect MapView::frameOfMarker(const Marker& marker) const
{
    return markerRect(marker, m_camera.projection(), Clock::current().now());
}

std::shared_ptr<Marker> MapView::markerAt(Point location) const
{
    const TimePoint now = Clock::current().now();
    const Projection projection = m_camera.projection(now);
    for (auto it = m_markers.rbegin(); it != m_markers.rend(); ++it) {
        const Marker& marker = **it;
        // A marker that has faded out entirely lets the tap through to whatever lies beneath it.
        if (marker.m_opacity.presentation(now) <= 0)
            continue;
        // The icon's own rectangle, turned with it.
        const Point ground = projection.pointForCoordinate(marker.m_position.presentation(now));
        // The tap is turned back instead of the icon being turned forward. With a rotation of 90
        // degrees, a tap 10 points below the ground point becomes (10, 0) in the icon's own frame,
        // where a plain rectangle test will do.
        const double angle = -marker.m_rotation.presentation(now) * std::numbers::pi / 180.0;
        const double dx = location.x - ground.x, dy = location.y - ground.y;
        const Point local { dx * std::cos(angle) - dy * std::sin(angle), dx * std::sin(angle) + dy * std::cos(angle) };
        if (marker.iconRect().contains(local))
            return *it;
    }
    return nullptr;
}

// Drawing.

std::optional<Rect> MapView::userLocationRect(const Projection& projection) const
{
    if (!m_showsUserLocation || !m_userLocation || !isValidCoordinate(*m_userLocation))
        return std::nullopt;
    const Point p = projection.pointForCoordinate(*m_userLocation);
    return Rect { p.x - kLocationDotRadius, p.y - kLocationDotRadius, 2 * kLocationDotRadius, 2 * kLocationDotRadius };
}

const MapView::PreparedLine& MapView::preparedLine(
    const PolylineOverlay& line, const Projection& projection, const CameraPosition& shown)
{
    // renderFrame() keeps pointers to these entries while it adds more, so the container must
    // leave entries in place as it grows, as std::unordered_map does.
    PreparedLine& prepared = m_preparedLines[&line];
    // The points are view positions, so a change of camera or viewport outdates them as much as a
    // change to the line. The valid flag keeps a newly inserted entry from passing as a match by
    // its default values.
    if (prepared.version == line.m_version && prepared.camera == shown && prepared.viewport == projection.viewport()
        && prepared.valid)
        return prepared;
    prepared = {};
    prepared.valid = true;
    prepared.version = line.m_version;
    prepared.camera = shown;
    prepared.viewport = projection.viewport();
    const double half = line.width() / 2;
    auto pathThrough = [&](const std::vector<Coordinate2D>& coordinates, Color color) {
        PreparedLine::Stroke stroke { {}, color, {} };
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (std::size_t i = 0; i < coordinates.size(); ++i) {
            const Point p = projection.pointForCoordinate(coordinates[i]);
            i == 0 ? stroke.path.moveTo(p) : stroke.path.lineTo(p);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        // Half the width on each side covers the stroke with its round caps and joins: points from
        // x 10 to 50 with a width of 6 give bounds from 7 to 53.
        stroke.bounds = { x0 - half, y0 - half, x1 - x0 + 2 * half, y1 - y0 + 2 * half };
        // The first stroke sets the rect outright; uniting it with the initial empty one could
        // stretch the box towards the origin.
        prepared.rect = prepared.strokes.empty() ? stroke.bounds : prepared.rect.unionWith(stroke.bounds);
        return stroke;
    };
    for (const auto& piece : line.pieces()) {
        if (piece.startColor == piece.endColor) {
            prepared.strokes.push_back(pathThrough(line.coordinatesBetween(piece.start, piece.end), piece.startColor));
            continue;
        }
        // A gradient from 2 to 3 gets 8 bands. The first runs from 2 to 2.125 and takes the color
        // 0.0625 of the way along, the middle of its stretch. A piece too short for a whole band
        // still gets one.
        const int bands
            = std::max(1, static_cast<int>(std::ceil((piece.end - piece.start) * kGradientBandsPerSegment)));
        for (int band = 0; band < bands; ++band) {
            const double from = piece.start + (piece.end - piece.start) * band / bands;
            const double to = piece.start + (piece.end - piece.start) * (band + 1) / bands;
            prepared.strokes.push_back(pathThrough(
                line.coordinatesBetween(from, to), interpolate(piece.startColor, piece.endColor, (band + 0.5) / bands)));
        }
    }
    prepared.style.width = line.width();
    prepared.style.cap = LineCap::Round;
    prepared.style.join = LineJoin::Round;
    return prepared;
}

// Brings the bitmap up to date and records which parts changed. Both draw() and
// layerContentDamage() call it; the second call within a frame sees the same frame time, finds no
// item changed and repaints nothing unless a full redraw is pending.
MapView::Frame MapView::renderFrame()
{
    // Asked for its changes and then drawn in the same frame, the map draws once.
    const TimePoint now = Renderer::frameTime();
    const Size size = bounds().size;
    const double scale = Screen::main().scale();
    Frame frame;
    if (size.width <= 0 || size.height <= 0)
        return frame;
    if (!m_backing || m_backing->size() != size || m_backing->scale() != scale) {
        // The map paints its whole frame, tiles or background, so it needs no alpha: 16 bits a
        // pixel hold what the 16-bit tiles hold, in half the bytes of the largest bitmap on screen.
        m_backing = std::make_unique<Context>(size, scale, ContextFormat::OpaqueColor);
        // A new bitmap holds none of the earlier picture, so there is nothing to patch.
        m_fullRedraw = true;
    }
    const Projection projection = m_camera.projection(now);
    const CameraPosition shown = m_camera.presentationPosition(now);

    // What every item covers now, against what it covered in the last frame.
    std::unordered_map<const void*, Drawn> current;
    // Entries are keyed by the line's address. Those of removed lines must go, because a new line
    // could be allocated at the same address and be taken for the old one.
    std::erase_if(m_preparedLines, [&](const auto& entry) {
        return std::none_of(m_polylines.begin(), m_polylines.end(), [&](const auto& l) { return l.get() == entry.first; });
    });
    std::vector<const PreparedLine*> lines;
    for (const auto& line : m_polylines) {
        lines.push_back(&preparedLine(*line, projection, shown));
        current[line.get()] = { lines.back()->rect, line->m_version };
    }
    std::vector<Rect> markerRects;
    for (const auto& marker : m_markers) {
        markerRects.push_back(markerRect(*marker, projection, now));
        current[marker.get()] = { markerRects.back(), marker->m_version };
    }
    const auto dot = userLocationRect(projection);
    // The dot has no object of its own, so the address of the stored location serves as its key.
    // Its version stays 0, as a change shows in the rect.
    if (dot)
        current[&m_userLocation] = { *dot, 0 };

    // A camera or size change shifts everything on the map, so comparing items would gain nothing.
    bool full = m_fullRedraw || m_drawnCamera != shown || m_drawnViewport != size;
    std::vector<Rect> damage;
    if (!full) {
        const Rect visible = bounds();
        auto add = [&](const Rect& r) {
            // What lies outside the view is cut away, so an item moving off screen causes no
            // repainting.
            const Rect clipped = outsetToPixels(r).intersection(visible);
            if (!clipped.isEmpty())
                addMerging(damage, clipped);
        };
        // A changed item damages the place it left as well as the one it takes; a new item has
        // just the latter, and the loop after this one adds the places of items that are gone.
        for (const auto& [item, now] : current) {
            auto before = m_drawn.find(item);
            if (before == m_drawn.end()) {
                add(now.rect);
            } else if (before->second.rect != now.rect || before->second.version != now.version) {
                add(before->second.rect);
                add(now.rect);
            }
        }
        for (const auto& [item, before] : m_drawn)
            if (!current.contains(item))
                add(before.rect);
        // The rects do not overlap, so their areas can simply be added. In a 400 by 800 view the
        // limit is 192000 square points.
        double area = 0;
        for (const Rect& r : damage)
            area += r.width() * r.height();
        full = area > kFullRedrawShare * size.width * size.height;
    }
    if (full)
        damage = { bounds() };
    // Each damaged rect on its own: a rectangular clip is the fast one, and most items miss it.
    const auto credit = attributionRect();
    // drawBase() raises the flag again for tiles still fading. A partial redraw may not touch
    // them, so it must not lower it.
    if (full)
        m_tilesFading = false;
    for (const Rect& area : damage) {
        m_backing->save();
        m_backing->clip(area);
        // The base covers the old pixels of the area first; lines, markers, the dot and the credit
        // follow in that order, each drawn whole and cut by the clip.
        drawBase(*m_backing, area, projection, now);
        for (const PreparedLine* line : lines)
            if (overlaps(line->rect, area))
                for (const auto& stroke : line->strokes)
                    if (overlaps(stroke.bounds, area))
                        m_backing->stroke(stroke.path, stroke.color, line->style);
        // markerRects was filled from m_markers in the same order, so one index serves both.
        for (std::size_t i = 0; i < m_markers.size(); ++i)
            if (overlaps(markerRects[i], area))
                drawMarker(*m_backing, *m_markers[i], projection, now);
        if (dot && overlaps(*dot, area)) {
            m_backing->fill(Path::ellipse(*dot), Color::white());
            // The inset leaves a white ring 2.5 points wide around a colored disc of radius 4.5.
            m_backing->fill(Path::ellipse(dot->insetBy(2.5, 2.5)), kLocationColor);
        }
        if (credit && overlaps(*credit, area))
            drawAttribution(*m_backing, *credit);
        m_backing->restore();
    }
    // A fading tile brightens in every frame until it is opaque.
    if (m_tilesFading) {
        m_fullRedraw = true;
        startFrames();
    }
    // Damage is gathered until layerContentDamage() collects it, since draw() may have rendered
    // frames in between. Once everything is marked as changed, single rects add nothing and are
    // dropped.
    if (full) {
        m_unreportedAll = true;
        m_unreported.clear();
    } else if (!m_unreportedAll) {
        for (const Rect& r : damage)
            addMerging(m_unreported, r);
    }
    m_drawn = std::move(current);
    m_drawnCamera = shown;
    m_drawnViewport = size;
    m_fullRedraw = m_tilesFading;
    frame.full = full;
    frame.damage = std::move(damage);
    return frame;
}

// Shows the map as last rendered, without rendering anew, and is null before the first frame.
std::shared_ptr<Image> MapView::snapshot() const { return m_backing ? m_backing->makeImage() : nullptr; }

// Paints background, grid and tiles within one damaged area, and tells the source which tiles the
// whole view needs. It may run several times in a frame with different areas.
void MapView::drawBase(Context& context, const Rect& area, const Projection& projection, TimePoint now)
{
    context.fillRect(area, kBackgroundColor);
    // Tiles of the nearest whole level, scaled to the fractional zoom.
    const double zoom = projection.zoom();
    // Zoom 12.4 uses level 12 with tiles enlarged about 1.32 times; zoom 12.6 uses level 13 with
    // tiles shrunk to about 0.76.
    const int level = std::clamp(static_cast<int>(std::round(zoom)), int(kMinimumZoom), int(kMaximumZoom));
    const double tile = kTileSize * std::exp2(zoom - level);
    const Point origin = worldPointForCoordinate(projection.coordinateForPoint({ 0, 0 }), zoom);
    // If a tile were 100 points wide and the view began at world x 250, the first column would be
    // 2, drawn from -50.
    const double left = -std::fmod(origin.x, tile), top = -std::fmod(origin.y, tile);
    const long firstColumn = std::lround(std::floor(origin.x / tile)), firstRow = std::lround(std::floor(origin.y / tile));
    const long tilesPerSide = 1L << level;
    const Size size = projection.viewport();
    if (m_tileSource) {
        const auto across = [tile](double start, double length) {
            // In that example a view 320 points wide needs ceil(370 / 100), or 4 columns. The
            // lower bound of zero keeps a negative count from turning into a huge unsigned one.
            return static_cast<std::size_t>(std::max(0.0, std::ceil((length - start) / tile)));
        };
        m_tileSource->reserveTiles(across(left, size.width) * across(top, size.height));
    }
    // Every tile of the view, drawn or not in this area, so that the source knows which to load.
    std::vector<TileKey> shown;
    for (int row = 0; top + row * tile < size.height; ++row) {
        const long y = firstRow + row;
        for (int column = 0; left + column * tile < size.width; ++column) {
            // Columns wrap round the world. At level 2, with 4 tiles a side, column 5 becomes 1
            // and column -1 becomes 3; the sum and second remainder are needed because % keeps the
            // sign in C++. Rows do not wrap: beyond the top and bottom there is just the grid.
            const long x = ((firstColumn + column) % tilesPerSide + tilesPerSide) % tilesPerSide;
            const bool onTheMap = m_tileSource && y >= 0 && y < tilesPerSide;
            if (onTheMap)
                shown.push_back({ level, int(x), int(y) });
            const Rect rect { left + column * tile, top + row * tile, tile, tile };
            if (!overlaps(rect, area))
                continue;
            std::shared_ptr<const Image> image;
            if (onTheMap)
                image = m_tileSource->tileImage(level, int(x), int(y));
            double opacity = 0;
            if (image)
                opacity = std::clamp(m_tileSource->opacity(level, int(x), int(y), now), 0.0, 1.0);
            // An opaque tile hides the grid, so the grid is not drawn beneath it.
            if (opacity >= 1) {
                context.drawImage(*image, rect);
                continue;
            }
            // The grid where no tile is (or shows through one still fading in): the tile's top
            // and left edges.
            context.fillRect({ rect.minX(), rect.minY(), rect.width(), 1 }, kGridColor);
            context.fillRect({ rect.minX(), rect.minY(), 1, rect.height() }, kGridColor);
            if (image) {
                // renderFrame() reads this after painting and keeps full frames coming until the
                // fade is over.
                m_tilesFading = true;
                context.save();
                context.setAlpha(context.alpha() * opacity);
                context.drawImage(*image, rect);
                context.restore();
            }
        }
    }
    // The list does not depend on the area, so repeated calls in a frame build the same one, and
    // the comparison keeps the source from being told again.
    if (m_tileSource && shown != m_shownTiles) {
        m_shownTiles = shown;
        m_tileSource->setShownTiles(this, std::move(shown));
    }
}

namespace {

constexpr double kAttributionFontSize = 10;
constexpr double kAttributionPadding = 3;

}

std::optional<Rect> MapView::attributionRect() const
{
    if (!m_tileSource)
        return std::nullopt;
    const std::string text = m_tileSource->attribution();
    if (text.empty())
        return std::nullopt;
    const Size size = bounds().size;
    // At most the view's width; a long credit wraps upwards.
    const double limit = std::max(0.0, size.width - 2 * kAttributionPadding);
    // Measured with the font and padding that drawAttribution() uses, so its inset gives back the
    // room the text needs. In a view 320 points wide the text may take 314.
    const Size textSize = TextLayout::measure(text, Font::system(kAttributionFontSize), limit);
    const double width = textSize.width + 2 * kAttributionPadding, height = textSize.height + 2 * kAttributionPadding;
    return Rect { size.width - width, size.height - height, width, height };
}

// Needs a tile source, which holds because renderFrame() calls it after attributionRect() has
// returned a rect.
void MapView::drawAttribution(Context& context, const Rect& rect) const
{
    context.fillRect(rect, Color::white().withAlpha(0.7));
    TextAttributes attributes;
    attributes.font = Font::system(kAttributionFontSize);
    attributes.color = Color::fromHex(0x333333);
    context.drawText(m_tileSource->attribution(), rect.insetBy(kAttributionPadding, kAttributionPadding), attributes);
}

void MapView::drawMarker(Context& context, const Marker& marker, const Projection& projection, TimePoint now) const
{
    const double opacity = marker.m_opacity.presentation(now);
    const double scale = marker.appearScale(now);
    // A scale of zero would collapse the drawing to a point, so such a marker is skipped along
    // with invisible ones.
    if (opacity <= 0 || scale <= 0)
        return;
    const Point ground = projection.pointForCoordinate(marker.m_position.presentation(now));
    context.save();
    context.translate(ground.x, ground.y);
    context.rotate(marker.m_rotation.presentation(now) * std::numbers::pi / 180.0);
    context.scaleBy(scale, scale);
    // Multiplied rather than set, so the marker also respects an alpha the context already has;
    // restore() brings the old one back.
    context.setAlpha(context.alpha() * opacity);
    const Rect rect = marker.iconRect();
    if (marker.icon()) {
        context.drawImage(*marker.icon(), rect);
    } else {
        // Without an icon, a white ellipse with a colored one 2 points inside it serves as the
        // pin.
        context.fill(Path::ellipse(rect), Color::white());
        context.fill(Path::ellipse(rect.insetBy(2, 2)), kDefaultPinColor);
    }
    context.restore();
}

// The requested rect is not used: renderFrame() finds for itself what changed, and the finished
// bitmap is copied over the whole bounds.
void MapView::draw(Context& context, const Rect&)
{
    renderFrame();
    if (m_backing)
        context.drawContents(*m_backing, bounds());
}

std::optional<std::vector<Rect>> MapView::layerContentDamage(const Layer&)
{
    // Rendering comes first, so that the answer includes what this very frame changed.
    renderFrame();
    // Reading resets the record, so damage is handed out once. An absent list means the whole
    // layer changed, while an empty one means nothing did.
    if (std::exchange(m_unreportedAll, false)) {
        m_unreported.clear();
        return std::nullopt;
    }
    return std::exchange(m_unreported, {});
}

void MapView::layerBoundsSizeDidChange(Layer& layer, Size oldSize)
{
    View::layerBoundsSizeDidChange(layer, oldSize);
    // The camera keeps its own size, from which projections and the range of tiles are worked out,
    // so it has to learn of the new bounds before the next frame.
    m_camera.setViewport(bounds().size);
    invalidate();
}

} // namespace platform::map
