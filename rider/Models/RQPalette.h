#pragma once

// The values of the application's palette, on the 0-255 scale. Views take their colours through
// RQColor (rider/UI/RQColor.h); the values live here, below the kit, so that the models that
// carry a colour of their own (the messages' defaults) read the very same ones.
//
//   platform::Color divider = RQPalette::kTavoGrey80.color();

#include "platform/graphics/Color.h"

namespace rider::RQPalette {

// An opaque colour of the palette.
struct Shade {
    int red;
    int green;
    int blue;

    platform::Color color() const { return platform::Color::rgb(red / 255.0, green / 255.0, blue / 255.0); }
};

inline constexpr Shade kTavoBlack100 { 9, 9, 26 };
inline constexpr Shade kTavoBlack95 { 21, 21, 37 };
inline constexpr Shade kTavoBlack90 { 34, 34, 49 };
inline constexpr Shade kTavoBlack80 { 58, 58, 72 };
inline constexpr Shade kTavoBlack60 { 107, 107, 118 };
inline constexpr Shade kTavoBlack40 { 157, 157, 163 };
inline constexpr Shade kTavoGrey120 { 178, 178, 186 };
inline constexpr Shade kTavoGrey100 { 192, 192, 200 };
inline constexpr Shade kTavoGrey80 { 205, 205, 211 };
inline constexpr Shade kTavoGrey60 { 217, 217, 222 };
inline constexpr Shade kTavoGrey40 { 230, 230, 233 };
inline constexpr Shade kTavoGrey20 { 242, 242, 244 };
inline constexpr Shade kTavoAccentBlue120 { 30, 172, 199 };
inline constexpr Shade kTavoAccentBlue100 { 31, 186, 214 };
inline constexpr Shade kTavoAccentBlue80 { 76, 200, 222 };
inline constexpr Shade kTavoAccentBlue60 { 121, 214, 230 };
inline constexpr Shade kTavoAccentBlue40 { 165, 227, 239 };
inline constexpr Shade kTavoAccentBlue20 { 210, 241, 247 };
inline constexpr Shade kGreen { 47, 168, 32 };
inline constexpr Shade kRed { 243, 47, 0 };
inline constexpr Shade kFacebookBlue { 58, 88, 153 };
inline constexpr Shade kFacebookBlueDarkened { 39, 68, 129 };
inline constexpr Shade kGoogleRed { 223, 74, 50 };
inline constexpr Shade kGoogleRedDarkened { 195, 56, 34 };
inline constexpr Shade kPayPalBlue { 11, 122, 191 };
inline constexpr Shade kAlipayBlue { 0, 51, 153 };

} // namespace rider::RQPalette
