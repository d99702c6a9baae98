#include "platform/ui/ScrollView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Control.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TimingFunction.h"
#include "platform/ui/Touch.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

// How stiff the rubber band is when dragged past an end: the share of the bounds a stretch of
// one bounds' length shows.
constexpr double kRubberBandCoefficient = 0.55;
// The spring that brings an overshoot back: critically damped, angular frequency per second.
constexpr double kSpringFrequency = 12;
// Motion closer than this to its resting place (points) stops there.
constexpr double kRestDistance = 0.25;
// A spring slower than this (points per second) near its resting place stops.
constexpr double kRestSpeed = 10;
// A flick faster than this (points per millisecond) turns the page in its direction.
constexpr double kPagingFlickVelocity = 0.3;
// No motion runs longer than this, whatever rounding does.
constexpr double kLongestMotionSeconds = 10;

double rubberBand(double stretch, double dimension)
{
    if (dimension <= 0)
        return 0;
    return (1 - 1 / (stretch * kRubberBandCoefficient / dimension + 1)) * dimension;
}

double undoRubberBand(double shown, double dimension)
{
    if (dimension <= 0)
        return 0;
    double share = std::min(shown / dimension, 0.999);
    return (1 / (1 - share) - 1) * dimension / kRubberBandCoefficient;
}

// One axis of an offset through rubber banding: `raw` as the finger would put it, shown with the
// stretch past [low, high].
double stretched(double raw, double low, double high, double dimension, bool bounces)
{
    if (raw < low)
        return bounces ? low - rubberBand(low - raw, dimension) : low;
    if (raw > high)
        return bounces ? high + rubberBand(raw - high, dimension) : high;
    return raw;
}

double unstretched(double shown, double low, double high, double dimension)
{
    if (shown < low)
        return low - undoRubberBand(low - shown, dimension);
    if (shown > high)
        return high + undoRubberBand(shown - high, dimension);
    return shown;
}

} // namespace

// The scroll view's pan: it also tells the scroll view when the first finger lands and when the
// last lifts, which a pan that never begins would not.
class ScrollView::Pan final : public PanGestureRecognizer {
public:
    // The touches of the gesture, to find the content views they began in.
    const TouchSet& touches() const { return trackedTouches(); }

protected:
    void touchesBegan(const TouchSet& touches, const Event& event) override
    {
        bool first = activeTouchCount() == touches.size();
        PanGestureRecognizer::touchesBegan(touches, event);
        if (first) {
            if (auto scrollView = std::static_pointer_cast<ScrollView>(view()))
                scrollView->touchDidBegin();
        }
    }
    void reset() override
    {
        PanGestureRecognizer::reset();
        if (auto scrollView = std::static_pointer_cast<ScrollView>(view()))
            scrollView->touchesDidLift();
    }
};

// The motion of one axis after the finger lifts: an exponential decay towards a resting place
// that may be beyond an end (then, on crossing the end, a spring back to it), or a spring alone.
struct ScrollView::AxisMotion {
    enum class Phase { Decay, Spring, Done };
    Phase phase { Phase::Done };
    TimePoint phaseStart;
    double start { 0 };
    // Decay: points per millisecond at the start, and the share kept per millisecond.
    double velocity { 0 };
    double rate { kDecelerationRateNormal };
    // Where the decay tends; past `rest` when the content will overshoot an end and spring back.
    double decayTarget { 0 };
    // Where the axis comes to rest.
    double rest { 0 };
    // Spring: displacement from `rest` and velocity (points per second) at the start.
    double springOffset { 0 };
    double springVelocity { 0 };

    static AxisMotion decay(
        TimePoint now, double from, double velocity, double rate, double decayTarget, double rest)
    {
        AxisMotion m;
        m.phase = Phase::Decay;
        m.phaseStart = now;
        m.start = from;
        m.velocity = velocity;
        m.rate = rate;
        m.decayTarget = decayTarget;
        m.rest = rest;
        return m;
    }
    static AxisMotion spring(TimePoint now, double from, double velocityPerSecond, double rest)
    {
        AxisMotion m;
        m.phase = Phase::Spring;
        m.phaseStart = now;
        m.rest = rest;
        m.springOffset = from - rest;
        m.springVelocity = velocityPerSecond;
        return m;
    }
    // A decay with the speed that makes it come to rest exactly at `target`.
    static AxisMotion landing(TimePoint now, double from, double target, double rate)
    {
        double velocity = (target - from) * (1 - rate) / rate;
        return decay(now, from, velocity, rate, target, target);
    }

