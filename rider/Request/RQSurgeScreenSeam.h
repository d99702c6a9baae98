#pragma once

// What the surge screens ask of the application above them: the main window's loading panel (the
// sobriety test waits while it shows, and flashes its refusal on it) and the walkthrough that
// explains how to turn notifications back on, which later work brings. The composition fills it;
// an empty seam is logged, the window counts as showing nothing and no walkthrough is shown.
//
//   auto& seam = RQSurgeScreenSeam::shared();
//   if (!seam.mainWindowShowsLoading())
//       ...

#include "platform/foundation/Clock.h"
#include "platform/foundation/Seam.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class View;
}

namespace rider {

struct RQSurgeScreenSeam : platform::SeamHolder<RQSurgeScreenSeam> {
    // Whether the main window shows its loading panel, a flashed message included.
    platform::Seam<bool()> mainWindowShowsLoading { "RQSurgeScreenSeam.mainWindowShowsLoading" };
    // A message on the main window's loading panel (its style), gone after `duration` (none: the
    // window's usual time).
    platform::Seam<void(const std::string& text, int style, float offsetY, std::optional<platform::Duration> duration,
        bool tapToDismiss)>
        flashMessage { "RQSurgeScreenSeam.flashMessage" };
    // The walkthrough to turn alert notifications back on in the system settings.
    platform::Seam<std::shared_ptr<platform::View>(const platform::Rect&)> makePushNotificationAlertReenableView {
        "RQSurgeScreenSeam.makePushNotificationAlertReenableView"
    };
};

} // namespace rider
