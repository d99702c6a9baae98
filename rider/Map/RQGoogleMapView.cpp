/*
 * Passes the map engine's events to a delegate held weakly and turns the engine's gesture steps
 * into the program's own messages. The constructor sets a Relay as the engine's delegate. Pan,
 * pinch and two-finger tap go from it into the view's gestureRecognizerDid methods, and the
 * remaining events go straight to the program's delegate. The pan and pinch methods also keep the
 * two flags behind gesturesInProgress(), so these are kept up to date with no delegate set.
 */
#include "rider/Map/RQGoogleMapView.h"

namespace rider {

using platform::map::GesturePhase;

// Stands between the engine and the delegate: gesture steps become the program's messages, the
// rest passes through.
class RQGoogleMapView::Relay final : public platform::map::MapViewDelegate {
public:
    explicit Relay(RQGoogleMapView& view)
        : m_view(view)
    {
    }
    void mapViewWillMove(platform::map::MapView& map, bool gesture) override
    {
        // The delegate is locked anew for each event: one that has gone away just misses the
        // event, and one that is there stays alive until its call returns.
        if (auto delegate = m_view.m_delegate.lock())
            delegate->mapViewWillMove(map, gesture);
    }
    void mapViewIdle(platform::map::MapView& map) override
    {
        if (auto delegate = m_view.m_delegate.lock())
            delegate->mapViewIdle(map);
    }
    bool mapViewDidTapMarker(platform::map::MapView& map, platform::map::Marker& marker) override
    {
        auto delegate = m_view.m_delegate.lock();
        // With no delegate the tap is reported as not handled.
        return delegate && delegate->mapViewDidTapMarker(map, marker);
    }
    void mapViewDidTapAt(platform::map::MapView& map, platform::Coordinate2D c) override
    {
        if (auto delegate = m_view.m_delegate.lock())
            delegate->mapViewDidTapAt(map, c);
    }
    void mapViewDidLongPressAt(platform::map::MapView& map, platform::Coordinate2D c) override
    {
        if (auto delegate = m_view.m_delegate.lock())
            delegate->mapViewDidLongPressAt(map, c);
    }
    void mapViewDidPan(platform::map::MapView&, GesturePhase phase) override { m_view.gestureRecognizerDidPan(phase); }
    void mapViewDidPinch(platform::map::MapView&, GesturePhase phase) override { m_view.gestureRecognizerDidPinch(phase); }
    void mapViewDidTwoFingerTap(platform::map::MapView&) override { m_view.gestureRecognizerDidTwoFingerTap(); }

private:
    // A plain reference is enough while the view lives, since the view owns the relay through
    // m_relay.
    RQGoogleMapView& m_view;
};

std::shared_ptr<RQGoogleMapView> RQGoogleMapView::create(const platform::Rect& frame)
{
    auto map = std::make_shared<RQGoogleMapView>(frame);
    // The constructor does not make this call, so a view built without create() has to be given it
    // separately.
    map->installGestureRecognizers();
    return map;
}

RQGoogleMapView::RQGoogleMapView(const platform::Rect& frame)
    : platform::map::MapView(frame)
    , m_relay(std::make_shared<Relay>(*this))
{
    setMode(platform::map::MapMode::Marker);
    // The rider's dot shows only once the program asks for it.
    setShowsUserLocation(false);
    setDelegate(m_relay);
}

void RQGoogleMapView::setGoogleDelegate(std::weak_ptr<RQGoogleMapViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

void RQGoogleMapView::gestureRecognizerDidPan(GesturePhase phase)
{
    auto delegate = m_delegate.lock();
    // Phases other than Began and Changed count as the end, so a cancelled gesture clears the flag
    // too.
    if (phase == GesturePhase::Began || phase == GesturePhase::Changed) {
        // Set before the delegate is told, so gesturesInProgress() already gives the new answer
        // inside the callback.
        m_panInProgress = true;
        if (delegate)
            delegate->didChangePanMapView(*this);
    } else {
        m_panInProgress = false;
        if (delegate)
            delegate->didEndPanMapView(*this);
    }
}

void RQGoogleMapView::gestureRecognizerDidPinch(GesturePhase phase)
{
    auto delegate = m_delegate.lock();
    if (phase == GesturePhase::Began || phase == GesturePhase::Changed) {
        // Kept apart from the pan's flag: when a pinch ends during a pan, gesturesInProgress()
        // stays true.
        m_pinchInProgress = true;
        if (delegate)
            delegate->didChangePinchMapView(*this);
    } else {
        m_pinchInProgress = false;
        if (delegate)
            delegate->didEndPinchMapView(*this);
    }
}

void RQGoogleMapView::gestureRecognizerDidTwoFingerTap()
{
    if (auto delegate = m_delegate.lock())
        delegate->didEndTwoFingerTapMapView(*this);
}

} // namespace rider
