#pragma once

// The value of an animatable layer property, by kind. Layer key paths ("position",
// "transform.rotation.z", "opacity", a custom key) read and write these, and animations
// interpolate between them.
//
//   platform::AnimationValue from = 0.0, to = platform::Point { 10, 20 };
//   auto half = platform::interpolateValues(platform::AnimationValue(0.0), platform::AnimationValue(1.0),
//   0.5);

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"

#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class Image;

using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, Color, AffineTransform, Path,
    std::shared_ptr<const Image>, std::vector<Color>, std::vector<double>>;

// The value a fraction `t` of the way from `from` to `to` (t may leave 0..1, as springs do).
// Numbers, points, sizes, rects, colours and transforms blend; a transform blends its
// translation, scale and rotation separately so that turning stays a turn. Paths blend point by
// point when their elements match. Anything else (images, mismatched paths, lists of a different
// length, values of different kinds) switches from `from` to `to` halfway.
AnimationValue interpolateValues(const AnimationValue& from, const AnimationValue& to, double t);

// The parts of a transform that animations address by key path ("transform.scale.x", ...). Skew
// is not kept: a transform made of these parts is translate * rotate * scale.
struct TransformParts {
    double translationX { 0 };
    double translationY { 0 };
    double scaleX { 1 };
    double scaleY { 1 };
    double rotation { 0 };

    static TransformParts of(const AffineTransform&);
    AffineTransform transform() const;
};

std::ostream& operator<<(std::ostream&, const AnimationValue&);

// The value as the kind a layer's key holds; std::invalid_argument naming the layer's class and
// the key when it is another kind.
template <class T>
const T& animationValueAs(const AnimationValue& value, std::string_view layerClass, std::string_view key)
{
    if (auto p = std::get_if<T>(&value))
        return *p;
    throw std::invalid_argument(
        std::string(layerClass) + ": wrong kind of value for key \"" + std::string(key) + "\"");
}

} // namespace platform
