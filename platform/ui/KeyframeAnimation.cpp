/*
 * Turns progress through a run into one value, either by blending two neighbouring values or, in
 * discrete mode, by holding one. valueAt bends the progress with the whole run's timing function
 * first, finds the segment through keyTime, and lets that segment's own timing shape the blend
 * last. Values, key times and segment timings are set separately, so their counts are compared
 * only when a value is asked for.
 */
#include "platform/ui/KeyframeAnimation.h"

#include <stdexcept>

namespace platform {

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::create(
    std::string keyPath, std::vector<AnimationValue> values)
{
    return std::make_shared<KeyframeAnimation>(std::move(keyPath), std::move(values));
}

KeyframeAnimation::KeyframeAnimation(std::string keyPath, std::vector<AnimationValue> values)
    : LayerAnimation(std::move(keyPath))
    , m_values(std::move(values))
{
    setTimingFunction(TimingFunction::linear());
}

void KeyframeAnimation::setKeyTimes(std::vector<double> times)
{
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (times[i] < 0 || times[i] > 1 || (i > 0 && times[i] < times[i - 1]))
            throw std::invalid_argument("KeyframeAnimation::setKeyTimes: times must rise within 0..1");
    }
    m_keyTimes = std::move(times);
}

double KeyframeAnimation::keyTime(std::size_t i) const
{
    // Key times count only while there is one per value; otherwise the values are spread evenly.
    if (m_keyTimes.size() == m_values.size())
        return m_keyTimes[i];
    if (m_values.size() < 2)
        return 0;
    // Every value gets an equal share of the run: four values start at 0, 0.25, 0.5 and 0.75,
    // where linear mode puts them at 0, 1/3, 2/3 and 1.
    if (m_mode == Mode::Discrete)
        return static_cast<double>(i) / static_cast<double>(m_values.size());
    return static_cast<double>(i) / static_cast<double>(m_values.size() - 1);
}

AnimationValue KeyframeAnimation::valueAt(double t, const AnimationValue& model) const
{
    if (m_values.empty())
        return model;
    double p = timingFunction().progress(t);
    std::size_t last = m_values.size() - 1;
    if (p <= keyTime(0))
        return m_values.front();
    if (m_mode == Mode::Discrete) {
        std::size_t shown = 0;
        for (std::size_t i = 0; i <= last; ++i) {
            if (keyTime(i) <= p)
                shown = i;
        }
        return m_values[shown];
    }
    // With a single value the first and last key times are the same, so one of the two end checks
    // returns and i + 1 below stays in range.
    if (p >= keyTime(last))
        return m_values.back();
    std::size_t i = 0;
    // Key times 0, 0.2, 1 and p = 0.5 stop at i = 1, and local becomes 0.3 / 0.8 = 0.375.
    while (i + 1 < last && keyTime(i + 1) <= p)
        ++i;
    double start = keyTime(i);
    double span = keyTime(i + 1) - start;
    double local = span > 0 ? (p - start) / span : 1;
    if (i < m_segmentTiming.size())
        local = m_segmentTiming[i].progress(local);
    return interpolateValues(m_values[i], m_values[i + 1], local);
}

std::shared_ptr<LayerAnimation> KeyframeAnimation::copy() const
{
    auto result = std::make_shared<KeyframeAnimation>(keyPath(), m_values);
    copySettingsTo(*result);
    result->m_keyTimes = m_keyTimes;
    result->m_segmentTiming = m_segmentTiming;
    result->m_mode = m_mode;
    return result;
}

} // namespace platform
