#pragma once

// Recognises taps: a number of fingers touching down and lifting without moving, a number of
// times in quick succession. It fails when a finger moves too far, when more fingers come down
// than it wants, or when the next tap of a multiple tap does not come in time.

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"

namespace platform {

class TapGestureRecognizer : public GestureRecognizer {
public:
    // How far a finger may move, and how long the gap between taps may be.
    static constexpr double kAllowableMovement = 10;
    static constexpr Duration kMaximumTapInterval = std::chrono::milliseconds(350);
    // A later tap of a multiple tap lands within this distance of the first.
    static constexpr double kMultiTapDistance = 45;

    static std::shared_ptr<TapGestureRecognizer> create();
    TapGestureRecognizer();
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int);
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

    int m_tapsRequired { 1 };
    int m_touchesRequired { 1 };
    int m_tapsDone { 0 };
    std::size_t m_mostTouches { 0 };
    Point m_firstTapLocation;
    std::vector<std::pair<int, Point>> m_starts; // Where each finger of this tap came down.
    std::shared_ptr<DelayedBlock> m_nextTapTimeout;
};

} // namespace platform
