#pragma once

// A label showing an integer that counts up or down to a new value with an eased animation; its
// text (and so its size for layout) follows each number shown.
//
//   auto minutes = rider::RQCountingLabel::create(3);
//   minutes->setValue(7, true, 0.5, [](bool finished) { ... });

#include "rider/UI/RQCountingTextLayer.h"

#include "platform/ui/Label.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rider {

class RQCountingLabel : public platform::Label, public RQCountingTextLayerDelegate {
public:
    // A label of zero frame showing `value`.
    static std::shared_ptr<RQCountingLabel> create(std::int32_t value);
    explicit RQCountingLabel(std::int32_t value);

    std::shared_ptr<RQCountingTextLayer> countingLayer() const;

    // Shows the value at once.
    void setValue(std::int32_t value);
    // With `animated`, counts from the number on screen to `value` over `seconds` and calls
    // `completion` once the animation has ended (finished false when it was cut short); without,
    // shows the value at once and calls `completion` with true right away.
    void setValue(
        std::int32_t value, bool animated, double seconds, std::function<void(bool finished)> completion);

    // RQCountingTextLayerDelegate
    void countingTextLayerWillAnimateToString(RQCountingTextLayer&, const std::string& text) override;

    // Label: the counting layer follows.
    void setText(std::string);
    void setTextColor(const platform::Color&);
    void setFont(const platform::Font&);
};

} // namespace rider
