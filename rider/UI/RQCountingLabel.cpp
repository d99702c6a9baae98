/*
 * Keeps the layer's animatable value, the layer's string and the label's own text in step. An
 * animated change runs on the layer's value; at each display the layer turns the number on screen
 * into text and hands it back through the delegate call, which updates the label's text and asks
 * for a new layout size. Labels should come from create(), because that is where the delegate link
 * is made.
 */
#include "rider/UI/RQCountingLabel.h"

#include "platform/ui/BasicAnimation.h"
#include "platform/ui/Transaction.h"

#include <chrono>

namespace rider {

namespace {

constexpr const char* kCountingAnimationKey = "current_value_animation_key";

} // namespace

std::shared_ptr<RQCountingLabel> RQCountingLabel::create(std::int32_t value)
{
    auto label = std::make_shared<RQCountingLabel>(value);
    // Set here and not in the constructor, because shared_from_this() works only once a shared_ptr
    // owns the label.
    label->countingLayer()->setCountingDelegate(
        std::static_pointer_cast<RQCountingLabel>(label->shared_from_this()));
    return label;
}

RQCountingLabel::RQCountingLabel(std::int32_t value)
    : platform::Label(RQCountingTextLayer::create(), {})
{
    // No delegate is set yet, so the first text is written to the layer and the label by hand.
    auto layer = countingLayer();
    layer->setCurrentValue(value);
    layer->setString(std::to_string(value));
    platform::Label::setText(std::to_string(value));
}

std::shared_ptr<RQCountingTextLayer> RQCountingLabel::countingLayer() const
{
    // The unchecked cast holds because the constructor hands the base an RQCountingTextLayer.
    return std::static_pointer_cast<RQCountingTextLayer>(layer());
}

void RQCountingLabel::setValue(std::int32_t value)
{
    setValue(value, false, 0, nullptr);
}

void RQCountingLabel::setValue(
    std::int32_t value, bool animated, double seconds, std::function<void(bool finished)> completion)
{
    auto layer = countingLayer();
    if (!animated) {
        layer->setCurrentValue(value);
        layer->display();
        if (completion)
            completion(true);
        return;
    }
    platform::Transaction::begin();
    // The transaction reports only that everything ended; whether the count ran to its end is
    // the animation's own word.
    auto finished = std::make_shared<bool>(true);
    platform::Transaction::setCompletionBlock([completion, finished] {
        if (completion)
            completion(*finished);
    });
    // One past the target, so that the target itself shows for a whole step before the end.
    auto animation = platform::BasicAnimation::create(RQCountingTextLayer::kCurrentValueKey,
        static_cast<double>(layer->presentedValue()), static_cast<double>(value) + 1);
    // A count up from 3 to 7 runs from 3.0 to 8.0, and cutting to whole numbers shows 7 from 7.0
    // until just below 8.0.
    animation->setTimingFunction(platform::TimingFunction::easeOut());
    animation->setDuration(
        std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(seconds)));
    animation->setRepeatCount(1);
    animation->setAutoreverses(false);
    animation->setCompletion([finished](bool done) {
        if (!done)
            *finished = false;
    });
    // Stored after the start value has been read above. Once the animation is gone the layer falls
    // back on this value, which is the target itself and not one past it.
    layer->setCurrentValue(value);
    // The fixed key makes a new count replace one still running instead of adding to it.
    layer->addAnimation(animation, kCountingAnimationKey);
    platform::Transaction::commit();
}

void RQCountingLabel::countingTextLayerWillAnimateToString(RQCountingTextLayer&, const std::string& text)
{
    // Calls the base setText(), since this class's own would write the string back to the layer it
    // came from.
    platform::Label::setText(text);
    invalidateIntrinsicContentSize();
}

void RQCountingLabel::setText(std::string text)
{
    // The layer's stored value stays as it was, so its next display() puts the number back in
    // place of this text.
    countingLayer()->setString(text);
    platform::Label::setText(std::move(text));
    invalidateIntrinsicContentSize();
}

void RQCountingLabel::setTextColor(const platform::Color& color)
{
    platform::Label::setTextColor(color);
    countingLayer()->setForegroundColor(color);
}

void RQCountingLabel::setFont(const platform::Font& font)
{
    platform::Label::setFont(font);
    countingLayer()->setFont(font);
}

} // namespace rider
