#include "rider/UI/RQColor.h"

namespace rider::RQColor {

namespace {

platform::Color components(int red, int green, int blue)
{
    return platform::Color::rgb(red / 255.0, green / 255.0, blue / 255.0);
}

} // namespace

platform::Color tavoBlack100() { return components(9, 9, 26); }
platform::Color tavoBlack95() { return components(21, 21, 37); }
platform::Color tavoBlack90() { return components(34, 34, 49); }
platform::Color tavoBlack80() { return components(58, 58, 72); }
platform::Color tavoBlack60() { return components(107, 107, 118); }
platform::Color tavoBlack40() { return components(157, 157, 163); }
platform::Color tavoGrey120() { return components(178, 178, 186); }
platform::Color tavoGrey100() { return components(192, 192, 200); }
platform::Color tavoGrey80() { return components(205, 205, 211); }
platform::Color tavoGrey60() { return components(217, 217, 222); }
platform::Color tavoGrey40() { return components(230, 230, 233); }
platform::Color tavoGrey20() { return components(242, 242, 244); }
platform::Color tavoAccentBlue120() { return components(30, 172, 199); }
platform::Color tavoAccentBlue100() { return components(31, 186, 214); }
platform::Color tavoAccentBlue80() { return components(76, 200, 222); }
platform::Color tavoAccentBlue60() { return components(121, 214, 230); }
platform::Color tavoAccentBlue40() { return components(165, 227, 239); }
platform::Color tavoAccentBlue20() { return components(210, 241, 247); }
platform::Color whiteColor() { return platform::Color::white(); }
platform::Color blackColor() { return platform::Color::black(); }
platform::Color greenColor() { return components(47, 168, 32); }
platform::Color redColor() { return components(243, 47, 0); }
platform::Color clearColor() { return platform::Color::clear(); }
platform::Color facebookBlueColor() { return components(58, 88, 153); }
platform::Color facebookBlueDarkenedColor() { return components(39, 68, 129); }
platform::Color googleRedColor() { return components(223, 74, 50); }
platform::Color googleRedDarkenedColor() { return components(195, 56, 34); }
platform::Color payPalBlueColor() { return components(11, 122, 191); }
platform::Color alipayBlueColor() { return components(0, 51, 153); }
// Given as fractions, not on the 0-255 scale: green 0.753 exactly.
platform::Color tavoEmployeeYellowColor() { return platform::Color::rgb(1.0, 0.753, 0.0); }

} // namespace rider::RQColor
