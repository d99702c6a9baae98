#pragma once

// The registry of shared instances: one owning pointer per type, created on first use and
// destroyable, so that every test starts from fresh instances with one call to resetAll().
//
//   auto& center = platform::SharedInstances::get<NotificationCenter>();   // created on first use
//   platform::SharedInstances::set<Localization>(std::make_shared<LocalizationRider>());
//   platform::SharedInstances::destroy<Rider>();                          // next get() makes a new one
//
// Access is from the main thread, except for the instances documented as thread-safe, whose
// creation is guarded here by one mutex.

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class SharedInstances {
public:
    // The instance of T, made with `factory` (or std::make_shared<T>() when none) on first use.
    template <class T>
    static std::shared_ptr<T> get()
    {
        return std::static_pointer_cast<T>(getOrCreate(typeid(T), [] { return std::shared_ptr<void>(std::make_shared<T>()); }));
    }
    template <class T, class F>
    static std::shared_ptr<T> get(F&& factory)
    {
        return std::static_pointer_cast<T>(getOrCreate(typeid(T), [&] { return std::shared_ptr<void>(std::shared_ptr<T>(factory())); }));
    }
    // The instance of T if one exists, without creating it.
    template <class T>
    static std::shared_ptr<T> existing()
    {
        return std::static_pointer_cast<T>(find(typeid(T)));
    }
    template <class T>
    static void set(std::shared_ptr<T> instance)
    {
        store(typeid(T), std::move(instance));
    }
    template <class T>
    static void destroy()
    {
        store(typeid(T), nullptr);
    }

    // Drops every shared instance, newest first, and runs the reset hooks (for state that lives
    // outside the registry, such as an injected clock).
    static void resetAll();
    // Registers a function that resetAll() runs after dropping the instances.
    static void addResetHook(std::function<void()>);

private:
    static std::shared_ptr<void> getOrCreate(std::type_index, const std::function<std::shared_ptr<void>()>& make);
    static std::shared_ptr<void> find(std::type_index);
    static void store(std::type_index, std::shared_ptr<void>);
};

} // namespace platform
