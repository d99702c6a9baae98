#pragma once

// The parts the guest screens (contact form, sign-in required, no-account prompt) share: their
// title bar with a cancel button, their fields and the scroll view under the title bar. Main
// thread only.

#include <memory>
#include <string>

namespace platform {
struct Color;
class Label;
class ScrollView;
class View;
struct Rect;
}

namespace rider {

class RQAvatarHeaderView;
class RQInsetTextField;
class RQTitleBar;
class RQTitleBarDelegate;

namespace RQGuestScreenStyle {

// The header's share of the screen's height.
inline constexpr double kHeaderHeightRatio = 0.32234;

// Background schema 1, the localized title upper-cased, and a visible left button titled "cancel"
// whose taps record `cancelEvent`; `identifier` names the button for the rider's assistive tools.
void configureTitleBar(RQTitleBar& bar, std::weak_ptr<RQTitleBarDelegate> delegate, const std::string& titleKey,
    const std::string& cancelEvent, const std::string& identifier);

// A form field: font h5, black 60 on white, a one-pixel grey 120 border, corner radius 2, the text
// 15 points in from each side, return key "next".
std::shared_ptr<RQInsetTextField> makeField(const std::string& placeholder);

// The scroll view below the title bar: no indicators, no bounce.
std::shared_ptr<platform::ScrollView> makeScrollView();

// A message under a header: font h6, centred, as many lines as it needs.
std::shared_ptr<platform::Label> makeMessageLabel(const std::string& text, const platform::Color& color);

// The rider's header of a guest screen in `style`: it takes no touches, and has a black shadow 1
// point down, opacity 0.1, radius 1.
std::shared_ptr<RQAvatarHeaderView> makeAvatarHeader(unsigned style);

// The top of a guest form: the scroll view under the title bar holding the light header with
// `caption` and the message below it, on the light grey background of `root`.
struct FormTop {
    std::shared_ptr<platform::ScrollView> scrollView;
    std::shared_ptr<RQAvatarHeaderView> header;
    std::shared_ptr<platform::Label> message;
};
FormTop addFormTop(platform::View& root, const std::string& caption, const std::string& message);
// Lays the form's top out in the screen's `bounds`, the header `headerRatio` of its height, the
// message 20 points below and 50 from each side; the message's bottom in the scroll view.
double layOutFormTop(const FormTop& top, const platform::Rect& bounds, double headerRatio);

} // namespace RQGuestScreenStyle

} // namespace rider
