#pragma once

// Recognises a press held still for a minimum time: it begins then (continuous), changes as the
// fingers move, and ends when they lift. Lifting early or moving too far before it begins makes
// it fail.

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    static std::shared_ptr<LongPressGestureRecognizer> create();
    LongPressGestureRecognizer();
    ~LongPressGestureRecognizer() override;

    Duration minimumPressDuration() const { return m_minimumDuration; }
    void setMinimumPressDuration(Duration d) { m_minimumDuration = d; }
    // In points, before the press begins.
    double allowableMovement() const { return m_allowableMovement; }
    void setAllowableMovement(double m) { m_allowableMovement = m; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int);

protected:
    // GestureRecognizer
    void touchesBegan(const TouchSet&, const Event&) override;
    void touchesMoved(const TouchSet&, const Event&) override;
    void touchesEnded(const TouchSet&, const Event&) override;
    void reset() override;

private:
    void cancelTimer();

    Duration m_minimumDuration { std::chrono::milliseconds(500) };
    double m_allowableMovement { 10 };
    int m_touchesRequired { 1 };
    Point m_start;
    std::shared_ptr<DelayedBlock> m_timer;
};

} // namespace platform
