#pragma once

// A full-screen overlay that presents one card with a thin two-segment pointer aimed at a point
// of the screen, over a blurred snapshot of another view (or over nothing). The card slides in
// from the screen edge on the side of the callout point and leaves through that same edge: after
// a delay or a tap beside the card, or when the user drags it vertically and lets go far or fast
// enough. A short, slow drag springs it back. The delegate hears before and after each phase.
// Main thread only; only the blur of the backdrop runs on a worker.
//
//   auto callout = rider::RQSwipableCalloutView::create(window->bounds());
//   window->addSubview(callout);
//   callout->setViewFrame({ 20, 0, 335, 180 });     // y 0: centred vertically when shown
//   callout->addSubview(messageLabel);              // goes into the card
//   callout->setCalloutPoint({ 300, 620 });
//   callout->setViewToBlurForBackground(mapView);
//   callout->setDelegate(weak_from_this());
//   callout->showView();

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

namespace platform {
class Layer;
class PanGestureRecognizer;
} // namespace platform

namespace rider {

class RQButton;
class RQSwipableCalloutView;

// Every operation is optional.
class RQSwipableCalloutViewDelegate {
public:
    virtual ~RQSwipableCalloutViewDelegate() = default;
    // Around the snapshot of the view to blur, when there is one.
    virtual void swipableCalloutViewWillTakeScreenshotForBlur(RQSwipableCalloutView&) { }
    virtual void swipableCalloutViewControllerDidTakeScreenshotForBlur(RQSwipableCalloutView&) { }
    // Just before the card slides in, and when it is in place.
    virtual void swipableCalloutViewWillShow(RQSwipableCalloutView&, double /*duration*/) { }
    virtual void swipableCalloutViewDidShow(RQSwipableCalloutView&) { }
    // Just before the card leaves, and when it has gone (by a drag, or by time or a tap).
    virtual void swipableCalloutViewWillDismiss(RQSwipableCalloutView&, double /*duration*/) { }
    virtual void swipableCalloutViewDidDismissViaPan(RQSwipableCalloutView&, bool /*viaPan*/) { }
};

class RQSwipableCalloutView : public platform::View, public platform::GestureRecognizerDelegate {
public:
    // What the pan recogniser is doing.
    enum Gesture : int { NoGesture = 0, TouchReceived = 1, Panning = 2 };

    // Timings of the card's moves, in seconds.
    static constexpr double kShowDuration = 0.3;
    static constexpr double kDismissDuration = 0.3;
    static constexpr double kSpringBackDuration = 0.2;
    static constexpr double kFollowThroughDuration = 0.1;
    // A release dismisses from this far (points) or this fast (points per second) on.
    static constexpr float kDismissTranslation = 75;
    static constexpr float kDismissVelocity = 800;
    // Release speeds above this count as this.
    static constexpr float kMaximumExitSpeed = 2000;
    // A drag away from the exit edge faster than this carries the card on before it turns.
    static constexpr float kFollowThroughVelocity = 400;

    // Hidden, with its parts in place; made with create() only (its buttons hold it weakly).
    static std::shared_ptr<RQSwipableCalloutView> create(const platform::Rect& frame);
    explicit RQSwipableCalloutView(const platform::Rect& frame);
    ~RQSwipableCalloutView() override;

    std::shared_ptr<RQSwipableCalloutViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RQSwipableCalloutViewDelegate> d) { m_delegate = std::move(d); }
    // When set, showView() shows a blurred snapshot of it behind the card.
    std::shared_ptr<platform::View> viewToBlurForBackground() const { return m_viewToBlurForBackground.lock(); }
    void setViewToBlurForBackground(std::weak_ptr<platform::View> v) { m_viewToBlurForBackground = std::move(v); }
    // A clear full-size layer above the backdrop that fades in with the card and out with it;
    // clients add their own pieces to it.
    const std::shared_ptr<platform::View>& bottomDissolveView() const { return m_bottomDissolveView; }
    // A clear full-size view, still relative to the callout, shown only where the area between
    // the card and its exit edge reaches; clients add pictures to it.
    const std::shared_ptr<platform::View>& middleSwipeView() const { return m_middleSwipeView; }

    // The card's frame (zero without a card); setting it moves the card and its shadow at once.
    platform::Rect viewFrame() const;
    void setViewFrame(const platform::Rect&);
    // The same over `duration` seconds; the shadow follows.
    void setViewFrame(const platform::Rect&, double duration);

