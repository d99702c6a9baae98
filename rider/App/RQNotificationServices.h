#pragma once

// Connects the push state, the ride reminders and the cloud account to the networking code that
// reaches them through its seams, and starts putting fired local notifications on the desktop.
// The composition root calls it once at start-up; tests compose the same way.

#include "rider/App/RQDesktopNotifications.h"

namespace rider {

void RQInstallNotificationServices(RQDesktopNotifications::Presenter presenter = RQShowDesktopNotification);

} // namespace rider
