#pragma once

// Observation of a model's properties: an observer added to a model hears every real change made
// through a setter or set by name, with the old and the new value, synchronously, right after the
// value was stored. Values written to a member directly (the raw path) are not heard.
//
//   model->addPropertyObserver(*this);     // and, before this observer goes away:
//   model->removePropertyObserver(*this);
//
// Main thread only, like the models.

#include "platform/model/PropertyValue.h"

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

protected:
    // Observers are not owned through this interface.
    ~PropertyObserver() = default;
};

} // namespace platform
