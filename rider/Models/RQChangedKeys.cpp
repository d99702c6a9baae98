/*
 * Tests whether a change notification names at least one of the given properties, treating a
 * missing or misshapen list as no match.
 */
#include "rider/Models/RQChangedKeys.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <string>

namespace rider {

bool RQChangedKeysContain(const platform::Notification& notification, std::string_view changeKey,
    std::initializer_list<std::string_view> names)
{
    const auto& info = notification.userInfo();
    if (!info.is_object())
        return false;
    const auto keys = info.find(std::string(changeKey));
    if (keys == info.end() || !keys->is_array())
        return false;
    // Entries that are not text are skipped: [7, "eta"] matches the name "eta", and an empty list
    // matches nothing.
    return std::any_of(keys->begin(), keys->end(), [&](const platform::Json& key) {
        return key.is_string() && std::find(names.begin(), names.end(), key.get_ref<const std::string&>()) != names.end();
    });
}

} // namespace rider
