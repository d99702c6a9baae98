#pragma once

// Whether the application reports the keyboard as visible, as the application's delegate will
// tell the kit: it sits above the kit and fills the seam at start-up. Unset, the application is
// taken not to report it. Lives in a shared instance, so every test starts with none. Main
// thread only.

#include "platform/foundation/Seam.h"

#include <functional>

namespace rider {

struct RQKeyboardVisibilityProviderSeam : platform::SeamHolder<RQKeyboardVisibilityProviderSeam> {
    platform::Seam<bool()> keyboardVisible { "RQKeyboardVisibilityProviderSeam.keyboardVisible" };
};

} // namespace rider
