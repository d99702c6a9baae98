/*
 * Moves the keys into place, then indexes them by views into that storage.
 */
#include "platform/model/PropertyKeySet.h"

namespace platform {

PropertyKeySet::PropertyKeySet(std::vector<std::string> keys)
    : m_keys(std::move(keys))
{
    m_lookup.reserve(m_keys.size());
    for (const auto& key : m_keys)
        m_lookup.insert(key);
}

} // namespace platform
