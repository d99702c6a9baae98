#pragma once

// An ordered list of property keys with a quick membership test: the keys of a model class, or
// the keys an observer watches. Immutable once made, so it can be shared.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace platform {

class PropertyKeySet {
public:
    explicit PropertyKeySet(std::vector<std::string> keys);
    PropertyKeySet(const PropertyKeySet&) = delete;
    PropertyKeySet& operator=(const PropertyKeySet&) = delete;

    const std::vector<std::string>& keys() const { return m_keys; }
    bool contains(std::string_view key) const { return m_lookup.contains(key); }
    std::size_t size() const { return m_keys.size(); }

private:
    std::vector<std::string> m_keys;
    std::unordered_set<std::string_view> m_lookup; // Views into m_keys, which never changes.
};

} // namespace platform
