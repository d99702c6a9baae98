#pragma once

// Parts the trip history and the trip details screens share: the back button of their title bar,
// the "loading" overlay over the whole screen while the support service answers, and the list
// that fills the screen below the title bar. Main thread only.

#include <memory>
#include <string>
#include <vector>

namespace platform {
class LayoutConstraint;
class View;
} // namespace platform

namespace rider {

class RQLoadingView;
class RQTitleBar;
class RQViewController;

// Shows the bar's left button, titled "back" in capitals.
void RQShowTripScreenBackButton(RQTitleBar&, const std::string& accessibilityIdentifier);
// A spinner with "loading" over the whole of `view`, following its size.
std::shared_ptr<RQLoadingView> RQAddTripLoadingOverlay(platform::View& view);
// Fades the overlay out over 0.3 seconds, then takes it away.
void RQFadeOutTripLoadingOverlay(std::shared_ptr<RQLoadingView>);
// Replaces `constraints` with those that spread `list` over the screen's view below its title bar.
void RQPinTripScreenList(RQViewController& screen, const std::shared_ptr<platform::View>& list,
    std::vector<std::shared_ptr<platform::LayoutConstraint>>& constraints);

} // namespace rider
