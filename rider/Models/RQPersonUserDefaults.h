#pragma once

// Settings kept per person: one dictionary in the standard user defaults under the person's uuid.
// Older versions kept that dictionary under the person's legacy identifier; it is moved to the uuid
// before each read or write.
//
//   RQPersonUserDefaults::setObject(platform::Json::array({ 1, 2 }), "fake-surge-vehicle-view-ids", uuid, legacyId);
//   auto ids = RQPersonUserDefaults::objectForKey("fake-surge-vehicle-view-ids", uuid, legacyId);
//
// Without a uuid there is no dictionary: reads give none and writes do nothing. Main thread only.

#include "platform/foundation/Forward.h"

#include <optional>
#include <string>
#include <string_view>

namespace rider {

class RQPersonUserDefaults final {
public:
    RQPersonUserDefaults() = delete;

    // The value under `key` in the person's dictionary; none when absent or when what is stored
    // under the uuid is no dictionary.
    static std::optional<platform::Json> objectForKey(std::string_view key, const std::optional<std::string>& personUUID,
        const std::optional<std::string>& personLegacyIdentifier);
    // Stores `value` under `key` in the person's dictionary (none removes the key). Not written to
    // disk until the next synchronize.
    static void setObject(const std::optional<platform::Json>& value, std::string_view key,
        const std::optional<std::string>& personUUID, const std::optional<std::string>& personLegacyIdentifier);
    // Writes the user defaults to disk now; false when the write failed.
    static bool synchronize();
};

} // namespace rider
