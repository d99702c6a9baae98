#pragma once

// The palette of the application: every view takes its colours from here, so the scale of dark
// tones, greys and accent blues, the plain colours and the partners' brand colours live in one
// place. In each scale's names, 100 is the darkest of the dark tones, and for the greys and
// blues 120 is the deepest and 20 the palest. All opaque, except clearColor.
//
//   label->setTextColor(RQColor::tavoBlack80());

#include "platform/graphics/Color.h"

namespace rider::RQColor {

platform::Color tavoBlack100();
platform::Color tavoBlack95();
platform::Color tavoBlack90();
platform::Color tavoBlack80();
platform::Color tavoBlack60();
platform::Color tavoBlack40();
platform::Color tavoGrey120();
platform::Color tavoGrey100();
platform::Color tavoGrey80();
platform::Color tavoGrey60();
platform::Color tavoGrey40();
platform::Color tavoGrey20();
platform::Color tavoAccentBlue120();
platform::Color tavoAccentBlue100();
platform::Color tavoAccentBlue80();
platform::Color tavoAccentBlue60();
platform::Color tavoAccentBlue40();
platform::Color tavoAccentBlue20();
platform::Color whiteColor();
platform::Color blackColor();
platform::Color greenColor();
platform::Color redColor();
platform::Color clearColor();
platform::Color facebookBlueColor();
platform::Color facebookBlueDarkenedColor();
platform::Color googleRedColor();
platform::Color googleRedDarkenedColor();
platform::Color payPalBlueColor();
platform::Color alipayBlueColor();
platform::Color tavoEmployeeYellowColor();

} // namespace rider::RQColor
