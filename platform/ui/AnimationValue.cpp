/*
 * Computes the value that lies a fraction t of the way between two animation values, and prints
 * such values. interpolateValues() first checks that both hold the same type and then chooses a
 * rule for it: numbers and geometry blend directly, transforms by their parts, paths and lists
 * element by element. Pairs that cannot be matched, and types without a rule, fall back to
 * pickHalfway(), so a result always comes back.
 */
#include "platform/ui/AnimationValue.h"

#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

// The jump is at exactly 0.5: t = 0.49 still gives `from`, t = 0.5 gives `to`.
AnimationValue pickHalfway(const AnimationValue& from, const AnimationValue& to, double t)
{
    return t < 0.5 ? from : to;
}

// Blends translation, scale and rotation apart. Blending the matrix entries would shrink the
// content during a turn, down to nothing halfway through 180 degrees.
AffineTransform interpolateTransform(const AffineTransform& from, const AffineTransform& to, double t)
{
    auto a = TransformParts::of(from);
    auto b = TransformParts::of(to);
    // Turn the short way round, as the platform does for a matrix-to-matrix animation.
    double turn = std::remainder(b.rotation - a.rotation, 2 * std::numbers::pi);
    // From 170 to -170 degrees the plain difference is -340; the remainder makes it 20, so halfway
    // the angle is 180 and not 0.
    TransformParts mid {
        interpolate(a.translationX, b.translationX, t),
        interpolate(a.translationY, b.translationY, t),
        interpolate(a.scaleX, b.scaleX, t),
        interpolate(a.scaleY, b.scaleY, t),
        a.rotation + turn * t,
    };
    return mid.transform();
}

// Gives nothing when the paths differ in the number or the types of their elements, as their
// points then have no partners.
std::optional<Path> interpolatePath(const Path& from, const Path& to, double t)
{
    const auto& a = from.elements();
    const auto& b = to.elements();
    if (a.size() != b.size())
        return std::nullopt;
    Path result;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].type != b[i].type)
            return std::nullopt;
        Point p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = interpolate(a[i].points[k], b[i].points[k], t);
        switch (a[i].type) {
        case Path::ElementType::MoveTo:
            result.moveTo(p[0]);
            break;
        case Path::ElementType::LineTo:
            result.lineTo(p[0]);
            break;
        case Path::ElementType::CurveTo:
            result.curveTo(p[0], p[1], p[2]);
            break;
        case Path::ElementType::Close:
            result.close();
            break;
        }
    }
    // A fill rule has no value in between, so it switches halfway.
    result.setEvenOdd(t < 0.5 ? from.evenOdd() : to.evenOdd());
    return result;
}

template <class T>
AnimationValue interpolateList(const std::vector<T>& a, const std::vector<T>& b, double t,
    const AnimationValue& from, const AnimationValue& to)
{
    // Without a partner for each element the whole list jumps; nothing is padded or cut.
    if (a.size() != b.size())
        return pickHalfway(from, to, t);
    std::vector<T> result;
    result.reserve(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        result.push_back(interpolate(a[i], b[i], t));
    return result;
}

} // namespace

// Splits a matrix into translation, rotation and scale. There is no part for shear, so transform()
// does not bring it back. For a = 0, b = 2, c = -3, d = 0, scaleX is 2, the rotation is 90 degrees
// and scaleY is 6 / 2 = 3.
TransformParts TransformParts::of(const AffineTransform& m)
{
    TransformParts parts;
    parts.translationX = m.tx;
    parts.translationY = m.ty;
    parts.scaleX = std::hypot(m.a, m.b);
    parts.rotation = parts.scaleX != 0 ? std::atan2(m.b, m.a) : 0;
    // The determinant carries the sign, so a mirrored matrix gets a negative scaleY while scaleX
    // stays positive. With scaleX at 0 the division is impossible, and the length of the other
    // axis is used.
    parts.scaleY = parts.scaleX != 0 ? m.determinant() / parts.scaleX : std::hypot(m.c, m.d);
    return parts;
}

AffineTransform TransformParts::transform() const
{
    double cos = std::cos(rotation);
    double sin = std::sin(rotation);
    return { scaleX * cos, scaleX * sin, -scaleY * sin, scaleY * cos, translationX, translationY };
}

AnimationValue interpolateValues(const AnimationValue& from, const AnimationValue& to, double t)
{
    // std::get in the visitor would throw if `to` held another type than `from`.
    if (from.index() != to.index())
        return pickHalfway(from, to, t);
    // Numbers and geometry take t as it is, so a t outside 0 to 1 overshoots the ends; colours
    // clamp it and stay between theirs.
    return std::visit(
        [&](const auto& a) -> AnimationValue {
            using T = std::decay_t<decltype(a)>;
            const auto& b = std::get<T>(to);
            if constexpr (
                std::is_same_v<T,
                    double> || std::is_same_v<T, Point> || std::is_same_v<T, Size> || std::is_same_v<T, Rect>)
                return interpolate(a, b, t);
            else if constexpr (std::is_same_v<T, Color>)
                return interpolate(a, b, std::clamp(t, 0.0, 1.0));
            else if constexpr (std::is_same_v<T, AffineTransform>)
                return interpolateTransform(a, b, t);
            else if constexpr (std::is_same_v<T, Path>) {
                if (auto path = interpolatePath(a, b, t))
                    return *path;
                return pickHalfway(from, to, t);
            } else if constexpr (std::is_same_v<T, std::vector<double>>)
                return interpolateList(a, b, t, from, to);
            else if constexpr (std::is_same_v<T, std::vector<Color>>) {
                // Has its own loop because interpolateList() passes t on unclamped.
                if (a.size() != b.size())
                    return pickHalfway(from, to, t);
                std::vector<Color> result;
                for (std::size_t i = 0; i < a.size(); ++i)
                    result.push_back(interpolate(a[i], b[i], std::clamp(t, 0.0, 1.0)));
                return result;
            } else
                return pickHalfway(from, to, t);
        },
        from);
}

// A null image prints as one of default size, so the pointer is not followed.
std::ostream& operator<<(std::ostream& out, const AnimationValue& value)
{
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                out << "(none)";
            else if constexpr (std::is_same_v<T, Path>)
                out << "Path(" << v.elements().size() << " elements, bounds " << v.bounds() << ")";
            else if constexpr (std::is_same_v<T, std::shared_ptr<const Image>>)
                out << "Image(" << (v ? v->size() : Size {}) << ")";
            else if constexpr (std::is_same_v<T,
                                   std::vector<Color>> || std::is_same_v<T, std::vector<double>>) {
                out << "[";
                for (std::size_t i = 0; i < v.size(); ++i)
                    out << (i ? ", " : "") << v[i];
                out << "]";
            } else
                out << v;
        },
        value);
    return out;
}

} // namespace platform
