#include "platform/foundation/SharedInstances.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

struct InstanceRegistry {
    std::recursive_mutex mutex; // Guards everything below; recursive so a factory may use get().
    std::unordered_map<std::type_index, std::shared_ptr<void>> instances;
    std::vector<std::type_index> order; // Creation order, so resetAll() drops the newest first.
    // The instances again, by the address of their type's name: hashing a type_index reads the
    // whole mangled name, and the models ask for shared instances many times a ping. A type whose
    // name has another address here (one copy per shared library) finds its instance above and is
    // added. Emptied whenever an instance is set or dropped.
    std::unordered_map<const char*, std::shared_ptr<void>> byNameAddress;
    std::vector<std::function<void()>> resetHooks;
};

InstanceRegistry& instanceRegistry()
{
    static InstanceRegistry* r = new InstanceRegistry; // Never destroyed: instances may be used during exit.
    return *r;
}

} // namespace

std::shared_ptr<void> SharedInstances::getOrCreate(std::type_index type, const std::function<std::shared_ptr<void>()>& make)
{
    auto& r = instanceRegistry();
    std::lock_guard lock(r.mutex);
    if (auto it = r.byNameAddress.find(type.name()); it != r.byNameAddress.end())
        return it->second;
    if (auto it = r.instances.find(type); it != r.instances.end() && it->second) {
        r.byNameAddress.emplace(type.name(), it->second);
        return it->second;
    }
    auto instance = make();
    r.instances[type] = instance;
    std::erase(r.order, type);
    r.order.push_back(type);
    // The factory may have set or made others, which emptied the table; this one goes in after.
    r.byNameAddress.insert_or_assign(type.name(), instance);
    return instance;
}

std::shared_ptr<void> SharedInstances::find(std::type_index type)
{
    auto& r = instanceRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.instances.find(type);
    return it == r.instances.end() ? nullptr : it->second;
}

void SharedInstances::store(std::type_index type, std::shared_ptr<void> instance)
{
    auto& r = instanceRegistry();
    std::shared_ptr<void> old;
    {
        std::lock_guard lock(r.mutex);
        r.byNameAddress.clear(); // Holds no last reference: `old` keeps the replaced instance.
        auto& slot = r.instances[type];
        old = std::exchange(slot, std::move(instance));
        std::erase(r.order, type);
        if (slot)
            r.order.push_back(type);
        else
            r.instances.erase(type);
    }
    // `old` is released here, outside the lock, so its destructor may use the registry.
}

void SharedInstances::resetAll()
{
    auto& r = instanceRegistry();
    std::vector<std::shared_ptr<void>> dropped;
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(r.mutex);
        for (auto it = r.order.rbegin(); it != r.order.rend(); ++it)
            dropped.push_back(std::move(r.instances[*it]));
        r.byNameAddress.clear();
        r.instances.clear();
        r.order.clear();
        hooks = r.resetHooks;
    }
    // Newest first: later instances may depend on earlier ones.
    for (auto& instance : dropped)
        instance.reset();
    for (auto& hook : hooks)
        hook();
}

void SharedInstances::addResetHook(std::function<void()> hook)
{
    auto& r = instanceRegistry();
    std::lock_guard lock(r.mutex);
    r.resetHooks.push_back(std::move(hook));
}

} // namespace platform
