#pragma once

// The animated logo of the splash and welcome screens: a layer that shows one of a numbered
// series of pictures ("logo-000" ...), chosen by its `currentFrame`. The frame number animates
// like any layer property with an explicit animation of "currentFrame"; the picture follows the
// value on screen at each refresh. A plain change shows at once.

#include "platform/ui/Layer.h"

#include <memory>
#include <string>

namespace rider {

class RQLogoSpriteLayer : public platform::Layer {
public:
    static constexpr const char* kCurrentFrameKey = "currentFrame";

    static std::shared_ptr<RQLogoSpriteLayer> create();

    // The picture's name for a frame: "logo-" and three digits.
    static std::string frameImageName(unsigned long frame);

    unsigned long currentFrame() const;
    // Shows the frame's picture at once (no implicit animation).
    void setCurrentFrame(unsigned long);
    // The frame on screen now (the animated one during an animation).
    unsigned long presentedFrame() const;

    // Layer
    bool needsDisplayForKey(std::string_view key) const override;
    // Shows the picture of the frame on screen.
    void display() override;

protected:
    std::shared_ptr<platform::Layer> makeEmptyCopy() const override;
};

} // namespace rider
