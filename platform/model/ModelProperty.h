#pragma once

// One stored property of a model class, with the operations on its typed member erased: the
// table entry behind set-by-name, value equality and hash, copying, the dictionary of values,
// keyed archiving and the JSON adapter. Classes declare their properties with
// ModelClassBuilder::property; nothing else makes these.

#include "platform/foundation/Forward.h"
#include "platform/model/Forward.h"

#include <cstddef>
#include <memory>
#include <string>

namespace platform {

class ModelProperty {
public:
    explicit ModelProperty(std::string name)
        : m_name(std::move(name))
    {
    }
    ModelProperty(const ModelProperty&) = delete;
    ModelProperty& operator=(const ModelProperty&) = delete;
    virtual ~ModelProperty() = default;

    const std::string& name() const { return m_name; }

    virtual PropertyValue value(const Model&) const = 0;
    // Sets through the class's setter, so observers hear a real change. False, with nothing set,
    // when `value` is of a kind the property cannot hold (none included, for a plain number).
    virtual bool setValue(Model&, const PropertyValue& value) const = 0;
    // The stored values of two models of the class, compared by value.
    virtual bool valuesEqual(const Model&, const Model&) const = 0;
    virtual std::size_t valueHash(const Model&) const = 0;
    // Copies the stored value into a model that is being made, without the setter.
    virtual void copyValue(const Model& from, Model& to) const = 0;
    // Sets from the property's form in a keyed archive; false when it cannot be read.
    virtual bool setValueFromArchive(Model&, const Json& archived) const = 0;
    // The JSON adapter's conversion when the class declares none: a JSON dictionary to a model, a
    // JSON array to a list of models, for properties that hold models; none for the rest.
    virtual std::shared_ptr<ValueTransformer> defaultJSONTransformer() const = 0;
    // Where the member lies inside `model` (an instance of the declaring class or a subclass), in
    // bytes from its Model part: the same for every instance, as models inherit singly and
    // non-virtually.
    virtual std::ptrdiff_t storageOffset(const Model& model) const = 0;

private:
    std::string m_name;
};

} // namespace platform
