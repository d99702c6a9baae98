#pragma once

// Tap packets for controls: a control keeps one event name and, once registered, registers the tap
// packet of that name with the shared analytics whenever one of the given events fires.
//
//   RQRegisterEventNameForControlEvents(*button, "request_button", platform::ControlEvent::TouchUpInside);
//
// Main thread only.

#include <optional>
#include <string>

namespace platform {
class Control;
}

namespace rider {

// The control's event name; none until set.
std::optional<std::string> RQControlEventName(const platform::Control& control);
void RQSetControlEventName(platform::Control& control, std::optional<std::string> name);
// Stores the name and makes the control fire its tap packet for `events` (ControlEvent bits).
void RQRegisterEventNameForControlEvents(platform::Control& control, const std::string& name, unsigned events);
// Builds the tap packet of the control's event name through the components factory and
// registers it with the shared analytics; nothing when the control has no name.
void RQControlFireEvent(platform::Control& control);

} // namespace rider
