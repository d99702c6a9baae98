#pragma once

// An RGBA colour with components from 0 to 1 (not premultiplied), or a pattern that tiles an
// image. A plain value, safe to copy and to use on any thread.
//
//   auto accent = platform::Color::fromHex(0x1FBAD6);
//   auto scrim = platform::Color::black().withAlpha(0.4);
//   auto parsed = platform::Color::parse("#FF000080");   // std::optional<Color>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace platform {

class Image;

struct Color {
    double r { 0 };
    double g { 0 };
    double b { 0 };
    double a { 0 };
    // When set, fills tile this image (from the origin of the user space) and the components
    // above only serve as its average look; alpha still applies.
    std::shared_ptr<const Image> pattern {};

    static Color rgb(double red, double green, double blue, double alpha = 1);
    // 0xRRGGBB.
    static Color fromHex(std::uint32_t rgb, double alpha = 1);
    // "#RGB", "#RRGGBB" or "#RRGGBBAA", with or without "#"; nullopt for anything else.
    static std::optional<Color> parse(std::string_view);
    static Color white(double white, double alpha = 1) { return rgb(white, white, white, alpha); }
    // Tiles `image` wherever the colour is used.
    static Color patternImage(std::shared_ptr<const Image>);

    static Color black() { return rgb(0, 0, 0); }
    static Color white() { return rgb(1, 1, 1); }
    static Color clear() { return rgb(0, 0, 0, 0); }
    static Color darkGray() { return white(1.0 / 3.0); }
    static Color gray() { return white(0.5); }
    static Color lightGray() { return white(2.0 / 3.0); }
    static Color red() { return rgb(1, 0, 0); }
    static Color green() { return rgb(0, 1, 0); }
    static Color blue() { return rgb(0, 0, 1); }
    static Color yellow() { return rgb(1, 1, 0); }
    static Color orange() { return rgb(1, 0.5, 0); }

    Color withAlpha(double alpha) const;
    // True when drawing with it changes nothing (alpha 0).
    bool isClear() const { return a <= 0; }
    bool isOpaque() const { return a >= 1 && !pattern; }
    // "#RRGGBBAA", for logs and tests.
    std::string hexString() const;

    bool operator==(const Color& o) const
    {
        return r == o.r && g == o.g && b == o.b && a == o.a && pattern.get() == o.pattern.get();
    }
};

// Component-wise, for animations; a pattern is kept from `to` once t reaches 1, else from `from`.
Color interpolate(const Color& from, const Color& to, double t);

std::ostream& operator<<(std::ostream&, const Color&);

} // namespace platform
