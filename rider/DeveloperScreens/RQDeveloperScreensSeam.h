#pragma once

// What the employee screens reach above their folder: the application window's flow that sends
// the logs to engineering. The composition fills it. Lives in a shared instance, so every test
// starts with it empty. Main thread only.

#include "platform/foundation/Seam.h"

namespace rider {

struct RQDeveloperScreensSeam : platform::SeamHolder<RQDeveloperScreensSeam> {
    // Opens the main window's "Send Logs" flow.
    platform::Seam<void()> startSendLogsFlow { "RQDeveloperScreensSeam.startSendLogsFlow" };
};

} // namespace rider
