/*
 * Decorates pictures in two separate ways: one lays a patterned view over a live image view, the
 * other computes a new blurred image and leaves its input alone.
 */
#include "rider/UI/ImageEffectAdditions.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageBlur.h"
#include "platform/ui/ImageView.h"

namespace rider {

std::shared_ptr<platform::View> addNoisePattern(platform::ImageView& imageView)
{
    // The view is added and returned even when the picture cannot be found; it then simply has no
    // pattern.
    auto noise = platform::View::create(imageView.bounds());
    if (auto pattern = platform::Image::named("pattern_noise"))
        noise->setBackgroundColor(platform::Color::patternImage(pattern));
    noise->setAutoresizingMask(
        platform::AutoresizingMask::FlexibleWidth | platform::AutoresizingMask::FlexibleHeight);
    imageView.addSubview(noise);
    return noise;
}

std::shared_ptr<platform::Image> applyTavoBlurEffect(const platform::Image& image)
{
    return platform::blurredImage(
        image, { .radius = 2, .tint = platform::Color::white(1, 0), .saturation = 1 });
}

} // namespace rider
