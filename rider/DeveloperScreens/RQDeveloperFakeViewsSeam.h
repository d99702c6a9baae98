#pragma once

// What the fake views screen opens that lives above the employee screens: the force upgrade
// screen of the application shell. Unset, the row opens nothing (the seam logs its name once).
// Lives in a shared instance, so every test starts with none. Main thread only.

#include "platform/foundation/Seam.h"

#include <memory>

namespace platform {
class ViewController;
}

namespace rider {

struct RQDeveloperFakeViewsSeam : platform::SeamHolder<RQDeveloperFakeViewsSeam> {
    platform::Seam<std::shared_ptr<platform::ViewController>()> makeForceUpgradeViewController {
        "RQDeveloperFakeViewsSeam.makeForceUpgradeViewController"
    };
};

} // namespace rider
