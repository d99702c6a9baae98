#pragma once

// The circular hole of a hold-to-cancel button: a shape layer, used as a mask, whose circle opens
// around the button, grows over the whole view while the button is held, shrinks back when it is
// let go early, and pulses after a quick tap. The view that owns it decides when; the hole only
// draws and times the circle and the hold, and tells `onStop` when one of its animations ends.
// Main thread only.
//
//   m_hole = std::make_unique<RQCancelHole>(maskLayer, [this] { return m_button->center(); },
//       [this] { return bounds(); }, [weak = weak_from_this()](RQCancelHole::Kind kind, bool finished) { ... });
//   m_hole->reset(RQCancelHole::kDiameter);     // the small disc at touch down
//   m_hole->grow(platform::Animated::Yes);      // the hold

#include "platform/foundation/Clock.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Animation.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class DelayedBlock;
class Label;
class Path;
class ShapeLayer;
class Timer;
class View;
} // namespace platform

namespace rider {

class RQCancelHole final {
public:
    enum class Kind { Grow, Shrink, Bulge };

    static constexpr double kDiameter = 36;
    static constexpr double kBulgeDiameter = 72;
    static constexpr platform::Duration kGrowDuration = std::chrono::milliseconds(800);
    static constexpr platform::Duration kShrinkDuration = std::chrono::milliseconds(250);
    static constexpr platform::Duration kBulgeDuration = std::chrono::milliseconds(200);
    static constexpr const char* kGrowKey = "holeGrow";
    static constexpr const char* kShrinkKey = "holeShrink";
    static constexpr const char* kBulgeKey = "holeBulge";
    // A finger held this long starts the growth.
    static constexpr platform::Duration kHoldDelay = std::chrono::milliseconds(150);
    // The canceled state shows at least this long after canceling began.
    static constexpr platform::Duration kCanceledNoticeDelay = std::chrono::seconds(1);

    RQCancelHole(std::shared_ptr<platform::ShapeLayer> layer, std::function<platform::Point()> centre,
        std::function<platform::Rect()> bounds, std::function<void(Kind, bool finished)> onStop);
    ~RQCancelHole();
    RQCancelHole(const RQCancelHole&) = delete;
    RQCancelHole& operator=(const RQCancelHole&) = delete;

    const std::shared_ptr<platform::ShapeLayer>& layer() const { return m_layer; }
    // The view the hole masks. While masked by a closed hole it is hidden: nothing of it shows,
    // and a hidden view costs the renderer nothing, where a masked one costs a mask as large as
    // the view at every frame that touches it.
    void setMaskedView(const std::shared_ptr<platform::View>&);
    // Masks the view with the hole, or shows it whole.
    void setMasking(bool);

    // The circle of `diameter` around the button's centre.
    platform::Path circle(double diameter) const;
    // The circle around the button's centre that reaches the view's farthest corner.
    platform::Path coveringCircle() const;
    // Sets the layer's own path at once, with no implicit animation.
    void setPath(const platform::Path&);
    // Drops the animations and shows the circle of `diameter`.
    void reset(double diameter);
    // Drops the animations and the path: nothing of the masked picture shows.
    void clear();
    // Keeps what is on screen as the path and drops the animations.
    void freezeShown();
    bool isAnimating(Kind) const;

    // The hold timer: restarted at each touch down, `fired` after the hold delay; stopped at the
    // touch's end. Held only while it runs.
    void startHoldTimer(std::function<void()> fired);
    void stopHoldTimer();
    const std::shared_ptr<platform::Timer>& holdTimer() const { return m_holdTimer; }

    // To the covering circle: over the grow duration, easing out, or at once.
    void grow(platform::Animated);
    // Back to the small disc, easing out.
    void shrink();
    // Out to the bulge circle and back, once.
    void bulge();

    // Runs `notify` on the main queue once the canceled state has shown long enough: the rest of
    // the notice delay since canceling began, at once (on the next turn) when it has passed or
    // canceling never began. The handle cancels a delayed notice; none for one queued at once.
    static std::shared_ptr<platform::DelayedBlock> scheduleCanceledNotice(
        std::optional<platform::TimePoint> cancelingBegan, std::function<void()> notify);

private:
    void updateMaskedView();
    void addAnimation(Kind, const platform::Path& from, const platform::Path& to);

    std::shared_ptr<platform::ShapeLayer> m_layer;
    std::function<platform::Point()> m_centre;
    std::function<platform::Rect()> m_bounds;
    std::function<void(Kind, bool)> m_onStop;
    std::shared_ptr<platform::Timer> m_holdTimer;
    std::weak_ptr<platform::View> m_maskedView;
};

// The style of the hold-to-cancel screens' cancel button (RQButton).
inline constexpr unsigned kHoldToCancelButtonStyle = 14;

// A centred, wrapping text of the hold-to-cancel screens, in their small narrow font, that takes
// no touches and that screen readers skip (the button speaks for itself).
std::shared_ptr<platform::Label> makeHoldToCancelTextLabel(const platform::Rect& frame, const platform::Color& color);
// After a state change: the hold text fades to shown while requesting (hidden otherwise), then the
// canceling text to the opposite.
void fadeHoldAndCancelingTexts(const std::shared_ptr<platform::Label>& hold,
    const std::shared_ptr<platform::Label>& canceling, bool requesting);

} // namespace rider
