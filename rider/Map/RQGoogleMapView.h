#pragma once

// The map engine's view in marker mode with the program's own view of the gestures: the engine
// still pans and pinch-zooms the map, and this view tells its delegate of each step, so the
// program learns which gesture moved the camera. Rotation and tilt stay off. Main thread only.

#include "platform/map/MapView.h"

#include <memory>

namespace rider {

class RQGoogleMapView;

// The engine's events plus the program's gesture messages, each optional.
class RQGoogleMapViewDelegate : public platform::map::MapViewDelegate {
public:
    virtual void didChangePanMapView(RQGoogleMapView&) { }
    virtual void didEndPanMapView(RQGoogleMapView&) { }
    virtual void didChangePinchMapView(RQGoogleMapView&) { }
    virtual void didEndPinchMapView(RQGoogleMapView&) { }
    virtual void didEndTwoFingerTapMapView(RQGoogleMapView&) { }
};

class RQGoogleMapView final : public platform::map::MapView {
public:
    static std::shared_ptr<RQGoogleMapView> create(const platform::Rect& frame);
    explicit RQGoogleMapView(const platform::Rect& frame);

    void setGoogleDelegate(std::weak_ptr<RQGoogleMapViewDelegate>);
    // A pan or a pinch is in progress.
    bool gesturesInProgress() const { return m_panInProgress || m_pinchInProgress; }

private:
    class Relay;
    void gestureRecognizerDidPan(platform::map::GesturePhase);
    void gestureRecognizerDidPinch(platform::map::GesturePhase);
    void gestureRecognizerDidTwoFingerTap();

    std::shared_ptr<Relay> m_relay;
    std::weak_ptr<RQGoogleMapViewDelegate> m_delegate;
    bool m_panInProgress { false };
    bool m_pinchInProgress { false };
};

} // namespace rider
