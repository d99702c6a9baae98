/*
 * Holds the integer as a double under a layer key, so that it can be animated, and turns the
 * animated double back into text. A change of that key asks for a display; display() then reads
 * the presented value, sets the string and tells the counting delegate if it is still alive.
 */
#include "rider/UI/RQCountingTextLayer.h"

#include <cmath>
#include <limits>
#include <variant>

namespace rider {

namespace {

std::int32_t valueFrom(const std::optional<platform::AnimationValue>& value)
{
    // A missing value, one of another type and NaN all count as 0.
    const double* number = value ? std::get_if<double>(&*value) : nullptr;
    if (!number || std::isnan(*number))
        return 0;
    // Cut to a whole number, kept within the type.
    double whole = std::trunc(*number);
    // Clamped before the cast, because converting an out-of-range double is undefined: a count to
    // 2147483647 runs to 2147483648.0 and is held at 2147483647.
    whole = std::fmax(whole, std::numeric_limits<std::int32_t>::min());
    whole = std::fmin(whole, std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(whole);
}

} // namespace

std::shared_ptr<RQCountingTextLayer> RQCountingTextLayer::create()
{
    return std::make_shared<RQCountingTextLayer>();
}

std::int32_t RQCountingTextLayer::currentValue() const
{
    return valueFrom(valueForKey(kCurrentValueKey));
}

void RQCountingTextLayer::setCurrentValue(std::int32_t value)
{
    setValueForKey(kCurrentValueKey, static_cast<double>(value));
}

std::int32_t RQCountingTextLayer::presentedValue() const
{
    return valueFrom(presentationValueForKey(kCurrentValueKey));
}

bool RQCountingTextLayer::needsDisplayForKey(std::string_view key) const
{
    return key == kCurrentValueKey || platform::TextLayer::needsDisplayForKey(key);
}

void RQCountingTextLayer::display()
{
    platform::TextLayer::display();
    auto text = std::to_string(presentedValue());
    setString(text);
    if (auto delegate = countingDelegate())
        delegate->countingTextLayerWillAnimateToString(*this, text);
}

void RQCountingTextLayer::drawInContext(platform::Context& context) const
{
    // Backing a label, the label draws the same text itself.
    if (!delegate())
        platform::TextLayer::drawInContext(context);
}

std::shared_ptr<platform::Layer> RQCountingTextLayer::makeEmptyCopy() const
{
    // Makes this class and not the base, so that a copy keeps the overrides here; the counting
    // delegate is not set on it.
    return std::make_shared<RQCountingTextLayer>();
}

} // namespace rider
