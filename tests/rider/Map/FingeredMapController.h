#pragma once

// A recording map controller that takes the rider's fingers on its map as an engine does: one
// finger drags the camera with it (north up, kDegreesPerPoint a point), two fingers spread or pinch
// the span about their middle; the delegate hears of each move as it begins and of its end, when
// the last finger lifts. The fingers come through the window like any touch, beside the
// recognisers the screens put on the map. A move of the camera the screen asks for is reported as
// a real engine reports it: its start at once, its rest once it has ended on the clock (a move
// without a duration on the next turn of the run loop), unless a later move took over; while a
// finger is on the map, the rest waits for it to lift.

#include "RecordingMapController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Event.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tavo::test {

class FingeredMapController : public RecordingMapController {
public:
    // A power of two: a drag aimed at a coordinate lands the centre on it exactly.
    static constexpr double kDegreesPerPoint = 1.0 / 65536;

    FingeredMapController()
        : m_surface(platform::View::create(platform::Rect(0, 0, 320, 480)))
        , m_fingers(std::make_shared<Fingers>())
    {
        m_fingers->owner = this;
        m_fingers->setDelegate(alongsideOthers());
        m_surface->setMultipleTouchEnabled(true);
        m_surface->addGestureRecognizer(m_fingers);
    }
    ~FingeredMapController() override { m_fingers->owner = nullptr; }

    std::shared_ptr<platform::View> mapView() const override { return m_surface; }

    // A fade ends once its time has passed on the clock, as an engine's does, unless the test
    // ended it before (finishFades) or dropped it.
    void fadeAnnotation(const std::shared_ptr<rider::RQAnnotation>& annotation, float toOpacity, platform::Duration duration,
        FadeCompletion completion) override
    {
        RecordingMapController::fadeAnnotation(annotation, toOpacity, duration, std::move(completion));
        const unsigned serial = fades.back().serial;
        platform::dispatchAfterMain(duration, platform::weakBlock(this, [serial](FingeredMapController& self) {
            const auto fade = std::ranges::find(self.fades, serial, &Fade::serial);
            if (fade == self.fades.end())
                return;
            auto completion = std::move(fade->completion);
            self.fades.erase(fade);
            if (completion)
                completion();
        }));
    }

protected:
    void cameraMoved(platform::Duration duration) override
    {
        const auto d = delegate();
        if (!d || m_fingersMoveCamera)
            return;
        d->mapControllerRegionDidChange(*this, duration > platform::Duration::zero());
        const auto move = ++m_cameraMove;
        platform::dispatchAfterMain(duration, platform::weakBlock(this, [move](FingeredMapController& self) { self.cameraRested(move); }));
    }

    // A delegate that lets a recogniser of the engine's take touches alongside the screens' own.
    static std::shared_ptr<platform::GestureRecognizerDelegate> alongsideOthers()
    {
        struct Alongside final : platform::GestureRecognizerDelegate {
            bool gestureRecognizerShouldRecognizeSimultaneously(platform::GestureRecognizer&, platform::GestureRecognizer&) override
            {
                return true;
            }
        };
        static const auto shared = std::make_shared<Alongside>();
        return shared;
    }

private:
    // The engine's own recogniser of the fingers on the map, beside the screen's.
    class Fingers final : public platform::GestureRecognizer {
    public:
        FingeredMapController* owner { nullptr };

    protected:
        void touchesBegan(const platform::TouchSet&, const platform::Event&) override { report(); }
        void touchesMoved(const platform::TouchSet&, const platform::Event&) override
        {
            setState(state() == State::Possible ? State::Began : State::Changed);
            report();
        }
        void touchesEnded(const platform::TouchSet&, const platform::Event&) override
        {
            report();
            if (activeTouchCount() == 0)
                setState(state() == State::Possible ? State::Failed : State::Ended);
        }
        void touchesCancelled(const platform::TouchSet& touches, const platform::Event& event) override
        {
            GestureRecognizer::touchesCancelled(touches, event);
            if (owner)
                owner->fingersAt({});
        }

    private:
        void report()
        {
            std::vector<platform::Point> down;
            for (const auto& touch : trackedTouches()) {
                if (touch->isActive())
                    down.push_back(touch->locationInWindow());
            }
            if (owner)
                owner->fingersAt(down);
        }
    };

    void cameraRested(int move)
    {
        if (move != m_cameraMove)
            return;
        // A finger on the map holds the camera: it rests when the finger lifts.
        if (!m_start.empty()) {
            m_restWaits = true;
            return;
        }
        if (const auto d = delegate())
            d->mapControllerRegionDidEndChange(*this, true);
    }

    // The camera follows the fingers from where they were when their number last changed.
    void fingersAt(const std::vector<platform::Point>& down)
    {
        const auto d = delegate();
        if (down.size() != m_start.size()) {
            if (down.empty()) {
                if (m_zooming && d)
                    d->mapControllerZoomDidEndChange(*this, true);
                else if ((m_panning || m_restWaits) && d)
                    d->mapControllerRegionDidEndChange(*this, true);
                m_zooming = m_panning = m_restWaits = false;
            }
            m_start = down;
            m_startRegion = region();
            return;
        }
        auto moved = m_startRegion;
        if (down.size() == 1) {
            const auto by = down[0] - m_start[0];
            moved.center = { m_startRegion.center.latitude + by.y * kDegreesPerPoint,
                m_startRegion.center.longitude - by.x * kDegreesPerPoint };
            if (!m_panning && !m_zooming && d) {
                m_panning = true;
                // The camera no longer follows what it followed once a finger moves it.
                setTrackingOptions(nullptr);
                d->mapControllerRegionDidChange(*this, true);
            }
        } else if (down.size() == 2) {
            const double before = m_start[0].distanceTo(m_start[1]);
            const double scale = before > 0 ? down[0].distanceTo(down[1]) / before : 1;
            // The point under the fingers' middle stays under it.
            const auto middle = (m_start[0] + m_start[1]) * 0.5;
            const auto centre = mapView()->convertPoint(mapView()->bounds().center(), nullptr);
            const auto off = (centre - middle) * (1 - 1 / scale);
            moved.center = { m_startRegion.center.latitude - off.y * kDegreesPerPoint,
                m_startRegion.center.longitude + off.x * kDegreesPerPoint };
            moved.span = { m_startRegion.span.latitudeDelta / scale, m_startRegion.span.longitudeDelta / scale };
            if (!m_zooming && d) {
                m_zooming = true;
                setTrackingOptions(nullptr);
                d->mapControllerZoomDidChange(*this, true);
            }
        }
        // The fingers move the camera themselves: the move is reported as theirs, above.
        m_fingersMoveCamera = true;
        setRegion(moved);
        m_fingersMoveCamera = false;
    }

    std::shared_ptr<platform::View> m_surface;
    std::shared_ptr<Fingers> m_fingers;
    std::vector<platform::Point> m_start;
    platform::CoordinateRegion m_startRegion;
    bool m_panning { false };
    bool m_zooming { false };
    int m_cameraMove { 0 };
    bool m_restWaits { false };
    bool m_fingersMoveCamera { false };
};

} // namespace tavo::test
