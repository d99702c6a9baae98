#pragma once

// Observation of a model's properties: an observer added to a model hears every real change made
// through a setter or set by name, with the old and the new value, synchronously, right after the
// value was stored. Values written to a member directly (the raw path) are not heard. The
// observer hears changes for as long as it keeps the token that addPropertyObserver returns:
//
//   class Recorder final : private platform::PropertyObserver {
//       ...
//       platform::PropertyObservation m_observation; // Last member: removed before the rest goes.
//   };
//   m_observation = model->addPropertyObserver(*this);
//   m_observation.reset();                           // or let the token go with its owner
//
// An observer may reset its own token, or another's, while it is being called. A token that
// outlives its model finds nothing to remove. Main thread only, like the models.

#include "platform/model/PropertyValue.h"

#include <memory>
#include <string_view>

namespace platform {

// One reported change. None is reported as JSON null on either side.
struct PropertyChange {
    PropertyValue oldValue;
    PropertyValue newValue;
};

class PropertyObserver {
public:
    // The change is the observer's own copy, to keep or move from.
    virtual void observeValueForKey(Model& object, std::string_view key, PropertyChange change) = 0;
    // A dependent key of the model's class (a value computed from properties) changed with one of
    // them; heard right after that property's own change. Observers that only record properties
    // keep this default, which ignores it.
    virtual void observeValueForDependentKey(Model& object, std::string_view key, PropertyChange change)
    {
        (void)object;
        (void)key;
        (void)change;
    }

protected:
    // Observers are not owned through this interface.
    ~PropertyObserver() = default;
};

// Removes its observer from the model when destroyed or reset. Move-only.
class [[nodiscard]] PropertyObservation {
public:
    PropertyObservation() = default;
    PropertyObservation(PropertyObservation&&) noexcept;
    PropertyObservation& operator=(PropertyObservation&&) noexcept;
    PropertyObservation(const PropertyObservation&) = delete;
    PropertyObservation& operator=(const PropertyObservation&) = delete;
    ~PropertyObservation();

    void reset();
    // Observing a model that still exists.
    bool isActive() const;

private:
    friend class Model;
    PropertyObservation(std::weak_ptr<detail::PropertyObserverList>, PropertyObserver*);

    std::weak_ptr<detail::PropertyObserverList> m_list;
    PropertyObserver* m_observer { nullptr };
};

} // namespace platform
