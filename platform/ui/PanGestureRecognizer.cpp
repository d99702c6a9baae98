/*
 * Turns touches into a drag by following the fingers' centroid in window coordinates. touchesBegan
 * sets the starting point, touchesMoved records timed samples and advances the state, and
 * touchesEnded fails or ends the gesture. Translation is the last centroid less the start plus an
 * offset, and velocity is the slope between two samples; both are converted to a view's space only
 * when read.
 */
#include "platform/ui/PanGestureRecognizer.h"

#include "platform/ui/Touch.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <stdexcept>

namespace platform {

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create()
{
    return std::make_shared<PanGestureRecognizer>();
}

PanGestureRecognizer::PanGestureRecognizer() = default;

void PanGestureRecognizer::setMinimumNumberOfTouches(int n)
{
    if (n < 1)
        throw std::invalid_argument("PanGestureRecognizer: at least one touch");
    m_minimumTouches = n;
}

void PanGestureRecognizer::setMaximumNumberOfTouches(int n)
{
    if (n < 1)
        throw std::invalid_argument("PanGestureRecognizer: at least one touch");
    m_maximumTouches = n;
}

Point PanGestureRecognizer::vectorInView(Point v, const View* view) const
{
    if (!view)
        return v;
    // A vector has no position, so the converted origin is subtracted: in a view shifted by 50,
    // (10, 0) becomes (-40, 0) less (-50, 0), again (10, 0).
    auto window = touchWindow();
    return view->convertPointFrom(v, window.get()) - view->convertPointFrom({}, window.get());
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    return vectorInView(m_lastCentroid - m_start + m_translationOffset, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    // With the start moved to the current centroid, later movement adds to the given value;
    // setting zero after each change yields steps instead of a total.
    m_start = m_lastCentroid;
    m_translationOffset = translation;
    if (view) {
        // Kept in window coordinates, like the rest.
        auto window = touchWindow();
        m_translationOffset
            = view->convertPoint(translation, window.get()) - view->convertPoint({}, window.get());
    }
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    if (m_samples.size() < 2)
        return {};
    auto latest = m_samples.back();
    // The oldest sample within the window; the one just before the latest when none is.
    auto oldest = m_samples[m_samples.size() - 2];
    // Samples run oldest first, so the first within the window gives the longest span: of samples
    // at 0, 50 and 120 ms, the one at 50 is taken and the distance divided by 0.07 s.
    for (auto& sample : m_samples) {
        if (latest.first - sample.first <= kVelocityWindow) {
            if (sample.first < latest.first)
                oldest = sample;
            break;
        }
    }
    double seconds = toSeconds(latest.first - oldest.first);
    if (seconds <= 0)
        return {};
    return vectorInView((latest.second - oldest.second) * (1.0 / seconds), view);
}

void PanGestureRecognizer::addSample(TimePoint time)
{
    m_lastCentroid = centroidInWindow();
    m_samples.push_back({ time, m_lastCentroid });
    // Testing the second sample keeps one from before the window, so a finger that paused still
    // leaves two points to measure between.
    while (m_samples.size() > 2 && time - m_samples[1].first > kVelocityWindow)
        m_samples.pop_front();
}

void PanGestureRecognizer::absorbCentroidJump(Point before)
{
    Point after = centroidInWindow();
    // Start and samples shift alike, so translation and velocity stay as they were: with start 0
    // and centroid 30, a finger that makes it 40 moves the start to 10.
    m_start = m_start + (after - before);
    for (auto& sample : m_samples)
        sample.second = sample.second + (after - before);
    m_lastCentroid = after;
}

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event& event)
{
    std::size_t down = activeTouchCount();
    if (down > static_cast<std::size_t>(m_maximumTouches)) {
        if (state() == State::Possible)
            setState(State::Failed);
        return;
    }
    // Every finger down is new, so tracking starts afresh.
    if (down == touches.size()) {
        m_start = centroidInWindow();
        m_lastCentroid = m_start;
        m_samples.clear();
        addSample(event.timestamp());
        return;
    }
    // Another finger joined: the centroid before it came down is that of the others.
    Point sum;
    std::size_t others = 0;
    for (auto& touch : trackedTouches()) {
        if (touch->isActive() && std::find(touches.begin(), touches.end(), touch) == touches.end()) {
            sum = sum + touch->locationInWindow();
            ++others;
        }
    }
    if (others > 0)
        absorbCentroidJump(sum * (1.0 / others));
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event& event)
{
    addSample(event.timestamp());
    if (state() == State::Possible) {
        bool enough = activeTouchCount() >= static_cast<std::size_t>(m_minimumTouches);
        // The start is not moved here, so the translation at Began already includes this distance.
        if (enough && m_lastCentroid.distanceTo(m_start) >= kHysteresis)
            setState(State::Began);
        return;
    }
    setState(State::Changed);
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event& event)
{
    std::size_t remaining = activeTouchCount();
    if (remaining == 0) {
        addSample(event.timestamp());
        setState(state() == State::Possible ? State::Failed : State::Ended);
        return;
    }
    // Fingers still down: the centroid of those that remain takes over.
    Point sum;
    std::size_t all = 0;
    for (auto& touch : trackedTouches()) {
        // The lifted fingers count too, which gives the centroid from before they left.
        if (touch->isActive() || std::find(touches.begin(), touches.end(), touch) != touches.end()) {
            sum = sum + touch->locationInWindow();
            ++all;
        }
    }
    if (all > 0)
        absorbCentroidJump(sum * (1.0 / all));
    // A pan under way ends when too few fingers remain; one still Possible waits.
    if (remaining < static_cast<std::size_t>(m_minimumTouches) && state() != State::Possible)
        setState(State::Ended);
}

void PanGestureRecognizer::reset()
{
    m_samples.clear();
    m_translationOffset = {};
}

} // namespace platform
