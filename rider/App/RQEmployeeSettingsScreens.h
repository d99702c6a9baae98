#pragma once

// The employee settings as the application composes them: the About screen's employee row opens
// them for an admin rider, and their logs row starts the main window's flow that sends the logs.
// Main thread only.
//
//   rider::RQInstallEmployeeSettingsScreens();   // at composition

namespace rider {

void RQInstallEmployeeSettingsScreens();

} // namespace rider
