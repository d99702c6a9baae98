/*
 * Carries out the generic work of a model by walking the property table that modelClass() returns:
 * access by key, equality, hashing, copying, merging, archiving and change reports. Access by name
 * passes through requireProperty, which turns an unknown key into an exception. A setter's change
 * arrives in didChangeValue or didChangeValueWithDependents, and both hand it to notifyObservers.
 * The model owns its observer list while the tokens hold it weakly, and the list's count of
 * running notifications decides whether a removed entry is erased or only set to nullptr.
 */
#include "platform/model/Model.h"

#include "platform/foundation/Clock.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyObserver.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <typeindex>

namespace platform {

namespace {

const char* kArchiveClassKey = "$class";

// The map is the last resort and is dereferenced unchecked, so a new kind of value needs its own
// branch above it. encodePropertyForKey filters none out before calling this.
Json archivedForm(const PropertyValue& value)
{
    if (const Json* json = value.json())
        return *json;
    if (const auto* model = value.model())
        return (*model)->archivedValue();
    if (const auto* list = value.modelList()) {
        Json array = Json::array();
        // An empty entry is written as JSON null so the others keep their positions: a list of
        // model, nullptr, model gives three elements.
        for (const auto& model : *list)
            array.push_back(model ? model->archivedValue() : Json());
        return array;
    }
    Json object = Json::object();
    for (const auto& [key, model] : *value.modelMap())
        object[key] = model ? model->archivedValue() : Json();
    return object;
}

} // namespace

Model::Model() = default;

Model::~Model() = default;

const ModelClass& Model::staticModelClass()
{
    // Built on the first call, and only once even if several threads arrive together, as the
    // language guarantees for a function's static.
    static const auto cls = ModelClassBuilder<Model, Model>("Model").build();
    return *cls;
}

const ModelClass& Model::modelClass() const
{
    return staticModelClass();
}

const std::string& Model::className() const
{
    return modelClass().name();
}

const std::vector<std::string>& Model::propertyKeys() const
{
    return modelClass().propertyKeys();
}

const ModelProperty& Model::requireProperty(std::string_view key) const
{
    const ModelClass& cls = modelClass();
#ifndef NDEBUG
    // A class that merely inherits modelClass() would be served its base's table, and its own
    // properties would seem not to exist. Comparing the dynamic type with the table's type exposes
    // this in debug builds.
    if (std::type_index(typeid(*this)) != cls.type())
        throw std::logic_error(std::string(typeid(*this).name()) + " does not override modelClass()");
#endif
    const ModelProperty* property = cls.property(key);
    if (!property)
        throw std::invalid_argument(cls.name() + " has no property \"" + std::string(key) + "\"");
    return *property;
}

void Model::setValueForKey(std::string_view key, const PropertyValue& value)
{
    assertMainThread("platform::Model::setValueForKey");
    const ModelProperty& property = requireProperty(key);
    if (!property.setValue(*this, value)) {
        std::ostringstream message;
        message << className() << '.' << key << " cannot hold the value " << value;
        throw std::invalid_argument(message.str());
    }
}

PropertyValue Model::valueForKey(std::string_view key) const
{
    return requireProperty(key).value(*this);
}

bool Model::isEqual(const Model& other) const
{
    if (this == &other)
        return true;
    // The exact type is compared, so a base model never equals a subclass model that agrees on the
    // shared properties, whichever side is asked.
    if (typeid(*this) != typeid(other))
        return false;
    for (const ModelProperty* property : modelClass().properties()) {
        if (!property->valuesEqual(*this, other))
            return false;
    }
    return true;
}

std::size_t Model::hash() const
{
    // The type seeds the hash and the properties are folded in by table order. Equal models share
    // one table, hence one order, so their hashes agree as long as valueHash agrees with
    // valuesEqual.
    std::size_t seed = std::hash<std::type_index>()(typeid(*this));
    for (const ModelProperty* property : modelClass().properties())
        seed = detail::hashCombine(seed, property->valueHash(*this));
    return seed;
}

std::shared_ptr<Model> Model::copy() const
{
    const ModelClass& cls = modelClass();
    auto made = cls.create();
    if (!made)
        throw std::logic_error(cls.name() + " cannot be copied: it cannot be made by itself");
    for (const ModelProperty* property : cls.properties())
        property->copyValue(*this, *made);
    // Runs last, so an override finds the listed properties already in place on the copy.
    copyFieldsOutsideTable(*made);
    return made;
}

void Model::copyFieldsOutsideTable(Model&) const { }

PropertyDictionary Model::dictionaryValue() const
{
    PropertyDictionary values;
    // The table refuses duplicate names when it is built, so emplace cannot drop a value here.
    for (const ModelProperty* property : modelClass().properties())
        values.emplace(property->name(), property->value(*this));
    return values;
}

std::shared_ptr<Model> Model::modelWithDictionary(const ModelClass& cls, const PropertyDictionary& values)
{
    auto made = cls.create();
    if (!made)
        throw std::logic_error(cls.name() + " cannot be made by itself");
    // The first bad key or value throws out of the loop, and the half-filled model is released
    // with it.
    for (const auto& [key, value] : values)
        made->setValueForKey(key, value);
    return made;
}

void Model::mergeValuesForKeysFromModel(const Model& other)
{
    const ModelClass& cls = modelClass();
    // Properties are matched by name alone: if the other model has a and b and this one b and c,
    // only b is merged. When this class cannot hold the value, setValueForKey throws and the keys
    // merged before it stay merged.
    for (const auto& key : other.propertyKeys()) {
        if (cls.property(key))
            mergeValueForKeyFromModel(key, other);
    }
}

void Model::mergeValueForKeyFromModel(std::string_view key, const Model& other)
{
    setValueForKey(key, other.valueForKey(key));
}

Json Model::archivedValue() const
{
    Json archive = Json::object();
    // Written before the properties, which go into the same object, so a property must not itself
    // be named "$class".
    archive[kArchiveClassKey] = className();
    encodeWithArchive(archive);
    return archive;
}

std::shared_ptr<Model> Model::unarchive(const Json& archive, const ModelClass* expected)
{
    if (!archive.is_object())
        return nullptr;
    const ModelClass* cls = nullptr;
    // The registry knows only classes whose table has been built in this run. An archive naming
    // another class falls through to the expected one.
    if (const Json* name = jsonFind(archive, kArchiveClassKey); name && name->is_string())
        cls = ModelClass::named(name->get<std::string>());
    if (!cls)
        cls = expected;
    // A class that is known but unrelated to the expected one is refused, not replaced by it.
    if (!cls || (expected && !cls->isSubclassOf(*expected)))
        return nullptr;
    auto made = cls->create();
    if (!made || !made->decodeFromArchive(archive))
        return nullptr;
    return made;
}

void Model::encodeWithArchive(Json& archive) const
{
    for (const ModelProperty* property : modelClass().properties())
        encodePropertyForKey(archive, property->name());
}

bool Model::decodeFromArchive(const Json& archive)
{
    // Stops at the first value that cannot be read, leaving the earlier ones set; unarchive then
    // drops the whole model.
    for (const ModelProperty* property : modelClass().properties()) {
        if (!decodePropertyForKey(archive, property->name()))
            return false;
    }
    return true;
}

void Model::encodePropertyForKey(Json& archive, std::string_view key) const
{
    PropertyValue value = valueForKey(key);
    // None leaves no key behind. On reading, a missing key counts as success, so the property
    // keeps whatever a newly made model starts with.
    if (!value.isNone())
        archive[std::string(key)] = archivedForm(value);
}

bool Model::decodePropertyForKey(const Json& archive, std::string_view key)
{
    const ModelProperty& property = requireProperty(key);
    const Json* archived = jsonFind(archive, key);
    if (!archived)
        return true;
    return property.setValueFromArchive(*this, *archived);
}

PropertyObservation Model::addPropertyObserver(PropertyObserver& observer)
{
    assertMainThread("platform::Model::addPropertyObserver");
    if (!m_observers)
        m_observers = std::make_shared<detail::PropertyObserverList>();
    // The same observer may be added twice and is then called twice; each token takes out one
    // entry.
    m_observers->observers.push_back(&observer);
    return PropertyObservation(m_observers, &observer);
}

void Model::willSetProperty(const ModelClass& cls, const void* storage) const
{
    // In setPropertyOfClass this check comes before the store, so a failure leaves the member as
    // it was. Release builds skip the table lookup here and do it only when there is a change to
    // report.
    assertMainThread("a setter of platform::Model");
#ifndef NDEBUG
    propertyStoredAt(cls, storage); // A setter whose member its class's table does not declare.
#else
    (void)cls;
    (void)storage;
#endif
}

const ModelProperty& Model::propertyStoredAt(const ModelClass& cls, const void* storage) const
{
    // The property is found by where the member lies inside this object, so the address must point
    // into this very model.
    const ModelProperty* property = cls.propertyStoredAt(*this, storage);
    if (!property)
        throw std::logic_error(
            cls.name() + ": a setter stores into a member that its property table does not declare");
    return *property;
}

void Model::didChangeValue(const ModelProperty& property, PropertyValue oldValue, PropertyValue newValue)
{
    notifyObservers(property.name(), PropertyChange { std::move(oldValue), std::move(newValue) }, false);
}

bool Model::affectsDependentKeys(const ModelProperty& property) const
{
    return modelClass().dependentKeysAffectedBy(property.name()) != nullptr;
}

void Model::didChangeValueWithDependents(
    const ModelProperty& property, void* context, StoreAndGiveValues store)
{
    // An observer may drop the model's last owner; its dependent values are read after the calls.
    auto protector = weak_from_this().lock();
    // Dereferenced unchecked: storeAndReport comes here only after affectsDependentKeys has found
    // a list for the property.
    const auto& dependents = *modelClass().dependentKeysAffectedBy(property.name());
    std::vector<PropertyValue> before;
    before.reserve(dependents.size());
    // A dependent value is computed from the members, so its old value can be had only before the
    // store below.
    for (const auto* dependent : dependents)
        before.push_back(dependent->value(*this));
    PropertyChange change;
    store(context, change.oldValue, change.newValue);
    notifyObservers(property.name(), std::move(change), false);
    for (std::size_t i = 0; i < dependents.size(); ++i) {
        // Read after the property's own observers have run, so it includes anything they changed
        // meanwhile. If a first name goes from A to B, a dependent full name going from "A Z" to
        // "B Z" is reported second; one that comes out equal is not reported.
        PropertyValue after = dependents[i]->value(*this);
        if (!(after == before[i]) && hasPropertyObservers())
            notifyObservers(
                dependents[i]->key, PropertyChange { std::move(before[i]), std::move(after) }, true);
    }
}

void Model::notifyObservers(std::string_view key, PropertyChange change, bool dependent)
{
    // The list stays alive while we call: an observer may drop the model's last owner.
    auto list = m_observers;
    // Counts nested rounds, also when an observer throws. If an observer sets another property
    // during its call, the count goes 1, 2, 1, and the nullptr entries are erased only at 0, so
    // the outer loop's indexes stay valid.
    struct Notifying {
        detail::PropertyObserverList& list;
        explicit Notifying(detail::PropertyObserverList& l)
            : list(l)
        {
            ++list.notifying;
        }
        ~Notifying()
        {
            if (--list.notifying == 0)
                std::erase(list.observers, nullptr);
        }
    } notifying(*list);
    // By index: an observer may add another while we call them; the new one hears the next change.
    // Each observer gets a copy but the last, which gets the change itself (usually the only one).
    for (std::size_t i = 0, count = list->observers.size(); i < count; ++i) {
        PropertyObserver* observer = list->observers[i];
        // The observer was removed during this round or one that encloses it.
        if (!observer)
            continue;
        PropertyChange given = i + 1 == count ? std::move(change) : change;
        if (dependent)
            observer->observeValueForDependentKey(*this, key, std::move(given));
        else
            observer->observeValueForKey(*this, key, std::move(given));
    }
}

// MARK: PropertyObservation

PropertyObservation::PropertyObservation(
    std::weak_ptr<detail::PropertyObserverList> list, PropertyObserver* observer)
    : m_list(std::move(list))
    , m_observer(observer)
{
}

// The source loses its observer, so its destructor does not end the observation that has moved
// here.
PropertyObservation::PropertyObservation(PropertyObservation&& other) noexcept
    : m_list(std::move(other.m_list))
    , m_observer(std::exchange(other.m_observer, nullptr))
{
}

PropertyObservation& PropertyObservation::operator=(PropertyObservation&& other) noexcept
{
    if (this != &other) {
        // Ends the observation held so far; without the self-check above, assigning a token to
        // itself would end its own.
        reset();
        m_list = std::move(other.m_list);
        m_observer = std::exchange(other.m_observer, nullptr);
    }
    return *this;
}

PropertyObservation::~PropertyObservation()
{
    reset();
}

void PropertyObservation::reset()
{
    // Both fields are emptied before the list is touched, which makes a second reset harmless.
    auto* observer = std::exchange(m_observer, nullptr);
    auto list = std::exchange(m_list, {}).lock();
    if (!observer || !list)
        return; // Never started, already reset, or the model is gone with its observers.
    auto it = std::find(list->observers.begin(), list->observers.end(), observer);
    if (it == list->observers.end())
        return;
    // Erasing during a round would shift later entries: with A, B, C and B removing itself at
    // index 1, C would move to index 1 and be missed, and index 2 would lie past the end.
    if (list->notifying)
        *it = nullptr;
    else
        list->observers.erase(it);
}

bool PropertyObservation::isActive() const
{
    return m_observer && !m_list.expired();
}

} // namespace platform
