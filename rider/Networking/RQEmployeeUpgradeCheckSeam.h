#pragma once

// The employee upgrade check, which sits above the networking code and runs after a processed
// ping answer until it has decided once since the application came to the foreground. It marks
// the decision on the controller itself (setHasDeterminedTavoEmployeeUpgradeStatusThisSession).
// Unset, nothing runs. Lives in a shared instance, so every test starts with none. Main thread
// only.

#include "platform/foundation/Seam.h"

#include <functional>

namespace rider {

class RQPingControllerRider;

struct RQEmployeeUpgradeCheckSeam : platform::SeamHolder<RQEmployeeUpgradeCheckSeam> {
    platform::Seam<void(RQPingControllerRider&)> performCheck { "RQEmployeeUpgradeCheckSeam.performCheck" };
};

} // namespace rider
