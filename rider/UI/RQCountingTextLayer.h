#pragma once

// A text layer that shows an integer, `currentValue`, which animates like any layer property with
// an explicit animation of "currentValue": at each screen refresh the layer shows the value on
// screen cut to a whole number and tells its delegate the text. A plain change shows at once.

#include "platform/ui/TextLayer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace rider {

class RQCountingTextLayer;

class RQCountingTextLayerDelegate {
public:
    virtual ~RQCountingTextLayerDelegate() = default;
    // The layer now shows `text`.
    virtual void countingTextLayerWillAnimateToString(RQCountingTextLayer&, const std::string& text) = 0;
};

class RQCountingTextLayer : public platform::TextLayer {
public:
    static constexpr const char* kCurrentValueKey = "currentValue";

    static std::shared_ptr<RQCountingTextLayer> create();

    std::int32_t currentValue() const;
    // Stores the value; the text follows at the next display().
    void setCurrentValue(std::int32_t);
    // The value on screen now (the animated one during an animation).
    std::int32_t presentedValue() const;

    // Held weakly. (The layer's delegate() is the view it backs.)
    std::shared_ptr<RQCountingTextLayerDelegate> countingDelegate() const
    {
        return m_countingDelegate.lock();
    }
    void setCountingDelegate(std::weak_ptr<RQCountingTextLayerDelegate> d)
    {
        m_countingDelegate = std::move(d);
    }

    // Layer
    bool needsDisplayForKey(std::string_view key) const override;
    // Shows the value on screen as decimal text and tells the delegate.
    void display() override;
    void drawInContext(platform::Context&) const override;

protected:
    std::shared_ptr<platform::Layer> makeEmptyCopy() const override;

private:
    std::weak_ptr<RQCountingTextLayerDelegate> m_countingDelegate;
};

} // namespace rider
