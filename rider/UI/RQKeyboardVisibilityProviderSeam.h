#pragma once

// Whether the application reports the keyboard as visible, as the application's delegate will
// tell the kit: it sits above the kit and fills the seam at start-up. Unset, the application is
// taken not to report it. Lives in a shared instance, so every test starts with none. Main
// thread only.

#include "platform/foundation/SharedInstances.h"

#include <functional>

namespace rider {

struct RQKeyboardVisibilityProviderSeam {
    std::function<bool()> keyboardVisible;

    static RQKeyboardVisibilityProviderSeam& shared()
    {
        return *platform::SharedInstances::get<RQKeyboardVisibilityProviderSeam>();
    }
};

} // namespace rider
