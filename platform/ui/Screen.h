#pragma once

// The phone's screen: its size in points and its scale (pixels per point). Both are settable so
// that tests and the hosts can run every screen size the application knows; windows made after a
// change take the new bounds. Main thread only.
//
//   auto& screen = platform::Screen::main();
//   screen.setSize(platform::Screen::kSize320x568);
//   double hairline = screen.hairlineWidth();   // 0.5 at scale 2

#include "platform/foundation/Object.h"
#include "platform/graphics/Geometry.h"

#include <array>

namespace platform {

class Screen final : public Object {
public:
    static constexpr Size kSize320x480 { 320, 480 };
    static constexpr Size kSize320x568 { 320, 568 };
    static constexpr Size kSize375x667 { 375, 667 };
    static constexpr Size kSize414x736 { 414, 736 };
    static constexpr std::array<Size, 4> kStandardSizes { kSize320x480, kSize320x568, kSize375x667,
        kSize414x736 };
    static constexpr double kDefaultScale = 2;

    // The screen (a shared instance: tests start from the default 375x667 at scale 2).
    static Screen& main();

    Screen();

    Rect bounds() const { return { {}, m_size }; }
    Size size() const { return m_size; }
    // Any positive size; the standard ones are listed above.
    void setSize(Size);
    double scale() const { return m_scale; }
    // Also the scale named images are looked up at.
    void setScale(double);

    // The thinnest line the screen shows: one pixel.
    double hairlineWidth() const { return 1.0 / m_scale; }
    // `value` rounded half away from zero to a whole pixel.
    double roundToPixel(double value) const;
    Rect alignToPixels(const Rect&) const;

private:
    Size m_size { kSize375x667 };
    double m_scale { kDefaultScale };
};

} // namespace platform
