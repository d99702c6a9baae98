#pragma once

// The current rider's own settings (a dictionary kept in the user defaults under the rider's
// uuid), as the kit reaches them: the application fills the seam at start-up. Unset, reads give
// none and writes do nothing, as they do while no rider is signed in. Lives in a shared instance,
// so every test starts with none. Main thread only.

#include "platform/foundation/Json.h"
#include "platform/foundation/Seam.h"

#include <functional>
#include <optional>
#include <string>

namespace rider {

struct RQUserDefaultsRiderSeam : platform::SeamHolder<RQUserDefaultsRiderSeam> {
    platform::Seam<std::optional<platform::Json>(const std::string& key)> objectForKey { "RQUserDefaultsRiderSeam.objectForKey" };
    platform::Seam<void(const platform::Json& value, const std::string& key)> setObjectForKey { "RQUserDefaultsRiderSeam.setObjectForKey" };
    platform::Seam<void()> synchronize { "RQUserDefaultsRiderSeam.synchronize" };
};

// Appends `id` to the array of ids under `key` and synchronizes at once; a missing or mistyped
// value starts a new array. True when the id was added, false when it was already there (nothing
// is written then).
bool RQAppendIdToRiderSetting(const std::string& id, const std::string& key);

} // namespace rider
