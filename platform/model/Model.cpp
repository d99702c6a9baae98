#include "platform/model/Model.h"

#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyObserver.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>
#include <typeindex>

namespace platform {

namespace {

const char* kArchiveClassKey = "$class";

Json archivedForm(const PropertyValue& value)
{
    if (const Json* json = value.json())
        return *json;
    if (const auto* model = value.model())
        return (*model)->archivedValue();
    if (const auto* list = value.modelList()) {
        Json array = Json::array();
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
    return made;
}

PropertyDictionary Model::dictionaryValue() const
{
    PropertyDictionary values;
    for (const ModelProperty* property : modelClass().properties())
        values.emplace(property->name(), property->value(*this));
    return values;
}

std::shared_ptr<Model> Model::modelWithDictionary(const ModelClass& cls, const PropertyDictionary& values)
{
    auto made = cls.create();
    if (!made)
        throw std::logic_error(cls.name() + " cannot be made by itself");
    for (const auto& [key, value] : values)
        made->setValueForKey(key, value);
    return made;
}

void Model::mergeValuesForKeysFromModel(const Model& other)
{
    const ModelClass& cls = modelClass();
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
    archive[kArchiveClassKey] = className();
    encodeWithArchive(archive);
    return archive;
}

std::shared_ptr<Model> Model::unarchive(const Json& archive, const ModelClass* expected)
{
    if (!archive.is_object())
        return nullptr;
    const ModelClass* cls = nullptr;
    if (const Json* name = jsonFind(archive, kArchiveClassKey); name && name->is_string())
        cls = ModelClass::named(name->get<std::string>());
    if (!cls)
        cls = expected;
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
    for (const ModelProperty* property : modelClass().properties()) {
        if (!decodePropertyForKey(archive, property->name()))
            return false;
    }
    return true;
}

void Model::encodePropertyForKey(Json& archive, std::string_view key) const
{
    PropertyValue value = valueForKey(key);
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

void Model::addPropertyObserver(PropertyObserver& observer)
{
    m_observers.push_back(&observer);
}

void Model::removePropertyObserver(PropertyObserver& observer)
{
    auto it = std::find(m_observers.begin(), m_observers.end(), &observer);
    if (it == m_observers.end())
        return;
    if (m_notifying)
        *it = nullptr;
    else
        m_observers.erase(it);
}

void Model::didChangeValueForKey(std::string_view key, PropertyValue oldValue, PropertyValue newValue)
{
#ifndef NDEBUG
    requireProperty(key); // A setter that names a key its class does not declare.
#endif
    PropertyChange change { std::move(oldValue), std::move(newValue) };
    struct Notifying {
        Model& model;
        explicit Notifying(Model& m)
            : model(m)
        {
            ++model.m_notifying;
        }
        ~Notifying()
        {
            if (--model.m_notifying == 0)
                std::erase(model.m_observers, nullptr);
        }
    } notifying(*this);
    // By index: an observer may add another while we call them; the new one hears the next change.
    // Each observer gets a copy but the last, which gets the change itself (usually the only one).
    for (std::size_t i = 0, count = m_observers.size(); i < count; ++i) {
        if (PropertyObserver* observer = m_observers[i])
            observer->observeValueForKey(*this, key, i + 1 == count ? std::move(change) : change);
    }
}

} // namespace platform
