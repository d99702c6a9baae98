#pragma once

// The base of every model: an object whose properties are typed C++ members, listed once per
// class in a static table (its ModelClass), which gives every model, without more code:
// set-by-name, value equality and hash, copying, a dictionary of its values, creation from and
// merging of such a dictionary, keyed archiving, the JSON adapter (JSONAdapter.h) and observation
// of its properties (PropertyObserver.h).
//
// A model class:
//
//   // Sample.h
//   class Sample : public platform::Model {
//   public:
//       static const platform::ModelClass& staticModelClass();
//       const platform::ModelClass& modelClass() const override { return staticModelClass(); }
//       const std::optional<std::string>& name() const { return m_name; }
//       void setName(std::optional<std::string>);
//   private:
//       std::optional<std::string> m_name;
//   };
//
//   // Sample.cpp
//   const platform::ModelClass& Sample::staticModelClass()
//   {
//       static const auto cls = platform::ModelClassBuilder<Sample, platform::Model>("Sample")
//           .property("name", &Sample::m_name)
//           .build();
//       return *cls;
//   }
//   void Sample::setName(std::optional<std::string> v) { setProperty(m_name, std::move(v), "name"); }
//
// Setters go through setProperty, which reports every real change (by value) to the observers. The raw path
// is the member itself: a class that must store a value without it being observed (a value loaded at start, a
// flag persisted elsewhere) assigns the member directly.
//
// Main thread only; models are held by std::shared_ptr (make them with std::make_shared).

#include "platform/foundation/Forward.h"
#include "platform/foundation/Object.h"
#include "platform/model/Forward.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {

class Model : public Object {
public:
    ~Model() override;

    // The root class, with no properties.
    static const ModelClass& staticModelClass();
    // Every class overrides this with its own staticModelClass().
    virtual const ModelClass& modelClass() const;
    const std::string& className() const;
    const std::vector<std::string>& propertyKeys() const;

    // Sets the property named `key` through its setter, so observers hear a real change. Throws
    // std::invalid_argument for a key the class does not have or a value of a kind the property
    // cannot hold: the caller's mistake.
    void setValueForKey(std::string_view key, const PropertyValue& value);
    // Throws std::invalid_argument for a key the class does not have.
    PropertyValue valueForKey(std::string_view key) const;

    // Equal when of exactly the same class and every property holds equal values (none equal to
    // none; models by their own isEqual). Classes with their own notion override both.
    virtual bool isEqual(const Model& other) const;
    virtual std::size_t hash() const;

    // A new model of the same class with the same property values (sub-models are shared, not
    // copied). Throws std::logic_error for a class that cannot be made by itself.
    std::shared_ptr<Model> copy() const;

    // Every property's value by key; none as JSON null.
    virtual PropertyDictionary dictionaryValue() const;
    // A new model of `cls` with each entry set by name; throws as setValueForKey does, and
    // std::logic_error for a class that cannot be made by itself.
    static std::shared_ptr<Model> modelWithDictionary(
        const ModelClass& cls, const PropertyDictionary& values);
    // Takes over the values of every property that `other`'s class and this one share, each through
    // mergeValueForKeyFromModel.
    void mergeValuesForKeysFromModel(const Model& other);
    // Sets this model's property `key` to `other`'s value by name; classes may merge in their own way.
    virtual void mergeValueForKeyFromModel(std::string_view key, const Model& other);

    // Keyed archiving: a JSON object holding the class name under "$class" and, by default, every
    // property that has a value under its own key (models nested the same way).
    Json archivedValue() const;
    // The model an archive holds, or nullptr when it cannot be read (not an archive, an unknown
    // class, a value of the wrong kind). `expected` is used when the archive names no class
    // known in this run, and the result must be of that class or a subclass.
    static std::shared_ptr<Model> unarchive(const Json& archive, const ModelClass* expected = nullptr);

    void addPropertyObserver(PropertyObserver&);
    void removePropertyObserver(PropertyObserver&);
    bool hasPropertyObservers() const { return !m_observers.empty(); }

protected:
    Model();

    // The setter's body: stores `value` and, when it differs from the old one in value, reports the
    // change to the observers under `key`, which must be the property's name. An equal value is
    // stored all the same: a new sub-model equal to the old one by its class's own rules (a place
    // compared by coordinate only) still replaces it, unreported.
    template <class T> void setProperty(T& storage, std::type_identity_t<T> value, std::string_view key)
    {
        if (m_observers.empty() || ValueTraits<T>::equal(storage, value)) {
            storage = std::move(value);
            return;
        }
        T oldValue = std::exchange(storage, std::move(value));
        didChangeValueForKey(key, ValueTraits<T>::toValue(oldValue), ValueTraits<T>::toValue(storage));
    }
    // For setters that store in their own way: reports that `key` went from `oldValue` to
    // `newValue`; the change recorder ignores it when the two are equal.
    template <class T> void didChangeProperty(std::string_view key, const T& oldValue, const T& newValue)
    {
        if (!m_observers.empty())
            didChangeValueForKey(key, ValueTraits<T>::toValue(oldValue), ValueTraits<T>::toValue(newValue));
    }
    void didChangeValueForKey(std::string_view key, PropertyValue oldValue, PropertyValue newValue);

    // Keyed archiving of this class: writes into `archive` (an object) and reads back, by default
    // every property under its own name. Classes that archive only some keys override both, using
    // the two helpers.
    virtual void encodeWithArchive(Json& archive) const;
    virtual bool decodeFromArchive(const Json& archive);
    void encodePropertyForKey(Json& archive, std::string_view key) const;
    bool decodePropertyForKey(const Json& archive, std::string_view key);

private:
    template <class C, class T> friend class detail::StoredProperty;

    const ModelProperty& requireProperty(std::string_view key) const;

    // Not owned: every observer removes itself before it goes. Entries removed while observers are
    // being called are set to nullptr and dropped afterwards.
    std::vector<PropertyObserver*> m_observers;
    int m_notifying { 0 };
};

} // namespace platform
