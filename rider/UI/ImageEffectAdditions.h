#pragma once

// Looks the screens lay over pictures: a fine grain of noise over an image view, and the standard
// soft blur of background snapshots behind panels. Main thread only for the view; the blur runs on
// any thread.

#include <memory>

namespace platform {
class Image;
class ImageView;
class View;
} // namespace platform

namespace rider {

// Adds a view covering the image view's bounds, filled with the tiled "pattern_noise" picture,
// that follows the image view's size. Returns it.
std::shared_ptr<platform::View> addNoisePattern(platform::ImageView&);

// The standard blur of background snapshots: a radius of 2 points, colours and tint unchanged.
// The result has the image's size and scale.
std::shared_ptr<platform::Image> applyTavoBlurEffect(const platform::Image&);

} // namespace rider