    // Clipping of the card's content (the callout itself never clips).
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool);
    bool hideCallout() const { return m_hideCallout; }
    void setHideCallout(bool);
    // In the callout's own coordinates.
    platform::Point calloutPoint() const { return m_calloutPoint; }
    void setCalloutPoint(platform::Point p) { m_calloutPoint = p; }
    const platform::Color& calloutColor() const { return m_calloutColor; }
    void setCalloutColor(const platform::Color& c) { m_calloutColor = c; }
    float calloutLineWidth() const { return m_calloutLineWidth; }
    void setCalloutLineWidth(float w) { m_calloutLineWidth = w; }
    bool hideShadow() const { return m_hideShadow; }
    void setHideShadow(bool);
    int currentGesture() const { return m_currentGesture; }
    void setCurrentGesture(int g) { m_currentGesture = g; }

    // The callout's own parts go into the callout; anything else into the card.
    void addSubview(std::shared_ptr<platform::View>);
    // Colours the card, not the callout.
    void setBackgroundColor(const platform::Color&);

    // Slides the card in from the edge on the callout point's side.
    void showView();
    // Slides the card out through that edge after `delay` seconds, then hides the callout.
    void dismissViewAfterDelay(float delay, std::function<void(bool finished)> completion = {});
    // Removes every gesture recogniser of the callout, so the card can no longer be dragged.
    void removeGestureRecognizer();
    using platform::View::removeGestureRecognizer;

    // The pan handling: routing by state, then each phase. Only the vertical part counts.
    void didPanView(platform::GestureRecognizer&);
    void panDidBegin() { }
    void panDidMoveWithYTranslation(float translation);
    // `velocity` is a speed: never negative.
    void panDidEndWithYTranslation(float translation, float velocity);
    void panDidCancel();

    // GestureRecognizerDelegate
    bool gestureRecognizerShouldRecognizeSimultaneously(
        platform::GestureRecognizer&, platform::GestureRecognizer& other) override;
    bool gestureRecognizerShouldReceiveTouch(platform::GestureRecognizer&, const platform::Touch&) override;

    // For tests and screens that lay the card out: the parts behind the card.
    const std::shared_ptr<RQButton>& backgroundButton() const { return m_backgroundButton; }
    const std::shared_ptr<platform::View>& calloutSegment() const { return m_calloutView; }
    const std::shared_ptr<platform::View>& calloutSegmentHorizontal() const { return m_calloutViewHorizontal; }
    const std::shared_ptr<platform::View>& middleSwipeViewContainer() const { return m_middleSwipeViewContainer; }
    const std::shared_ptr<platform::View>& contentView() const { return m_view; }
    const std::shared_ptr<platform::View>& contentContainer() const { return m_viewContainer; }
    const std::shared_ptr<platform::Layer>& shadowLayer() const { return m_shadowLayer; }
    const std::shared_ptr<platform::PanGestureRecognizer>& panGestureRecognizer() const { return m_pan; }

private:
    void backgroundButtonWasTapped();
    // Puts the parts in place and wires their actions: needs the callout to be shared.
    void assemble();
    // The card's vertical offset from its resting place to the callout point: negative when the
    // point lies above the card's middle (the card then uses the top edge).
    double pointerOffset() const;
    // The card's y translation that puts it just beyond the edge of `offset`'s side.
    double offEdgeTranslation(double offset) const;
    void middleAreaFollowsContent(double offset);
    void middleAreaCollapsed(double offset);
    void scalePointer(double offset, double displacement);
    void springBack();
    void exitAfterFollowThrough(double target, double speed, bool against);
    void didDismiss(bool viaPan);
    void applyBlurredBackdrop(const std::shared_ptr<platform::View>& source);

    std::weak_ptr<RQSwipableCalloutViewDelegate> m_delegate;
    std::weak_ptr<platform::View> m_viewToBlurForBackground;
    std::shared_ptr<RQButton> m_backgroundButton;
    std::shared_ptr<platform::View> m_bottomDissolveView;
    std::shared_ptr<RQButton> m_closeButton;
    std::shared_ptr<platform::View> m_calloutView;
    std::shared_ptr<platform::View> m_calloutViewHorizontal;
    std::shared_ptr<platform::View> m_middleSwipeViewContainer;
    std::shared_ptr<platform::View> m_middleSwipeView;
    std::shared_ptr<RQButton> m_middleSwipeButton;
    std::shared_ptr<platform::View> m_view;
    std::shared_ptr<platform::View> m_viewContainer;
    std::shared_ptr<platform::Layer> m_shadowLayer;
    std::shared_ptr<platform::PanGestureRecognizer> m_pan;

    bool m_clipsToBounds { false };
    bool m_hideCallout { false };
    bool m_hideShadow { false };
    platform::Point m_calloutPoint {};
    platform::Color m_calloutColor;
    float m_calloutLineWidth { 1 };
    int m_currentGesture { NoGesture };
};

} // namespace rider
