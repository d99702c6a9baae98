#pragma once

// A full-screen dispatching animation with a tap-and-hold cancel: a dark square grid on which
// random pulses appear and on which the rider can draw with one or more fingers, leaving short-
// lived lines that snap to the grid. Holding the cancel button at the bottom opens a circular hole
// from it that reveals a blurred picture of the screen behind; once the hole covers the view the
// delegate hears that the rider cancelled. The developer screens show it. Main thread only.
//
//   auto progress = rider::RQDispatchProgressView::create(view()->bounds());
//   progress->setRequestingText("");             // the localized "REQUESTING"
//   progress->setBlurView(*view());
//   progress->setDelegate(weak_from_this());
//   view()->addSubview(progress);
//   // On dispatchProgressViewDidCancel: setState(kStateCanceling), and later remove it.

#include "rider/Request/RQCancelHole.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class DelayedBlock;
class ImageView;
class Label;
class Layer;
class ShapeLayer;
class Timer;
} // namespace platform

namespace rider {

class RQButton;
class RQDispatchProgressView;
class RQProgressBarView;

class RQDispatchProgressViewDelegate {
public:
    virtual ~RQDispatchProgressViewDelegate() = default;
    // The rider completed a cancel.
    virtual void dispatchProgressViewDidCancel(RQDispatchProgressView&) = 0;
    // The canceled state has been shown long enough.
    virtual void dispatchProgressViewDidNotifyUserOfCancel(RQDispatchProgressView&) { }
};

// One point of a finger's stroke on the grid.
struct RQDispatchProgressViewPathPoint {
    platform::Point location;
    // The dot where the stroke began (first point only) or where the finger lifted (last only).
    std::shared_ptr<platform::ImageView> startPointSourceView;
    std::shared_ptr<platform::ImageView> endPointSourceView;
    // The line from the previous point to this one, once drawn.
    std::shared_ptr<platform::ShapeLayer> layer;
    // When its stroke is erased: the line goes from this time over this long, also when it is
    // drawn only after the erasing began.
    std::optional<platform::TimePoint> eraseBegin;
    platform::Duration eraseDuration {};
};

class RQDispatchProgressView : public platform::View {
public:
    static constexpr int kStateRequesting = 0;
    static constexpr int kStateCanceling = 1;
    static constexpr int kStateCanceled = 2;

    // Grid intersections lie at x = kGridOriginX + kGridSpacing i, y = kGridOriginY + kGridSpacing j.
    static constexpr double kGridOriginX = 13;
    static constexpr double kGridOriginY = 14.5;
    static constexpr double kGridSpacing = 24.5;
    static constexpr double kCancelButtonSize = 50;
    // Random pulses keep this far from every edge.
    static constexpr double kPulseMargin = 40;

    using Stroke = std::vector<std::shared_ptr<RQDispatchProgressViewPathPoint>>;

    static std::shared_ptr<RQDispatchProgressView> create(const platform::Rect& frame);
    struct Passkey {
        explicit Passkey() = default;
    };
    RQDispatchProgressView(Passkey, const platform::Rect& frame);
    ~RQDispatchProgressView() override;

    const std::string& requestingText() const { return m_requestingText; }
    // Stores the headline (empty shows the localized "REQUESTING") and refreshes every text.
    void setRequestingText(std::string text);
    int state() const { return m_state; }
    void setState(int state);
    std::shared_ptr<RQDispatchProgressViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQDispatchProgressViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // Shows a blurred picture of `view`, drawn at half its size, inside the hole.
    void setBlurView(platform::View& view);
    void updateStrings();

    // The grid intersection nearest `point` that lies inside the view, on whole device pixels.
    platform::Point closestGridLocation(platform::Point point) const;

    const std::shared_ptr<platform::View>& containerView() const { return m_containerView; }
    const std::shared_ptr<RQProgressBarView>& progressBar() const { return m_progressBar; }
    const std::shared_ptr<platform::Label>& dispatchingLabel() const { return m_dispatchingLabel; }
    const std::shared_ptr<RQButton>& cancelButton() const { return m_cancelButton; }
    const std::shared_ptr<platform::Label>& holdToCancelLabel() const { return m_holdToCancelLabel; }
    const std::shared_ptr<platform::ImageView>& blurredImageView() const { return m_blurredImageView; }
    const std::shared_ptr<platform::ImageView>& darkCancelIndicator() const { return m_darkCancelIndicator; }
    const std::shared_ptr<platform::Label>& inverseHoldToCancelLabel() const { return m_inverseHoldToCancelLabel; }
    const std::shared_ptr<platform::Label>& cancelingLabel() const { return m_cancelingLabel; }
    const std::shared_ptr<platform::ShapeLayer>& holeLayer() const { return m_holeLayer; }
    const std::vector<std::shared_ptr<Stroke>>& activePaths() const { return m_paths; }
    bool randomPulsesEnabled() const { return m_randomPulsesEnabled; }
    // Replaces the random numbers of the pulses (the standard generator by default).
    void setRandomSourceForTesting(std::function<std::uint32_t()> source) { m_random = std::move(source); }

