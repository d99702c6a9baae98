#pragma once

// One animatable value of the map engine: the value set last (the model) and, while a change is
// animating, the run from the value shown when it began. The presentation value is read from the
// clock's time, so it is right mid-animation whether or not a frame was drawn. Main thread only.

#include "platform/foundation/Clock.h"
#include "platform/ui/TimingFunction.h"

#include <functional>
#include <optional>
#include <utility>

namespace platform::map {

// Called once when an animation ends: finished is false when a later change cut it short.
using AnimationCompletion = std::function<void(bool finished)>;

template <class T>
class Animated {
public:
    using Mix = T (*)(const T& from, const T& to, double progress);

    Animated(T value, Mix mix)
        : m_model(std::move(value))
        , m_mix(mix)
    {
    }

    const T& model() const { return m_model; }

    // Sets at once; a running animation stops where it is replaced (its completion is returned to
    // be called by the owner once its state is consistent).
    AnimationCompletion set(T value)
    {
        AnimationCompletion cut = takeCompletion();
        m_model = std::move(value);
        return cut;
    }

    AnimationCompletion animate(T value, TimePoint now, Duration duration, TimingFunction timing,
        AnimationCompletion completion)
    {
        const T from = presentation(now);
        AnimationCompletion cut = takeCompletion();
        m_model = std::move(value);
        if (duration > Duration::zero())
            m_run = Run { from, now, duration, timing, std::move(completion) };
        else if (completion)
            m_finished = std::move(completion);
        return cut;
    }

    T presentation(TimePoint now) const
    {
        if (!m_run || now >= m_run->start + m_run->duration)
            return m_model;
        const double t = now <= m_run->start ? 0 : toSeconds(now - m_run->start) / toSeconds(m_run->duration);
        return m_mix(m_run->from, m_model, m_run->timing.progress(t));
    }

    bool isAnimating(TimePoint now) const { return m_run && now < m_run->start + m_run->duration; }
    bool hasPendingCompletion() const { return m_run || m_finished; }
    // When a completion is due to be called: at once (the earliest time) for a zero-length
    // animation's, none without one. Frames may be paced, completions not.
    std::optional<TimePoint> completionDate() const
    {
        if (m_finished)
            return TimePoint {};
        if (m_run && m_run->completion)
            return m_run->start + m_run->duration;
        return std::nullopt;
    }

    // Ends a run that is over; returns its completion (to be called with true).
    AnimationCompletion finishIfDone(TimePoint now)
    {
        if (m_finished)
            return std::exchange(m_finished, {});
        if (!m_run || now < m_run->start + m_run->duration)
            return {};
        AnimationCompletion done = std::move(m_run->completion);
        m_run.reset();
        return done;
    }

    // Jumps to the model value; returns the completion of the run that was cut short.
    AnimationCompletion stop() { return takeCompletion(); }

private:
    struct Run {
        T from;
        TimePoint start;
        Duration duration;
        TimingFunction timing;
        AnimationCompletion completion;
    };

    AnimationCompletion takeCompletion()
    {
        AnimationCompletion cut = m_run ? std::move(m_run->completion) : std::exchange(m_finished, {});
        m_run.reset();
        return cut;
    }

    T m_model;
    Mix m_mix;
    std::optional<Run> m_run;
    // A zero-length animation's completion, called at the next frame.
    AnimationCompletion m_finished;
};

// The duration and curve of the open transaction (see platform/ui/Transaction.h) for a change
// made now: none outside a transaction or with its actions off, where changes show at once.
struct TransactionAnimation {
    Duration duration;
    TimingFunction timing;
};
std::optional<TransactionAnimation> openTransactionAnimation();
// The completion, wrapped so that the open transactions' completion blocks wait for it.
AnimationCompletion joinOpenTransactions(AnimationCompletion);

inline double mixNumbers(const double& from, const double& to, double progress)
{
    return from + (to - from) * progress;
}

} // namespace platform::map
