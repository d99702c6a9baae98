/*
 * Builds colours from components, packed integers or hex text, and turns them back into text.
 * Construction by value passes through one function that clamps components to 0..1, so blending
 * with t outside that range still yields valid components. A pattern travels beside the components
 * and is never mixed into them.
 */
#include "platform/graphics/Color.h"

#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

std::optional<int> hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

} // namespace

Color Color::rgb(double red, double green, double blue, double alpha)
{
    Color c;
    c.r = clamp01(red);
    c.g = clamp01(green);
    c.b = clamp01(blue);
    c.a = clamp01(alpha);
    return c;
}

Color Color::fromHex(std::uint32_t rgbValue, double a)
{
    // Red is taken from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; higher bits are
    // ignored, so alpha must come separately.
    return rgb(
        ((rgbValue >> 16) & 0xFF) / 255.0, ((rgbValue >> 8) & 0xFF) / 255.0, (rgbValue & 0xFF) / 255.0, a);
}

std::optional<Color> Color::parse(std::string_view text)
{
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // Empty text, or a lone #, is rejected here too.
    if (text.size() != 3 && text.size() != 6 && text.size() != 8)
        return std::nullopt;
    std::vector<int> digits;
    for (char ch : text) {
        auto d = hexDigit(ch);
        if (!d)
            return std::nullopt;
        digits.push_back(*d);
    }
    // Multiplying by 17 doubles a digit: 8 becomes 136, the same as 88 in the long form.
    if (text.size() == 3)
        return rgb(digits[0] * 17 / 255.0, digits[1] * 17 / 255.0, digits[2] * 17 / 255.0);
    auto byte = [&](int i) { return (digits[2 * i] * 16 + digits[2 * i + 1]) / 255.0; };
    return rgb(byte(0), byte(1), byte(2), text.size() == 8 ? byte(3) : 1.0);
}

Color Color::patternImage(std::shared_ptr<const Image> image)
{
    // The components stand for the pattern where a plain colour is needed (text, logs): a
    // neutral grey is as good a guess as any without sampling every pixel.
    Color c = rgb(0.5, 0.5, 0.5, 1);
    c.pattern = std::move(image);
    return c;
}

Color Color::withAlpha(double alpha) const
{
    Color c = *this;
    c.a = clamp01(alpha);
    return c;
}

std::string Color::hexString() const
{
    // Rounds rather than truncates, so 0.5 becomes 128 and prints as 80. Alpha comes last, the
    // order in which parse reads eight digits.
    auto byte = [](double v) { return static_cast<int>(std::lround(clamp01(v) * 255)); };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(r), byte(g), byte(b), byte(a));
    return buffer;
}

Color interpolate(const Color& from, const Color& to, double t)
{
    Color c = Color::rgb(interpolate(from.r, to.r, t), interpolate(from.g, to.g, t),
        interpolate(from.b, to.b, t), interpolate(from.a, to.a, t));
    // Patterns cannot be blended, so the starting one, or none, holds until t reaches 1, while the
    // components change gradually.
    c.pattern = t >= 1 ? to.pattern : from.pattern;
    return c;
}

std::ostream& operator<<(std::ostream& os, const Color& c)
{
    os << c.hexString();
    if (c.pattern)
        os << " (pattern)";
    return os;
}

} // namespace platform