    // The position at `now`; moves to the next phase (or Done) as the motion goes on.
    double valueAt(TimePoint now)
    {
        if (phase == Phase::Decay) {
            double ms = std::chrono::duration<double, std::milli>(now - phaseStart).count();
            double kept = std::pow(rate, ms);
            double value = start + velocity * rate * (1 - kept) / (1 - rate);
            bool crossed = decayTarget != rest && (decayTarget > rest ? value >= rest : value <= rest);
            if (crossed) {
                // Past the end: the rest of the speed goes into the spring that brings it back.
                *this = spring(now, value, velocity * kept * 1000, rest);
                return value;
            }
            if (std::abs(decayTarget - value) < kRestDistance || ms > kLongestMotionSeconds * 1000) {
                phase = Phase::Done;
                return rest;
            }
            return value;
        }
        if (phase == Phase::Spring) {
            double t = toSeconds(now - phaseStart);
            double w = kSpringFrequency;
            double a = springOffset;
            double b = springVelocity + w * springOffset;
            double decay = std::exp(-w * t);
            double x = (a + b * t) * decay;
            double v = (b - w * (a + b * t)) * decay;
            if ((std::abs(x) < kRestDistance && std::abs(v) < kRestSpeed) || t > kLongestMotionSeconds) {
                phase = Phase::Done;
                return rest;
            }
            return rest + x;
        }
        return rest;
    }
};

std::shared_ptr<ScrollView> ScrollView::create(const Rect& frame)
{
    return std::make_shared<ScrollView>(frame);
}

ScrollView::ScrollView()
    : ScrollView(Rect {})
{
}

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
    , m_pan(std::make_shared<Pan>())
{
    // The pan is attached once the view is owned (see setUp), before it can receive a touch.
    setClipsToBounds(true);
}

ScrollView::~ScrollView()
{
    if (m_frameTimer)
        m_frameTimer->invalidate();
}

void ScrollView::setUp()
{
    if (m_pan->view())
        return;
    m_pan->setDelegate(std::weak_ptr<GestureRecognizerDelegate>(sharedAs<ScrollView>()));
    m_pan->setEnabled(m_scrollEnabled);
    m_pan->addTarget(this, [](ScrollView& self, GestureRecognizer& pan) {
        self.handlePan(static_cast<PanGestureRecognizer&>(pan));
    });
    addGestureRecognizer(m_pan);
}

// MARK: Properties

void ScrollView::setContentSize(Size size)
{
    // Nothing inside moves when the content grows, so no layout is needed.
    m_contentSize = size;
}

Point ScrollView::contentOffset() const
{
    return bounds().origin;
}

void ScrollView::setContentInset(const EdgeInsets& inset)
{
    if (m_contentInset == inset)
        return;
    m_contentInset = inset;
    setNeedsLayout();
}

Point ScrollView::minimumContentOffset() const
{
    return { -m_contentInset.left, -m_contentInset.top };
}

Point ScrollView::maximumContentOffset() const
{
    Size size = bounds().size;
    Point low = minimumContentOffset();
    return { std::max(low.x, m_contentSize.width + m_contentInset.right - size.width),
        std::max(low.y, m_contentSize.height + m_contentInset.bottom - size.height) };
}

Point ScrollView::clampedOffset(Point offset) const
{
    Point low = minimumContentOffset();
    Point high = maximumContentOffset();
    return { std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y) };
}

void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

void ScrollView::setDecelerationRate(double rate)
{
    if (!(rate > 0 && rate < 1))
        throw std::invalid_argument("ScrollView::setDecelerationRate: the rate must lie between 0 and 1");
    m_decelerationRate = rate;
}

bool ScrollView::canScrollHorizontally() const
{
    if (!m_scrollEnabled)
        return false;
    return maximumContentOffset().x > minimumContentOffset().x || (m_bounces && m_alwaysBounceHorizontal);
}

