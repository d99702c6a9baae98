/*
 * Turns the palette's entries into platform colours, one function per colour. Most functions
 * convert a constant of RQPalette, so a shade is changed there and reaches the views that ask for
 * it here. White, black and clear come from the platform instead, and one yellow is written out in
 * place.
 */
#include "rider/UI/RQColor.h"

#include "rider/Models/RQPalette.h"

namespace rider::RQColor {

// Each call converts the entry anew and returns a value, so a caller may keep or change its copy
// without affecting others.
platform::Color tavoBlack100() { return RQPalette::kTavoBlack100.color(); }
platform::Color tavoBlack95() { return RQPalette::kTavoBlack95.color(); }
platform::Color tavoBlack90() { return RQPalette::kTavoBlack90.color(); }
platform::Color tavoBlack80() { return RQPalette::kTavoBlack80.color(); }
platform::Color tavoBlack60() { return RQPalette::kTavoBlack60.color(); }
platform::Color tavoBlack40() { return RQPalette::kTavoBlack40.color(); }
platform::Color tavoGrey120() { return RQPalette::kTavoGrey120.color(); }
platform::Color tavoGrey100() { return RQPalette::kTavoGrey100.color(); }
platform::Color tavoGrey80() { return RQPalette::kTavoGrey80.color(); }
platform::Color tavoGrey60() { return RQPalette::kTavoGrey60.color(); }
platform::Color tavoGrey40() { return RQPalette::kTavoGrey40.color(); }
platform::Color tavoGrey20() { return RQPalette::kTavoGrey20.color(); }
platform::Color tavoAccentBlue120() { return RQPalette::kTavoAccentBlue120.color(); }
platform::Color tavoAccentBlue100() { return RQPalette::kTavoAccentBlue100.color(); }
platform::Color tavoAccentBlue80() { return RQPalette::kTavoAccentBlue80.color(); }
platform::Color tavoAccentBlue60() { return RQPalette::kTavoAccentBlue60.color(); }
platform::Color tavoAccentBlue40() { return RQPalette::kTavoAccentBlue40.color(); }
platform::Color tavoAccentBlue20() { return RQPalette::kTavoAccentBlue20.color(); }
// White and black are the platform's own, not the ends of the scales above.
platform::Color whiteColor() { return platform::Color::white(); }
platform::Color blackColor() { return platform::Color::black(); }
platform::Color greenColor() { return RQPalette::kGreen.color(); }
platform::Color redColor() { return RQPalette::kRed.color(); }
// Used as a real colour where nothing should be painted, such as the fill of the cell's stroked
// paths or its hidden separators.
platform::Color clearColor() { return platform::Color::clear(); }
// Brand colours are separate entries, so adjusting the accent blues leaves them as they are.
platform::Color facebookBlueColor() { return RQPalette::kFacebookBlue.color(); }
platform::Color facebookBlueDarkenedColor() { return RQPalette::kFacebookBlueDarkened.color(); }
platform::Color googleRedColor() { return RQPalette::kGoogleRed.color(); }
platform::Color googleRedDarkenedColor() { return RQPalette::kGoogleRedDarkened.color(); }
platform::Color payPalBlueColor() { return RQPalette::kPayPalBlue.color(); }
platform::Color alipayBlueColor() { return RQPalette::kAlipayBlue.color(); }
// Given as fractions, not on the 0-255 scale: green 0.753 exactly.
platform::Color tavoEmployeeYellowColor() { return platform::Color::rgb(1.0, 0.753, 0.0); }

} // namespace rider::RQColor
