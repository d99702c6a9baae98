#pragma once

// Frame geometry by edge for layers, as for views (see ViewAdditions.h): single-precision points
// in the superlayer's space. Main thread only.

#include "platform/graphics/Geometry.h"

#include <functional>

namespace platform {
class Layer;
}

namespace rider {

float x(const platform::Layer&);
void setX(platform::Layer&, float);
float y(const platform::Layer&);
void setY(platform::Layer&, float);
float width(const platform::Layer&);
void setWidth(platform::Layer&, float);
float height(const platform::Layer&);
void setHeight(platform::Layer&, float);
// Each of the frame's x, y, width and height to the nearest whole device pixel of the main
// screen (halves away from zero).
void alignFrame(platform::Layer&);

// Runs `change` in a transaction of its own with the layers' implicit animations off: the layers
// it touches take their new values at once, also inside an animation block.
void withoutImplicitAnimation(const std::function<void()>& change);

// The rectangle with each value rounded to the main screen's pixels, halves away from zero.
platform::Rect alignedToPixels(const platform::Rect&);

} // namespace rider
