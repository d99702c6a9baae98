#pragma once

// The standard alert after a failed request: the message as the alert's title (the localized
// "network_error" when there is none), no message, one "ok" button. Returns the alert shown.
// Main thread only.
//
//   rider::RQShowNetworkErrorAlert(error.localizedDescription());

#include <memory>
#include <optional>
#include <string>

namespace rider {

class RQAlertController;

std::shared_ptr<RQAlertController> RQShowNetworkErrorAlert(const std::optional<std::string>& message);

} // namespace rider
