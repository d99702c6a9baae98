#pragma once

// What the sign-up screens do alike: the title bar with cancel on the left and a disabled
// style-16 button on the right, the map grid behind the form, the question before leaving sign-up,
// the 0.4-second fade-in and fade-out of their parts, and their analytics. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <optional>

namespace platform {
class View;
}

namespace rider {

class RQInput;
class RQTitleBar;
class RQTitleBarDelegate;

namespace RQSignUpScreens {

inline constexpr double kFadeSeconds = 0.4;
inline constexpr unsigned kNextButtonStyle = 16;
inline constexpr int kWhiteBackgroundSchema = 1;
// The keyboard's height the sign-up forms leave room for.
inline constexpr double kKeyboardHeight = 216;

// Left "cancel", right `rightKey` (style 16, disabled unless said), title `titleKey`, all upper
// case; `identifier` prefixes the buttons' accessibility identifiers ("signUp1.cancel").
void configureTitleBar(RQTitleBar&, std::weak_ptr<RQTitleBarDelegate>, const std::string& titleKey,
    const std::string& rightKey, const std::string& identifier, bool rightStyled = true);
// Enables or disables the title bar's right button.
void setNextEnabled(const std::shared_ptr<RQTitleBar>&, bool);

// The map grid picture over the whole view, behind everything.
void addGridBackground(platform::View&);
// The dark sign-up picture instead, for the payment steps: their promotion strip, terms and
// wallet-or-card choice are drawn in white for a dark background, which the light grid is not.
void addDarkBackground(platform::View&);

// "cancel_account_creation" / "cancel_sign_up_confirm": "yes" runs `leave`, "no" only closes.
void confirmCancel(std::function<void()> leave);
// The alert for details missing ("missing_fields_error_title").
void showMissingFieldsAlert();

// Fades the views to `alpha` over 0.4 s, then runs `completion`.
void fade(const std::vector<std::shared_ptr<platform::View>>& views, double alpha, std::function<void()> completion = {});

// A text that is there and not empty.
bool filled(const std::optional<std::string>&);
// Every input of a form has a value; none has.
bool inputsComplete(const std::vector<std::shared_ptr<RQInput>>&);
bool inputsEmpty(const std::vector<std::shared_ptr<RQInput>>&);

// Registers the tap packet `name` (type 2) with the rider analytics.
void registerTap(const std::string& name);

} // namespace RQSignUpScreens

} // namespace rider
