/*
 * Maps elapsed time to a fraction of one pass and passes on the news that an animation stopped.
 * The setters reject bad values, so activeDuration() and unitTimeAt() can work without checking
 * for a negative duration or a NaN count. The fraction is linear: the timing setting is only
 * stored and copied here.
 */
#include "platform/ui/LayerAnimation.h"

#include "platform/ui/CompletionGroup.h"

#include <cmath>
#include <stdexcept>

namespace platform {

LayerAnimation::LayerAnimation(std::string keyPath)
    : m_keyPath(std::move(keyPath))
{
}

LayerAnimation::~LayerAnimation() = default;

void LayerAnimation::setDuration(Duration d)
{
    if (d < Duration::zero())
        throw std::invalid_argument("LayerAnimation::setDuration: negative duration");
    m_duration = d;
}

void LayerAnimation::setRepeatCount(double count)
{
    // Written as a negation so that NaN, which fails every comparison, is rejected too; infinity
    // passes and means endless repeats.
    if (!(count >= 0))
        throw std::invalid_argument("LayerAnimation::setRepeatCount: negative or not a number");
    m_repeatCount = count;
}

std::optional<Duration> LayerAnimation::activeDuration() const
{
    if (std::isinf(m_repeatCount))
        return std::nullopt;
    // A count of 0 still plays one pass, and reversing doubles it: 2 s repeated 1.5 times with
    // autoreverse lasts 6 s.
    double passes = (m_repeatCount > 0 ? m_repeatCount : 1) * (m_autoreverses ? 2 : 1);
    return fromSeconds(toSeconds(m_duration) * passes);
}

std::optional<double> LayerAnimation::unitTimeAt(Duration elapsed) const
{
    bool holdsStart = m_fillMode == FillMode::Backwards || m_fillMode == FillMode::Both;
    bool holdsEnd = m_fillMode == FillMode::Forwards || m_fillMode == FillMode::Both;
    if (elapsed < Duration::zero())
        return holdsStart ? std::optional<double>(0.0) : std::nullopt;

    double duration = toSeconds(m_duration);
    auto active = activeDuration();
    double t = toSeconds(elapsed);
    bool ended = active && elapsed >= *active;
    if (ended) {
        if (!holdsEnd)
            return std::nullopt;
        t = toSeconds(*active);
    }
    // Avoids dividing by zero below; the result is where a full pass would end.
    if (duration <= 0)
        return m_autoreverses ? 0.0 : 1.0;

    double passes = t / duration;
    double whole = std::floor(passes);
    double within = passes - whole;
    // At the very end of the last pass, show its end rather than the start of a next one.
    if (ended && within == 0 && whole > 0) {
        within = 1;
        whole -= 1;
    }
    // Odd passes run backwards. One reversing 2 s repeat ends at 4 s as pass 1, within 1, which
    // flips to 0, the starting value.
    if (m_autoreverses && static_cast<long long>(whole) % 2 == 1)
        within = 1 - within;
    return within;
}

void LayerAnimation::copySettingsTo(LayerAnimation& other) const
{
    other.m_keyPath = m_keyPath;
    other.m_duration = m_duration;
    other.m_beginTime = m_beginTime;
    other.m_timing = m_timing;
    other.m_repeatCount = m_repeatCount;
    other.m_autoreverses = m_autoreverses;
    other.m_fillMode = m_fillMode;
    other.m_removedOnCompletion = m_removedOnCompletion;
    other.m_allowsUserInteraction = m_allowsUserInteraction;
    other.m_completion = m_completion;
    other.m_delegate = m_delegate;
}

void LayerAnimation::notifyStopped(bool finished)
{
    auto protector = shared_from_this(); // The completion may drop the last reference.
    // Emptying the member before the call keeps a repeated or nested stop from running the
    // completion twice; the groups below are handled likewise.
    if (auto completion = std::exchange(m_completion, nullptr))
        completion(finished);
    if (auto delegate = m_delegate.lock())
        delegate->animationDidStop(*this, finished);
    for (auto& group : std::exchange(m_groups, {}))
        group->leave(finished);
}

} // namespace platform