bool ScrollView::canScrollVertically() const
{
    if (!m_scrollEnabled)
        return false;
    return maximumContentOffset().y > minimumContentOffset().y || (m_bounces && m_alwaysBounceVertical);
}

// MARK: Offset

void ScrollView::setContentOffset(Point offset, Animated animated)
{
    assertMainThread();
    setUp();
    if (animated == Animated::Yes) {
        startScrollAnimation(offset);
        return;
    }
    // A deceleration carries on from wherever the offset is put; an animation to a place stops.
    if (m_animatingScroll)
        stopMotion();
    applyContentOffset(offset);
}

void ScrollView::applyContentOffset(Point offset)
{
    Rect b = bounds();
    if (b.origin == offset)
        return;
    auto protector = sharedAs<ScrollView>(); // The delegate may release us.
    b.origin = offset;
    setBounds(b);
    setNeedsLayout();
    contentOffsetDidChange();
    if (auto d = delegate())
        d->scrollViewDidScroll(*this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, Animated animated)
{
    Rect visible = bounds();
    Point offset = visible.origin;
    auto axis = [](double offset, double length, double low, double high) {
        // Bring the far edge in, then the near one, so a rect larger than the view shows its start.
        if (high > offset + length)
            offset = high - length;
        if (low < offset)
            offset = low;
        return offset;
    };
    offset.x = axis(offset.x, visible.width(), rect.minX(), rect.maxX());
    offset.y = axis(offset.y, visible.height(), rect.minY(), rect.maxY());
    setContentOffset(clampedOffset(offset), animated);
}

void ScrollView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    setUp();
}

bool ScrollView::touchesShouldCancelInContentView(View& view)
{
    return dynamic_cast<Control*>(&view) == nullptr;
}

// MARK: Input

bool ScrollView::gestureRecognizerShouldBegin(GestureRecognizer& recognizer)
{
    if (&recognizer != m_pan.get())
        return true;
    bool horizontal = canScrollHorizontally();
    bool vertical = canScrollVertically();
    if (!horizontal && !vertical)
        return false;
    // A view that scrolls along one axis leaves drags along the other to the views around it.
    Point t = m_pan->translationInView(this);
    if (!horizontal && std::abs(t.x) > std::abs(t.y))
        return false;
    if (!vertical && std::abs(t.y) > std::abs(t.x))
        return false;
    for (auto& touch : static_cast<Pan&>(*m_pan).touches()) {
        auto view = touch->view();
        if (!view || view.get() == this || !view->isDescendantOf(*this))
            continue;
        if (!m_canCancelContentTouches || !touchesShouldCancelInContentView(*view))
            return false;
    }
    return true;
}

void ScrollView::touchDidBegin()
{
    m_tracking = true;
    m_touchStoppedMotion = m_decelerating || m_animatingScroll;
    if (m_touchStoppedMotion)
        stopMotion();
}

void ScrollView::touchesDidLift()
{
    m_tracking = false;
    if (m_dragging || m_decelerating || m_animatingScroll)
        return;
    // A touch that stopped the content, or a drag with no speed, may leave it past an end or
    // between pages: it settles.
    Point offset = contentOffset();
    Point target = m_pagingEnabled ? pageTarget({}) : clampedOffset(offset);
    if (std::abs(target.x - offset.x) < kRestDistance && std::abs(target.y - offset.y) < kRestDistance)
        return;
    auto protector = sharedAs<ScrollView>();
    startDeceleration({}, target, false);
    if (m_decelerating) {
        if (auto d = delegate())
            d->scrollViewWillBeginDecelerating(*this);
    }
}

