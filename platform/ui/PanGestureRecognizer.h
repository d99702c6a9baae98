#pragma once

// Recognises a drag: it begins once the fingers have moved a few points, changes with every move
// and ends when they lift. Translation and velocity are read in any view's space.
//
//   pan->addTarget(this, [](Drawer& self, platform::GestureRecognizer& g) {
//       auto& pan = static_cast<platform::PanGestureRecognizer&>(g);
//       self.m_sheet->setCenter(self.m_start + pan.translationInView(self.m_sheet->superview().get()));
//   });

#include "platform/foundation/Clock.h"
#include "platform/ui/GestureRecognizer.h"

#include <deque>
#include <limits>

namespace platform {

class PanGestureRecognizer : public GestureRecognizer {
public:
    // How far the fingers move before the pan begins.
    static constexpr double kHysteresis = 10;
    // Velocity is measured over the most recent moves within this span.
    static constexpr Duration kVelocityWindow = std::chrono::milliseconds(100);

    static std::shared_ptr<PanGestureRecognizer> create();
    PanGestureRecognizer();

    int minimumNumberOfTouches() const { return m_minimumTouches; }
    void setMinimumNumberOfTouches(int);
    int maximumNumberOfTouches() const { return m_maximumTouches; }
    void setMaximumNumberOfTouches(int);

    // How far the fingers have moved since the gesture started (or since setTranslation), in
    // `view`'s space (the window's when null).
    Point translationInView(const View* view) const;
    void setTranslation(Point, const View* view);
    // Points per second in `view`'s space.
    Point velocityInView(const View* view) const;

protected:
    // GestureRecognizer
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;

private:
    void addSample(TimePoint);
    // The centroid moves when fingers come or go; keep the translation from jumping.
    void absorbCentroidJump(Point before);
    Point vectorInView(Point windowVector, const View* view) const;

    int m_minimumTouches { 1 };
    int m_maximumTouches { std::numeric_limits<int>::max() };
    // All in window coordinates.
    Point m_start;
    Point m_translationOffset;
    Point m_lastCentroid;
    std::deque<std::pair<TimePoint, Point>> m_samples;
};

} // namespace platform
