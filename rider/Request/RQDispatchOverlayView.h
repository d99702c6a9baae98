#pragma once

// The cover of the request screen while a ride request is being dispatched: a dark title bar
// reading "REQUESTING", a thin progress bar that sweeps out from the middle again and again, a
// grey fog at the bottom and a round cancel button. Cancelling takes a hold: touching the button
// opens a small dark disc around it, and holding it lets a dark grid grow from the button over the
// whole screen; only when the grid covers the screen does the delegate hear of the cancel. A quick
// tap pulses the disc and shows the tap-and-hold hint over the fog. Touches anywhere but on the
// button, the title bar and the progress strip go through to the map. Main thread only.
//
//   auto overlay = rider::RQDispatchOverlayView::create(view()->bounds());
//   overlay->setDestination(destination);
//   overlay->setDelegate(weak_from_this());
//   view()->addSubview(overlay);
//   overlay->startAnimating();
//   // On dispatchOverlayViewDidCancel: setState(kStateCanceling), send the cancel, then
//   // setState(kStateCanceled) on success or kStateRequesting on failure.

#include "rider/Request/RQCancelHole.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform {
class DelayedBlock;
class GradientLayer;
class ImageView;
class Label;
class ShapeLayer;
class Timer;
} // namespace platform

namespace rider {

class RQButton;
class RQCancelableBlock;
class RQDispatchOverlayView;
class RQLocation;

class RQDispatchOverlayViewDelegate {
public:
    virtual ~RQDispatchOverlayViewDelegate() = default;
    // The hold completed: the grid covers the screen.
    virtual void dispatchOverlayViewDidCancel(RQDispatchOverlayView&) = 0;
    // The canceled state has been shown long enough for the rider to read it.
    virtual void dispatchOverlayViewDidNotifyUserOfCancel(RQDispatchOverlayView&) { }
};

class RQDispatchOverlayView : public platform::View {
public:
    static constexpr int kStateRequesting = 0;
    static constexpr int kStateCanceling = 1;
    static constexpr int kStateCanceled = 2;

    static constexpr double kBarHeight = 64;
    static constexpr double kProgressHeight = 4;
    static constexpr double kCancelButtonSize = 60;
    static constexpr double kCancelButtonBottomMargin = 22;
    static constexpr double kFogHeight = 200;
    static constexpr double kFogRise = 100;

    // How long the hint stays up after the last quick tap.
    static constexpr platform::Duration kHintDuration = std::chrono::seconds(2);

    // Builds every part for `frame`; the owner passes its own view's bounds.
    static std::shared_ptr<RQDispatchOverlayView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQDispatchOverlayView(Passkey, const platform::Rect& frame);
    ~RQDispatchOverlayView() override;

    bool tutorialAnimationFired() const { return m_tutorialAnimationFired; }
    int state() const { return m_state; }
    // Moves between requesting, canceling and canceled; setting the current state does nothing.
    void setState(int state);
    // The request's destination, kept for the owner.
    const std::shared_ptr<RQLocation>& destination() const { return m_destination; }
    void setDestination(std::shared_ptr<RQLocation> destination) { m_destination = std::move(destination); }
    std::shared_ptr<RQDispatchOverlayViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQDispatchOverlayViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // The destination tutorial shown inside the overlay, if any (held weakly).
    std::shared_ptr<platform::View> tutorialOverlay() const { return m_tutorialOverlay.lock(); }

    // Starts the progress sweep, which runs until the overlay is hidden; the first call also
    // plays the tutorial, when there is one, and logs that it was seen.
    void startAnimating();
    // Shows `tutorial` below the grid, under the progress strip to the bottom, and plays it with
    // `animate`, which the first startAnimating() plays again.
    void showTutorialView(const std::shared_ptr<platform::View>& tutorial, std::function<void()> animate);
    void updateStrings();
    // The height the owner keeps clear at the bottom of the map: from the cancel button's top down.
    double bottomControlsHeight() const;

    const std::shared_ptr<platform::View>& navBackgroundView() const { return m_navBackgroundView; }
    const std::shared_ptr<platform::Label>& navTitleLabel() const { return m_navTitleLabel; }
    const std::shared_ptr<RQButton>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::View>& fogOfWarGradientView() const { return m_fogOfWarGradientView; }
    const std::shared_ptr<platform::View>& progressContainerView() const { return m_progressContainerView; }
    const std::shared_ptr<platform::View>& progressView() const { return m_progressView; }
    const std::shared_ptr<platform::View>& innerProgressView() const { return m_innerProgressView; }
    // The hold timer, while the button is held.
    const std::shared_ptr<platform::Timer>& longPressTimer() const { return m_hole->holdTimer(); }
    const std::shared_ptr<platform::ShapeLayer>& holeMaskLayer() const { return m_holeMaskLayer; }
    const std::shared_ptr<platform::ImageView>& cancelGridImageView() const { return m_cancelGridImageView; }
    const std::shared_ptr<platform::Label>& holdToCancelLabel() const { return m_holdToCancelLabel; }
    const std::shared_ptr<platform::Label>& holdToCancelHintLabel() const { return m_holdToCancelHintLabel; }
    const std::shared_ptr<platform::Label>& cancelingLabel() const { return m_cancelingLabel; }
    std::optional<platform::TimePoint> cancelingBeginTime() const { return m_cancelingBeginTime; }

    // platform::View
    // Touches that would land on the overlay itself go through to the view behind it.
    std::shared_ptr<platform::View> hitTest(platform::Point, const platform::Event*) override;
    void layoutSubviews() override;

private:
    void buildParts();
    void cancelButtonDidTouchDown();
    void cancelButtonTouchEnd();
    void longPressTimerFired();
    void bulgeHole();
    void setFogRaised(bool);
    void holeAnimationDidStop(RQCancelHole::Kind, bool finished);
    void reportCancel();
    void notifyUserOfCancel();

    bool m_tutorialAnimationFired { false };
    int m_state { kStateRequesting };
    std::shared_ptr<RQLocation> m_destination;
    std::weak_ptr<RQDispatchOverlayViewDelegate> m_delegate;
    std::weak_ptr<platform::View> m_tutorialOverlay;
    std::function<void()> m_animateTutorial;
    std::shared_ptr<platform::View> m_navBackgroundView;
    std::shared_ptr<platform::Label> m_navTitleLabel;
    std::shared_ptr<RQButton> m_cancelButton;
    std::shared_ptr<platform::View> m_fogOfWarGradientView;
    std::shared_ptr<platform::GradientLayer> m_fogGradient;
    std::shared_ptr<platform::View> m_progressContainerView;
    std::shared_ptr<platform::View> m_progressView;
    std::shared_ptr<platform::View> m_innerProgressView;
    std::shared_ptr<platform::ShapeLayer> m_holeMaskLayer;
    std::unique_ptr<RQCancelHole> m_hole;
    std::shared_ptr<platform::ImageView> m_cancelGridImageView;
    std::shared_ptr<platform::Label> m_holdToCancelLabel;
    std::shared_ptr<platform::Label> m_holdToCancelHintLabel;
    std::shared_ptr<platform::Label> m_cancelingLabel;
    std::optional<platform::TimePoint> m_cancelingBeginTime;
    // Pending until the canceled state has shown long enough; dropped with the overlay.
    std::shared_ptr<platform::DelayedBlock> m_notifyCancel;
    // Cancels the pending hint reset when replaced or when the overlay goes.
    std::shared_ptr<RQCancelableBlock> m_resetHoldToCancelHint;
};

} // namespace rider
