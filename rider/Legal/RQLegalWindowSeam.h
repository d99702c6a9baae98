#pragma once

// What the web page screens and the legal lists reach above their own folder: the main window's
// loading panel, shown while a page loads, and the panel container, whose foreground screen the
// legal list hides completely. The composition fills each from the application's window; a test
// fills them with recorders. An unset slot logs its name once and does nothing, so a page never
// waits on a panel that is not there. Main thread only.
//
//   auto& seam = RQLegalWindowSeam::shared();
//   seam.showLoading(localized("loading"), true, true);   // below the title bar, with background
//   ...
//   seam.hideLoading();

#include "platform/foundation/Seam.h"

#include <string>

namespace rider {

struct RQLegalWindowSeam : platform::SeamHolder<RQLegalWindowSeam> {
    platform::Seam<void(const std::string& text, bool belowTitleBar, bool showBackground)> showLoading {
        "RQLegalWindowSeam.showLoading"
    };
    platform::Seam<void()> hideLoading { "RQLegalWindowSeam.hideLoading" };
    platform::Seam<void(bool animated)> hideForegroundViewControllerCompletely {
        "RQLegalWindowSeam.hideForegroundViewControllerCompletely"
    };
};

} // namespace rider
