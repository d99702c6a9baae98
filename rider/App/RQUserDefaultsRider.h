#pragma once

// The signed-in rider's own settings: one dictionary in the standard user defaults under the
// rider's uuid, so that another rider on the same computer keeps separate settings and a rider's
// settings survive signing out and in again. Without a uuid (signed out) nothing is read or
// written. Settings kept under the rider's older numeric identifier are moved under the uuid
// before each read and write.
//
//   rider::RQUserDefaultsRider::setObject(platform::Json(true), "fake-status-bar");
//   auto seen = rider::RQUserDefaultsRider::objectForKey("seen-local-notification-hash");
//
// Main thread only.

#include "platform/foundation/Json.h"

#include <optional>
#include <string>

namespace rider {

class RQUserDefaultsRider {
public:
    RQUserDefaultsRider() = delete;

    // The value under `key` in the rider's dictionary; none without a uuid, a dictionary or the key.
    static std::optional<platform::Json> objectForKey(const std::string& key);
    // Sets the value under `key` (none or null removes it), other keys kept; without a uuid
    // nothing. A stored entry that is no dictionary is replaced. Not written to disk until
    // synchronize.
    static void setObject(const std::optional<platform::Json>& value, const std::string& key);
    static void synchronize();
};

// Fills the kit's seam (RQUserDefaultsRiderSeam) with the rider's settings.
void RQInstallUserDefaultsRiderSeam();

} // namespace rider
