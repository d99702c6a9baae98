#pragma once

// The application as a person starts it, for both hosts: after the composition, the application's
// delegate finishes launching (the window with the root container, at the splash for a signed-in
// rider, else at the welcome screen), with the link the program was opened with, if any, which
// then goes to the deep links as an opened URL. The desktop host draws the window it makes; the
// headless host drives it without a display. Main thread, once.
//
//   tavo::app::composeRiderApplication({ .dispatchBaseURL = url });
//   auto delegate = tavo::app::launchRiderApplication(std::nullopt);

#include <memory>
#include <optional>
#include <string>

namespace rider {
class RQAppDelegateRider;
}

namespace tavo::app {

std::shared_ptr<rider::RQAppDelegateRider> launchRiderApplication(const std::optional<std::string>& link);

// Signs the rider out as the account screens' log out does (the reason "userInitiated"): the
// service is told, the token and the rider's state are cleared, and the welcome screen shows.
// Ride commands and scripts use it until the account screens carry their log-out button.
void signOutRider();

// The rider's status as a ping answer names it ("Looking", "WaitingForPickup"), or its number
// when it has no name.
std::string riderStatusText();

} // namespace tavo::app
