#include "rider/Models/RQPersonUserDefaults.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/UserDefaults.h"

namespace rider {

namespace {

bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

// Moves the dictionary an older version kept under the legacy identifier to the uuid. Settings
// already under the uuid were written later, so they win over the legacy ones key by key; a legacy
// value that is no dictionary is not a person's settings and is left where it is.
void migrateLegacySettings(const std::optional<std::string>& uuid, const std::optional<std::string>& legacyIdentifier)
{
    if (!hasText(uuid) || !hasText(legacyIdentifier) || *uuid == *legacyIdentifier)
        return;
    auto& defaults = platform::UserDefaults::standard();
    auto legacy = defaults.objectForKey(*legacyIdentifier);
    if (!legacy || !legacy->is_object())
        return;
    platform::Json merged = std::move(*legacy);
    if (auto current = defaults.dictionaryForKey(*uuid)) {
        for (auto it = current->begin(); it != current->end(); ++it)
            merged[it.key()] = it.value();
    }
    defaults.setObject(merged, *uuid);
    defaults.removeObjectForKey(*legacyIdentifier);
    defaults.synchronize();
}

} // namespace

std::optional<platform::Json> RQPersonUserDefaults::objectForKey(std::string_view key,
    const std::optional<std::string>& personUUID, const std::optional<std::string>& personLegacyIdentifier)
{
    platform::assertMainThread();
    migrateLegacySettings(personUUID, personLegacyIdentifier);
    if (!hasText(personUUID))
        return std::nullopt;
    auto settings = platform::UserDefaults::standard().dictionaryForKey(*personUUID);
    if (!settings)
        return std::nullopt;
    const platform::Json* value = platform::jsonFind(*settings, key);
    if (!value || value->is_null())
        return std::nullopt;
    return *value;
}

void RQPersonUserDefaults::setObject(const std::optional<platform::Json>& value, std::string_view key,
    const std::optional<std::string>& personUUID, const std::optional<std::string>& personLegacyIdentifier)
{
    platform::assertMainThread();
    migrateLegacySettings(personUUID, personLegacyIdentifier);
    if (!hasText(personUUID))
        return;
    auto& defaults = platform::UserDefaults::standard();
    platform::Json settings = defaults.dictionaryForKey(*personUUID).value_or(platform::Json::object());
    if (value && !value->is_null())
        settings[std::string(key)] = *value;
    else
        settings.erase(std::string(key));
    defaults.setObject(settings, *personUUID);
}

bool RQPersonUserDefaults::synchronize()
{
    return platform::UserDefaults::standard().synchronize();
}

} // namespace rider
