/*
 * Keeps the frame number as a keyed layer value instead of a member, so that an animation can
 * drive it. A change to that key asks for a redisplay, and display() turns the presented number
 * into a picture name and sets that picture as the contents.
 */
#include "rider/UI/RQLogoSpriteLayer.h"

#include "rider/UI/LayerAdditions.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <variant>

namespace rider {

namespace {

// A missing value, one that is not a double, and a negative or non-finite number all give frame 0.
// Fractions are cut, so 12.9 midway through an animation shows frame 12.
unsigned long frameFrom(const std::optional<platform::AnimationValue>& value)
{
    const double* number = value ? std::get_if<double>(&*value) : nullptr;
    if (!number || !std::isfinite(*number) || *number < 0)
        return 0;
    return static_cast<unsigned long>(*number);
}

} // namespace

std::shared_ptr<RQLogoSpriteLayer> RQLogoSpriteLayer::create()
{
    return std::make_shared<RQLogoSpriteLayer>();
}

std::string RQLogoSpriteLayer::frameImageName(unsigned long frame)
{
    char name[32];
    // Frame 7 gives "logo-007". Three digits are a minimum, and the buffer has room for the
    // longest 64-bit number.
    std::snprintf(name, sizeof name, "logo-%03lu", frame);
    return name;
}

unsigned long RQLogoSpriteLayer::currentFrame() const
{
    return frameFrom(valueForKey(kCurrentFrameKey));
}

void RQLogoSpriteLayer::setCurrentFrame(unsigned long frame)
{
    // The value must be stored as a double, the one type frameFrom() accepts.
    setValueForKey(kCurrentFrameKey, static_cast<double>(frame));
    // The picture follows the frame at once.
    display();
}

unsigned long RQLogoSpriteLayer::presentedFrame() const
{
    return frameFrom(presentationValueForKey(kCurrentFrameKey));
}

bool RQLogoSpriteLayer::needsDisplayForKey(std::string_view key) const
{
    return key == kCurrentFrameKey || platform::Layer::needsDisplayForKey(key);
}

void RQLogoSpriteLayer::display()
{
    platform::Layer::display();
    // Frames replace each other; they do not cross-fade.
    withoutImplicitAnimation([&] { setContents(platform::Image::named(frameImageName(presentedFrame()))); });
}

std::shared_ptr<platform::Layer> RQLogoSpriteLayer::makeEmptyCopy() const
{
    // A copy must be of this class too, or it would lose the overrides that choose the picture.
    return std::make_shared<RQLogoSpriteLayer>();
}

} // namespace rider
