#pragma once

// Where the networking code reaches the application's root container, which sits above it: the
// root container fills the seam when it is made. Unset, a call does nothing. Lives in a shared
// instance, so every test starts with none. Main thread only.
//
//   RQRootContainerSeam::shared().logoutWithReason = [](RQSignOutReason reason) { ... };

#include "platform/foundation/Seam.h"
#include "rider/Networking/RQSignOutReason.h"

#include <functional>

namespace rider {

struct RQRootContainerSeam : platform::SeamHolder<RQRootContainerSeam> {
    // Logs the rider out (the ping controller's own log out, then the welcome screen).
    platform::Seam<void(RQSignOutReason)> logoutWithReason { "RQRootContainerSeam.logoutWithReason" };
};

} // namespace rider
