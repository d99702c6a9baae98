#pragma once

// Views that scrolled out of a list, kept by key until a row or item asks for one of their kind
// again, and the factories that make a new one when none is waiting. The table and collection
// views each hold one per kind of element. Main thread only.
//
//   ReusePool<TableViewCell> cells;
//   cells.registerFactory("Place", [] { return std::make_shared<PlaceCell>(); });
//   auto cell = cells.dequeue("Place");   // a waiting cell (prepared for reuse) or a new one
//   cells.enqueue("Place", cell);         // when its row scrolls away

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

template <class V, class Key = std::string> class ReusePool final {
public:
    using Factory = std::function<std::shared_ptr<V>()>;

    void registerFactory(const Key& key, Factory factory) { m_factories[key] = std::move(factory); }
    bool isRegistered(const Key& key) const
    {
        auto it = m_factories.find(key);
        return it != m_factories.end() && it->second;
    }

    // A waiting view, prepared for reuse; else a new one from the key's factory; else null.
    std::shared_ptr<V> dequeue(const Key& key)
    {
        if (auto waiting = take(key))
            return waiting;
        return isRegistered(key) ? m_factories.at(key)() : nullptr;
    }
    // A waiting view, prepared for reuse, or null: no factory is asked.
    std::shared_ptr<V> take(const Key& key)
    {
        auto it = m_waiting.find(key);
        if (it == m_waiting.end() || it->second.empty())
            return nullptr;
        auto view = std::move(it->second.back());
        it->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    void enqueue(const Key& key, std::shared_ptr<V> view) { m_waiting[key].push_back(std::move(view)); }

private:
    std::map<Key, std::vector<std::shared_ptr<V>>> m_waiting;
    std::map<Key, Factory> m_factories;
};

} // namespace platform
