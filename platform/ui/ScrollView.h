#pragma once

// A view that shows a larger content area through its bounds: the bounds' origin is the content
// offset, so moving it moves every subview. A pan drags the content; when the finger lifts with
// speed the content decelerates exponentially, bounces back into range when it overshoots (with
// bounces on), and with paging settles on a whole page. All motion runs on timers at 60 frames a
// second on platform::Clock, so tests drive it with the manual clock. Main thread only.
//
//   auto scroller = platform::ScrollView::create({ 0, 0, 375, 667 });
//   scroller->setContentSize({ 375, 2000 });
//   scroller->addSubview(longContent);
//   scroller->setDelegate(self);                  // a ScrollViewDelegate, held weakly
//   scroller->setContentOffset({ 0, 300 }, platform::Animated::Yes);
//
// Content touches: the pan begins only along an axis that can scroll. Once it begins, the touches
// of the content's views are cancelled; a view can keep its touch by making
// touchesShouldCancelInContentView() answer false (controls do by default), and with
// canCancelContentTouches off no drag may start once a content view is tracking a touch. A touch
// that lands while the content moves stops it (subclasses then do not take it for a tap: see
// touchStoppedMotion()).

#include "platform/foundation/Clock.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>
#include <optional>

namespace platform {

class PanGestureRecognizer;
class ScrollView;
class Timer;

// Every method is optional. Velocities are in points per millisecond, positive where the content
// offset grows.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // After every change of the content offset.
    virtual void scrollViewDidScroll(ScrollView&) { }
    virtual void scrollViewWillBeginDragging(ScrollView&) { }
    // The finger lifted; the delegate may move the offset where the motion comes to rest.
    virtual void scrollViewWillEndDragging(ScrollView&, Point /*velocity*/, Point& /*targetContentOffset*/) {
    }
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) { }
    virtual void scrollViewWillBeginDecelerating(ScrollView&) { }
    // Once per deceleration, when the content comes to rest.
    virtual void scrollViewDidEndDecelerating(ScrollView&) { }
    // When setContentOffset(…, Animated::Yes) or scrollRectToVisible(…, Animated::Yes) arrives.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) { }
};

class ScrollView : public View, public GestureRecognizerDelegate {
public:
    // Deceleration rates: the share of the velocity kept after each millisecond.
    static constexpr double kDecelerationRateNormal = 0.998;
    static constexpr double kDecelerationRateFast = 0.99;
    // How long setContentOffset(…, Animated::Yes) takes.
    static constexpr Duration kScrollAnimationDuration = std::chrono::milliseconds(300);
    // The frame interval of every motion.
    static constexpr Duration kFrameInterval = std::chrono::nanoseconds(16'666'667);

