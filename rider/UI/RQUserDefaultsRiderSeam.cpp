/*
 * Adds an id to a stored list by reading the whole array, extending a copy and writing that back.
 */
#include "rider/UI/RQUserDefaultsRiderSeam.h"

#include <algorithm>

namespace rider {

bool RQAppendIdToRiderSetting(const std::string& id, const std::string& key)
{
    auto& defaults = RQUserDefaultsRiderSeam::shared();
    const auto stored = defaults.objectForKey(key);
    const bool isArray = stored && stored->is_array();
    // The is_string() test guards get_ref; entries of other types never match, but stay in the
    // rewritten array.
    if (isArray && std::any_of(stored->begin(), stored->end(), [&id](const platform::Json& entry) {
            return entry.is_string() && entry.get_ref<const std::string&>() == id;
        }))
        return false;
    platform::Json ids = isArray ? *stored : platform::Json::array();
    ids.push_back(id);
    defaults.setObjectForKey(ids, key);
    defaults.synchronize();
    return true;
}

} // namespace rider
