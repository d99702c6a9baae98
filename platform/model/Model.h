#pragma once

// The base of every model: an object whose properties are typed C++ members, listed once per
// class in a static table (its ModelClass), which gives every model, without more code:
// set-by-name, value equality and hash, copying, a dictionary of its values, creation from and
// merging of such a dictionary, keyed archiving, the JSON adapter (JSONAdapter.h) and observation
// of its properties (PropertyObserver.h).
//
// A model class derives from platform::ModelBase<Self, Base> (ModelBase.h), which gives it
// modelClass() and the setters' helper; the table is the one place where a property's key is
// written. See ModelBase.h for a whole class.
//
// Setters go through setProperty, which reports every real change (by value) to the observers, and
// with it every change of a dependent key that the property affects (ModelClassBuilder::dependentKey:
// a value computed from properties, such as a display name). The raw path
// is the member itself: a class that must store a value without it being observed (a value loaded at start, a
// flag persisted elsewhere) assigns the member directly.
//
// Main thread only (setters, set-by-name and observation check it); models are held by
// std::shared_ptr (make them with std::make_shared).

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

namespace detail {

// The observers of one model. Entries removed while observers are being called are set to nullptr
// and dropped once the last call returns.
struct PropertyObserverList {
    std::vector<PropertyObserver*> observers; // Not owned: each is removed by its token.
    int notifying { 0 };
};

} // namespace detail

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

    // Starts observing this model's properties; the observer hears of changes until the returned
    // token is reset or destroyed. Keep the token beside the observer (as its last member).
    [[nodiscard]] PropertyObservation addPropertyObserver(PropertyObserver&);
    bool hasPropertyObservers() const { return m_observers && !m_observers->observers.empty(); }

protected:
    Model();

    // The body of a setter of a property of `cls` (what ModelBase::setProperty passes): stores
    // `value` in `storage` and, when it differs from the old one in value, reports the change to
    // the observers under the key the class's table gives that member. An equal value is stored all
    // the same: a new sub-model equal to the old one by its class's own rules (a place compared by
    // coordinate only) still replaces it, unreported.
    template <class T>
    void setPropertyOfClass(const ModelClass& cls, T& storage, std::type_identity_t<T>&& value)
    {
        willSetProperty(cls, &storage);
        storeAndReport(storage, std::move(value),
            [&]() -> const ModelProperty& { return propertyStoredAt(cls, &storage); });
    }
    // For setters that store in their own way: reports that the property of `cls` stored in
    // `storage` went from `oldValue` to what `storage` now holds; the change recorder ignores it
    // when the two are equal.
    template <class T>
    void didChangePropertyOfClass(const ModelClass& cls, const T& storage, const T& oldValue)
    {
        willSetProperty(cls, &storage);
        if (hasPropertyObservers())
            didChangeValue(propertyStoredAt(cls, &storage), ValueTraits<T>::toValue(oldValue),
                ValueTraits<T>::toValue(storage));
    }

    // Called by copy() once the listed properties are copied: a class that keeps a field outside its
    // table (a value derived at parse time, not observed) hands it to `copy`, which is of its own
    // class. Overrides call their base's first.
    virtual void copyFieldsOutsideTable(Model& copy) const;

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
    // Checks the thread at a setter's door and, in debug builds, that `storage` is a property of `cls`.
    void willSetProperty(const ModelClass& cls, const void* storage) const;
    const ModelProperty& propertyStoredAt(const ModelClass& cls, const void* storage) const;
    // Looks the property up only when there is a change to report.
    template <class T, class PropertyLookup>
    void storeAndReport(T& storage, T&& value, PropertyLookup property)
    {
        if (!hasPropertyObservers() || ValueTraits<T>::equal(storage, value)) {
            storage = std::move(value);
            return;
        }
        const ModelProperty& changed = property();
        if (affectsDependentKeys(changed)) [[unlikely]] {
            // The dependent values are read before and after the store, around this.
            struct Store {
                T& storage;
                T& value;
            } store { storage, value };
            didChangeValueWithDependents(
                changed, &store, [](void* context, PropertyValue& oldValue, PropertyValue& newValue) {
                    auto& s = *static_cast<Store*>(context);
                    T previous = std::exchange(s.storage, std::move(s.value));
                    oldValue = ValueTraits<T>::toValue(previous);
                    newValue = ValueTraits<T>::toValue(s.storage);
                });
            return;
        }
        T oldValue = std::exchange(storage, std::move(value));
        didChangeValue(changed, ValueTraits<T>::toValue(oldValue), ValueTraits<T>::toValue(storage));
    }
    void didChangeValue(const ModelProperty&, PropertyValue oldValue, PropertyValue newValue);
    // Whether the model's class has dependent keys that a change of `property` affects.
    bool affectsDependentKeys(const ModelProperty& property) const;
    // Reads the affected dependent values, lets `store` store the new value (giving the old and the
    // new one), reports the property's change and then each dependent value that changed.
    using StoreAndGiveValues = void (*)(void* context, PropertyValue& oldValue, PropertyValue& newValue);
    void didChangeValueWithDependents(const ModelProperty&, void* context, StoreAndGiveValues store);
    void notifyObservers(std::string_view key, PropertyChange change, bool dependent);

    // Shared with the observers' tokens, which hold it weakly: a token that outlives its model
    // finds it gone and has nothing to remove. Made on the first observer.
    std::shared_ptr<detail::PropertyObserverList> m_observers;
};

} // namespace platform