    static std::shared_ptr<ScrollView> create(const Rect& frame = {});
    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    // The content area, from the content's origin; with the insets it sets how far the offset goes.
    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size);
    // The bounds' origin: the point of the content at the view's top-left corner.
    Point contentOffset() const;
    // Stops any motion in progress; Animated::Yes moves over kScrollAnimationDuration.
    void setContentOffset(Point, Animated = Animated::No);
    // Extra room around the content; the offset rests between -inset.top/left and the content's end
    // plus inset.bottom/right less the bounds.
    EdgeInsets contentInset() const { return m_contentInset; }
    virtual void setContentInset(const EdgeInsets&);
    EdgeInsets scrollIndicatorInsets() const { return m_scrollIndicatorInsets; }
    void setScrollIndicatorInsets(const EdgeInsets& i) { m_scrollIndicatorInsets = i; }
    // The smallest and largest offsets at rest.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;

    // Whether dragging past the ends stretches (and the content then springs back).
    bool bounces() const { return m_bounces; }
    void setBounces(bool b) { m_bounces = b; }
    // With bounces, whether dragging along an axis is allowed even when the content fits.
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool b) { m_alwaysBounceVertical = b; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool b) { m_alwaysBounceHorizontal = b; }
    // Motion comes to rest only on multiples of the bounds' size.
    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool p) { m_pagingEnabled = p; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool);
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool s) { m_showsHorizontalIndicator = s; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool s) { m_showsVerticalIndicator = s; }
    // Indicators are not drawn, so flashing them has nothing to show.
    void flashScrollIndicators() { }
    // Share of the velocity kept per millisecond after the finger lifts (see the constants).
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double);
    // Whether a drag may take a touch that a content view is already tracking.
    bool canCancelContentTouches() const { return m_canCancelContentTouches; }
    void setCanCancelContentTouches(bool c) { m_canCancelContentTouches = c; }
    // Content touches are delivered at once, never held back to see whether a drag starts; the
    // flag is kept for callers that set it.
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool d) { m_delaysContentTouches = d; }

    // A finger is down on the view (it may not have moved yet).
    bool isTracking() const { return m_tracking; }
    // The content follows a finger.
    bool isDragging() const { return m_dragging; }
    // The content moves on after the finger lifted.
    bool isDecelerating() const { return m_decelerating; }

    // The recogniser that drives dragging; the scroll view is its delegate.
    std::shared_ptr<PanGestureRecognizer> panGestureRecognizer() const { return m_pan; }

    // Scrolls as little as needed to show `rect` (in the content's space).
    void scrollRectToVisible(const Rect&, Animated);

    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> d) { m_delegate = std::move(d); }

    // Whether a drag may cancel the touches of `view`, a view in the content; true except for
    // controls.
    virtual bool touchesShouldCancelInContentView(View&);

    // View
    void didMoveToSuperview() override;

    // GestureRecognizerDelegate
    bool gestureRecognizerShouldBegin(GestureRecognizer&) override;

protected:
    // Called after every change of the content offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() { }
    // Where a drag that ends with `velocity` (points per millisecond) comes to rest, before the
    // delegate may change it; `proposed` by default.
    virtual Point targetContentOffsetForEndOfDrag(Point proposed, Point /*velocity*/) { return proposed; }
    // Whether the touch now lifting first stopped a moving content (it should then not tap).
    bool touchStoppedMotion() const { return m_touchStoppedMotion; }

private:
    class Pan;
    struct AxisMotion;

    void setUp();
    void applyContentOffset(Point);
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    Point clampedOffset(Point) const;

    // Input.
    void handlePan(PanGestureRecognizer&);
    void touchDidBegin();
    void touchesDidLift();
    void dragChanged(PanGestureRecognizer&);
    void dragEnded(Point velocityPerSecond);
    Point pageTarget(Point velocityPerMs) const;

    // Motion.
    void startDeceleration(Point velocityPerMs, Point target, bool natural);
    void startScrollAnimation(Point target);
    void stopMotion();
    void startFrameTimer();
    void frameTick();
    void finishDeceleration();
    void finishScrollAnimation();

    Size m_contentSize;
    EdgeInsets m_contentInset;
    EdgeInsets m_scrollIndicatorInsets;
    bool m_bounces { true };
    bool m_alwaysBounceVertical { false };
    bool m_alwaysBounceHorizontal { false };
    bool m_pagingEnabled { false };
    bool m_scrollEnabled { true };
    bool m_showsHorizontalIndicator { true };
    bool m_showsVerticalIndicator { true };
    double m_decelerationRate { kDecelerationRateNormal };
    bool m_canCancelContentTouches { true };
    bool m_delaysContentTouches { true };

    bool m_tracking { false };
    bool m_dragging { false };
    bool m_decelerating { false };
    bool m_touchStoppedMotion { false };
    // Where the drag started, with the rubber band's stretch undone.
    Point m_dragStartOffset;
    Point m_pageAtDragStart;

    // The motion in progress (deceleration or scroll animation), one model per axis.
    std::unique_ptr<AxisMotion> m_motionX;
    std::unique_ptr<AxisMotion> m_motionY;
    bool m_animatingScroll { false };
    Point m_animationFrom;
    Point m_animationTo;
    TimePoint m_motionStart;
    std::shared_ptr<Timer> m_frameTimer;

    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
};

} // namespace platform
