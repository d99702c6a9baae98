#pragma once

// A map whose entries' costs add up to at most `capacity`, dropping the least recently used
// first. With the default cost of one, the capacity is a number of entries; the shadow cache
// uses bytes. The entry just inserted always stays, even alone over the capacity. Used for the
// text layout and shadow mask caches, and the memory caches of responses and images. Not
// thread-safe: its owner guards it.

#include <cstddef>
#include <list>
#include <unordered_map>
#include <utility>

namespace platform {

template <class Key, class Value, class Hash = std::hash<Key>> class LruCache {
public:
    explicit LruCache(std::size_t capacity)
        : m_capacity(capacity)
    {
    }

    // The value for `key`, now the most recently used; nullptr when absent.
    Value* find(const Key& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, it->second);
        return &it->second->value;
    }

    Value& insert(const Key& key, Value value, std::size_t cost = 1)
    {
        if (auto it = m_index.find(key); it != m_index.end()) {
            m_total -= it->second->cost;
            m_order.erase(it->second);
            m_index.erase(it);
        }
        m_order.push_front({ key, std::move(value), cost });
        m_index.emplace(key, m_order.begin());
        m_total += cost;
        trim();
        return m_order.front().value;
    }

    // Drops the entry for `key`, when there is one.
    void erase(const Key& key)
    {
        auto it = m_index.find(key);
        if (it == m_index.end())
            return;
        m_total -= it->second->cost;
        m_order.erase(it->second);
        m_index.erase(it);
    }

    void setCapacity(std::size_t capacity)
    {
        m_capacity = capacity;
        trim();
    }
    std::size_t capacity() const { return m_capacity; }
    std::size_t size() const { return m_index.size(); }
    std::size_t totalCost() const { return m_total; }
    void clear()
    {
        m_index.clear();
        m_order.clear();
        m_total = 0;
    }

private:
    struct Entry {
        Key key;
        Value value;
        std::size_t cost;
    };

    void trim()
    {
        while (m_total > m_capacity && m_order.size() > 1) {
            m_total -= m_order.back().cost;
            m_index.erase(m_order.back().key);
            m_order.pop_back();
        }
    }

    std::size_t m_capacity;
    std::size_t m_total { 0 };
    std::list<Entry> m_order; // Most recently used first.
    std::unordered_map<Key, typename std::list<Entry>::iterator, Hash> m_index;
};

} // namespace platform
