/*
 * Keeps each rider's settings as one dictionary in the standard user defaults and reads or
 * replaces that dictionary as a whole. Each read and write first merges in settings left under the
 * older identifier, then looks up the current uuid and gives up without one. The installer at the
 * end routes the kit's function hooks here.
 */
#include "rider/App/RQUserDefaultsRider.h"

#include "platform/foundation/UserDefaults.h"
#include "rider/Models/RQRider.h"
#include "rider/UI/RQUserDefaultsRiderSeam.h"

namespace rider {

namespace {

// An empty uuid counts as signed out, so nothing is stored under an empty key.
std::optional<std::string> riderUUID()
{
    auto uuid = RQSharedRider()->uuid();
    if (!uuid || uuid->empty())
        return std::nullopt;
    return uuid;
}

// Moves the settings kept under the rider's numeric identifier under the uuid. Settings already
// under the uuid are newer and win over the moved ones.
void migrateLegacySettings()
{
    auto rider = RQSharedRider();
    auto uuid = rider->uuid();
    const auto& legacy = rider->legacyIdentifier();
    // Equal identifiers must stop here: both would name the same entry, and the removal below
    // would delete the settings just stored.
    if (!uuid || uuid->empty() || !legacy || legacy->empty() || *uuid == *legacy)
        return;
    auto& defaults = platform::UserDefaults::standard();
    auto legacySettings = defaults.objectForKey(*legacy);
    // The usual way out once the move is done, since the old entry is removed at the end of it.
    if (!legacySettings)
        return;
    if (legacySettings->is_object()) {
        auto merged = *legacySettings;
        if (auto current = defaults.dictionaryForKey(*uuid)) {
            // With {a:1, b:2} under the old identifier and {b:3} under the uuid, the result is
            // {a:1, b:3}.
            for (const auto& [key, value] : current->items())
                merged[key] = value;
        }
        defaults.setObject(merged, *uuid);
    }
    // Removed even when the old entry is not a dictionary and nothing was moved, so the check is
    // not repeated on later calls.
    defaults.removeObjectForKey(*legacy);
    defaults.synchronize();
}

} // namespace

std::optional<platform::Json> RQUserDefaultsRider::objectForKey(const std::string& key)
{
    migrateLegacySettings();
    auto uuid = riderUUID();
    if (!uuid)
        return std::nullopt;
    auto settings = platform::UserDefaults::standard().dictionaryForKey(*uuid);
    if (!settings)
        return std::nullopt;
    const auto* value = platform::jsonFind(*settings, key);
    if (!value)
        return std::nullopt;
    return *value;
}

void RQUserDefaultsRider::setObject(const std::optional<platform::Json>& value, const std::string& key)
{
    migrateLegacySettings();
    auto uuid = riderUUID();
    if (!uuid)
        return;
    auto& defaults = platform::UserDefaults::standard();
    // Works on a copy, or on an empty dictionary when none is stored, and so must be stored again
    // below for the change to take effect.
    auto settings = defaults.dictionaryForKey(*uuid).value_or(platform::Json::object());
    if (value && !value->is_null())
        settings[key] = *value;
    else
        settings.erase(key);
    defaults.setObject(settings, *uuid);
}

void RQUserDefaultsRider::synchronize()
{
    platform::UserDefaults::standard().synchronize();
}

void RQInstallUserDefaultsRiderSeam()
{
    auto& seam = RQUserDefaultsRiderSeam::shared();
    seam.objectForKey = [](const std::string& key) { return RQUserDefaultsRider::objectForKey(key); };
    // The hook takes a plain Json, so a caller removes a key by passing null, which setObject
    // treats like no value.
    seam.setObjectForKey
        = [](const platform::Json& value, const std::string& key) { RQUserDefaultsRider::setObject(value, key); };
    seam.synchronize = [] { RQUserDefaultsRider::synchronize(); };
}

} // namespace rider