void ScrollView::handlePan(PanGestureRecognizer& pan)
{
    auto protector = sharedAs<ScrollView>();
    switch (pan.state()) {
    case GestureRecognizerState::Began: {
        stopMotion();
        Rect b = bounds();
        Point low = minimumContentOffset();
        Point high = maximumContentOffset();
        m_dragStartOffset
            = { unstretched(b.x(), low.x, high.x, b.width()), unstretched(b.y(), low.y, high.y, b.height()) };
        m_pageAtDragStart = { b.width() > 0 ? std::round(b.x() / b.width()) : 0,
            b.height() > 0 ? std::round(b.y() / b.height()) : 0 };
        // The pan began some points away from the touch; the content follows from here, no jump.
        pan.setTranslation({}, this);
        m_dragging = true;
        if (auto d = delegate())
            d->scrollViewWillBeginDragging(*this);
        break;
    }
    case GestureRecognizerState::Changed:
        dragChanged(pan);
        break;
    case GestureRecognizerState::Ended:
        dragChanged(pan);
        dragEnded(pan.velocityInView(this));
        break;
    case GestureRecognizerState::Cancelled:
        dragEnded({});
        break;
    default:
        break;
    }
}

void ScrollView::dragChanged(PanGestureRecognizer& pan)
{
    if (!m_dragging)
        return;
    Point t = pan.translationInView(this);
    Rect b = bounds();
    Point low = minimumContentOffset();
    Point high = maximumContentOffset();
    Point offset = b.origin;
    if (canScrollHorizontally())
        offset.x = stretched(m_dragStartOffset.x - t.x, low.x, high.x, b.width(), m_bounces);
    if (canScrollVertically())
        offset.y = stretched(m_dragStartOffset.y - t.y, low.y, high.y, b.height(), m_bounces);
    applyContentOffset(offset);
}

Point ScrollView::pageTarget(Point velocity) const
{
    Rect b = bounds();
    auto axis = [](double offset, double page, double velocity, double startPage) {
        if (page <= 0)
            return offset;
        double position = offset / page;
        double index = velocity > kPagingFlickVelocity ? std::ceil(position)
            : velocity < -kPagingFlickVelocity         ? std::floor(position)
                                                       : std::round(position);
        // One flick turns one page at most.
        index = std::clamp(index, startPage - 1, startPage + 1);
        return index * page;
    };
    Point target = b.origin;
    if (canScrollHorizontally())
        target.x = axis(b.x(), b.width(), velocity.x,
            m_dragging ? m_pageAtDragStart.x : std::round(b.x() / std::max(b.width(), 1.0)));
    if (canScrollVertically())
        target.y = axis(b.y(), b.height(), velocity.y,
            m_dragging ? m_pageAtDragStart.y : std::round(b.y() / std::max(b.height(), 1.0)));
    return clampedOffset(target);
}

void ScrollView::dragEnded(Point velocityPerSecond)
{
    if (!m_dragging)
        return;
    auto protector = sharedAs<ScrollView>();
    // Content moves against the finger; the delegate hears points per millisecond.
    Point velocity { canScrollHorizontally() ? -velocityPerSecond.x / 1000 : 0,
        canScrollVertically() ? -velocityPerSecond.y / 1000 : 0 };
    Point offset = contentOffset();
    double rate = m_decelerationRate;
    Point natural { offset.x + velocity.x * rate / (1 - rate), offset.y + velocity.y * rate / (1 - rate) };
    Point target = m_pagingEnabled ? pageTarget(velocity) : clampedOffset(natural);
    target = clampedOffset(targetContentOffsetForEndOfDrag(target, velocity));
    Point proposed = target;
    if (auto d = delegate())
        d->scrollViewWillEndDragging(*this, velocity, target);
    target = clampedOffset(target);
    m_dragging = false;
    startDeceleration(velocity, target, !m_pagingEnabled && target == proposed);
    if (auto d = delegate())
        d->scrollViewDidEndDragging(*this, m_decelerating);
    if (m_decelerating) {
        if (auto d = delegate())
            d->scrollViewWillBeginDecelerating(*this);
    }
}

// MARK: Motion

