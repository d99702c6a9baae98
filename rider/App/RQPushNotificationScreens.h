#pragma once

// The push-permission screens as the application composes them: the request screen presents the
// explanation after sign-up, the surge screen shows the walkthrough to turn alerts back on, and
// the desktop's notifications are allowed from the start (they need no permission), but for
// alerts while the employee setting says the rider turned them off. Main thread only.
//
//   rider::RQInstallPushNotificationScreens();   // at composition

namespace rider {

void RQInstallPushNotificationScreens();

} // namespace rider