    // platform::View
    void touchesBegan(const platform::TouchSet&, const platform::Event&) override;
    void touchesMoved(const platform::TouchSet&, const platform::Event&) override;
    void touchesEnded(const platform::TouchSet&, const platform::Event&) override;
    void touchesCancelled(const platform::TouchSet&, const platform::Event&) override;
    void willMoveToSuperview(const std::shared_ptr<platform::View>& newSuperview) override;
    void didMoveToSuperview() override;

private:
    void buildParts();
    std::weak_ptr<RQDispatchProgressView> weakSelf();

    // Dots, pulses and lines.
    std::shared_ptr<platform::ImageView> createPointSource(platform::Point location, bool fadeIn, bool fadeOut, bool shockwave);
    void fadeOutAndRemoveView(const std::shared_ptr<platform::View>&, platform::Duration delay, std::function<void()> completion = {});
    void snapPointSourceView(const std::shared_ptr<platform::View>&, platform::Point gridLocation, std::function<void()> completion);
    void animateShockwave(platform::Point location, platform::Duration delay, double repeatCount);
    void addSnappedLines(platform::Point from, platform::Point to, RQDispatchProgressViewPathPoint& into);
    void erasePath(const std::shared_ptr<Stroke>&, platform::Duration delay);
    void eraseLine(RQDispatchProgressViewPathPoint&);
    std::shared_ptr<Stroke> mostLikelyPathForLocation(platform::Point) const;
    void removePath(const std::shared_ptr<Stroke>&);
    void insertBelowDispatchingLabel(const std::shared_ptr<platform::View>&);
    void insertBelowDispatchingLabel(const std::shared_ptr<platform::Layer>&);
    void setRandomPulsesEnabled(bool enabled, platform::Duration delay);
    void randomPulseTimerFired();
    void eraseAllPaths();

    // The hold to cancel.
    void cancelButtonDidTouchDown();
    void cancelButtonTouchEnd();
    void longPressTimerFired();
    void holeAnimationDidStop(RQCancelHole::Kind, bool finished);
    void setCancelExplanationVisible(bool visible, platform::Duration delay);
    void fadeDarkCancelIndicator(double alpha);
    void reportCancel();
    void notifyUserOfCancel();

    std::string m_requestingText;
    int m_state { kStateRequesting };
    std::weak_ptr<RQDispatchProgressViewDelegate> m_delegate;
    std::shared_ptr<platform::View> m_blackBand;
    std::shared_ptr<platform::View> m_containerView;
    std::shared_ptr<platform::Layer> m_gridLayer;
    std::shared_ptr<RQProgressBarView> m_progressBar;
    std::shared_ptr<platform::Label> m_dispatchingLabel;
    std::shared_ptr<RQButton> m_cancelButton;
    std::shared_ptr<platform::Label> m_holdToCancelLabel;
    std::shared_ptr<platform::ImageView> m_blurredImageView;
    std::shared_ptr<platform::ImageView> m_darkCancelIndicator;
    std::shared_ptr<platform::Label> m_inverseHoldToCancelLabel;
    std::shared_ptr<platform::Label> m_cancelingLabel;
    std::shared_ptr<platform::ShapeLayer> m_holeLayer;
    std::unique_ptr<RQCancelHole> m_hole;

    bool m_randomPulsesEnabled { false };
    std::shared_ptr<platform::Timer> m_randomPulseTimer;
    std::shared_ptr<platform::Timer> m_cancelExplanationTimer;
    std::shared_ptr<platform::DelayedBlock> m_notifyCancel;
    std::optional<platform::TimePoint> m_cancelingBeginTime;
    std::vector<std::shared_ptr<Stroke>> m_paths;
    std::function<std::uint32_t()> m_random;
    platform::ObserverToken m_memoryWarningObserver; // Last: no late callback.
};

} // namespace rider