void ScrollView::startDeceleration(Point velocity, Point target, bool natural)
{
    stopMotion();
    TimePoint now = Clock::current().now();
    Point offset = contentOffset();
    Point low = minimumContentOffset();
    Point high = maximumContentOffset();
    auto plan = [&](double from, double v, double rest, double lowEnd, double highEnd) {
        if (from < lowEnd - kRestDistance || from > highEnd + kRestDistance)
            return AxisMotion::spring(now, from, v * 1000, rest);
        if (m_pagingEnabled)
            return AxisMotion::landing(now, from, rest, kDecelerationRateFast);
        double rate = m_decelerationRate;
        if (natural && m_bounces && v != 0) {
            double decayTarget = from + v * rate / (1 - rate);
            // Heading past an end: decay towards the natural target, then spring back to the end.
            if ((decayTarget > highEnd && rest == highEnd) || (decayTarget < lowEnd && rest == lowEnd)) {
                if (std::abs(rest - from) < kRestDistance)
                    return AxisMotion::spring(now, from, v * 1000, rest);
                return AxisMotion::decay(now, from, v, rate, decayTarget, rest);
            }
        }
        AxisMotion m = AxisMotion::landing(now, from, rest, rate);
        if (std::abs(rest - from) < kRestDistance)
            m.phase = AxisMotion::Phase::Done;
        return m;
    };
    m_motionX = std::make_unique<AxisMotion>(plan(offset.x, velocity.x, target.x, low.x, high.x));
    m_motionY = std::make_unique<AxisMotion>(plan(offset.y, velocity.y, target.y, low.y, high.y));
    if (m_motionX->phase == AxisMotion::Phase::Done && m_motionY->phase == AxisMotion::Phase::Done) {
        m_motionX.reset();
        m_motionY.reset();
        applyContentOffset(target);
        return;
    }
    m_decelerating = true;
    m_motionStart = now;
    startFrameTimer();
}

void ScrollView::startScrollAnimation(Point target)
{
    stopMotion();
    Point from = contentOffset();
    if (from == target)
        return;
    if (!Animation::areAnimationsEnabled()) {
        // With animations off everything happens at once, the ending included.
        auto protector = sharedAs<ScrollView>();
        applyContentOffset(target);
        if (auto d = delegate())
            d->scrollViewDidEndScrollingAnimation(*this);
        return;
    }
    m_animatingScroll = true;
    m_animationFrom = from;
    m_animationTo = target;
    m_motionStart = Clock::current().now();
    startFrameTimer();
}

void ScrollView::startFrameTimer()
{
    m_frameTimer = Timer::scheduled(kFrameInterval, Timer::Repeats::Yes,
        weakBlock(this, [](ScrollView& self, Timer&) { self.frameTick(); }));
}

void ScrollView::stopMotion()
{
    if (m_frameTimer) {
        m_frameTimer->invalidate();
        m_frameTimer.reset();
    }
    m_motionX.reset();
    m_motionY.reset();
    m_animatingScroll = false;
    m_decelerating = false;
}

void ScrollView::frameTick()
{
    auto protector = sharedAs<ScrollView>();
    TimePoint now = Clock::current().now();
    if (m_animatingScroll) {
        double t = std::min(1.0, toSeconds(now - m_motionStart) / toSeconds(kScrollAnimationDuration));
        double shown = TimingFunction::easeInEaseOut().progress(t);
        Point offset { interpolate(m_animationFrom.x, m_animationTo.x, shown),
            interpolate(m_animationFrom.y, m_animationTo.y, shown) };
        if (t >= 1)
            offset = m_animationTo;
        applyContentOffset(offset);
        if (t >= 1 && m_animatingScroll)
            finishScrollAnimation();
        return;
    }
    if (!m_motionX || !m_motionY)
        return;
    Point offset { m_motionX->valueAt(now), m_motionY->valueAt(now) };
    bool done = m_motionX->phase == AxisMotion::Phase::Done && m_motionY->phase == AxisMotion::Phase::Done;
    const AxisMotion* motion = m_motionX.get();
    applyContentOffset(offset);
    // The delegate may have stopped this motion, or started another, meanwhile.
    if (done && m_motionX.get() == motion)
        finishDeceleration();
}

void ScrollView::finishDeceleration()
{
    auto protector = sharedAs<ScrollView>();
    stopMotion();
    if (auto d = delegate())
        d->scrollViewDidEndDecelerating(*this);
}

void ScrollView::finishScrollAnimation()
{
    auto protector = sharedAs<ScrollView>();
    stopMotion();
    if (auto d = delegate())
        d->scrollViewDidEndScrollingAnimation(*this);
}

} // namespace platform
