/*
 * Turns a class's declaration into the tables its models are worked through: properties by name,
 * dependent keys by affecting property, member offsets and JSON settings. The superclass must be
 * complete first, because the constructor copies its property list and dependent keys, whereas
 * JSON settings are found by climbing the superclasses on each lookup. A finished class enters a
 * registry shared by the whole process, where Model::unarchive finds it by name. The offset table
 * is filled later, once, from a real model and under its own lock.
 */
#include "platform/model/ModelClass.h"

#include "platform/model/ModelProperty.h"
#include "platform/model/PropertyKeySet.h"
#include "platform/model/ValueTransformer.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <stdexcept>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex; // Guards byName: a class may first be built on any thread.
    // The transparent comparison lets named() search with a string_view without building a string.
    std::map<std::string, const ModelClass*, std::less<>> byName;
};

Registry& registry()
{
    static Registry* r = new Registry; // Never destroyed: classes live for the whole run.
    return *r;
}

} // namespace

// Registration is the last step, so a declaration that throws is never found by name.
ModelClass::ModelClass(Declaration declaration)
    : m_name(std::move(declaration.name))
    , m_type(declaration.type)
    , m_superclass(declaration.superclass)
    , m_ownProperties(std::move(declaration.properties))
    , m_factory(std::move(declaration.factory))
{
    for (auto& [key, path] : declaration.JSONKeyPaths)
        m_JSONKeyPaths.emplace(key, std::move(path));
    for (auto& [key, transformer] : declaration.JSONTransformers)
        m_JSONTransformers.emplace(key, std::move(transformer));

    // Inherited properties come first and keep their positions: a base with a and b and a subclass
    // adding c gives a, b, c. The pointers still belong to the superclass, which must outlive this
    // class.
    if (m_superclass)
        m_properties = m_superclass->m_properties;
    for (const auto& property : m_ownProperties)
        m_properties.push_back(property.get());

    std::vector<std::string> keys;
    keys.reserve(m_properties.size());
    for (const ModelProperty* property : m_properties) {
        // The map holds inherited names too, so redeclaring a base's property also throws.
        if (!m_byName.emplace(property->name(), property).second)
            throw std::logic_error(m_name + " declares the property \"" + property->name() + "\" twice");
        keys.push_back(property->name());
    }
    m_keySet = std::make_shared<const PropertyKeySet>(std::move(keys));

    if (m_superclass)
        m_dependentKeysByProperty = m_superclass->m_dependentKeysByProperty;
    for (auto& dependent : declaration.dependentKeys) {
        if (m_byName.contains(dependent.key))
            throw std::logic_error(
                m_name + " declares \"" + dependent.key + "\" as a property and a dependent key");
        // Each dependent key has its own allocation, so the raw pointers stored below stay valid
        // while the vector grows.
        const auto& own
            = m_ownDependentKeys.emplace_back(std::make_unique<const DependentKey>(std::move(dependent)));
        for (const auto& affecting : own->affectingKeys) {
            if (!m_byName.contains(affecting))
                throw std::logic_error(m_name + ": the dependent key \"" + own->key + "\" rests on \""
                    + affecting + "\", which is no property");
            // A key resting on a and b is listed under both, so a change of either one finds it.
            m_dependentKeysByProperty[affecting].push_back(own.get());
        }
    }

    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.byName[m_name] = this;
}

ModelClass::~ModelClass()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // A later class of the same name replaces the entry, and this one must not then remove it.
    if (auto it = r.byName.find(m_name); it != r.byName.end() && it->second == this)
        r.byName.erase(it);
}

bool ModelClass::isSubclassOf(const ModelClass& other) const
{
    // Starts at the class itself, so a class counts as its own subclass; unarchive relies on that
    // to accept exactly the expected class.
    for (const ModelClass* c = this; c; c = c->m_superclass) {
        if (c == &other)
            return true;
    }
    return false;
}

const std::vector<std::string>& ModelClass::propertyKeys() const
{
    return m_keySet->keys();
}

const ModelProperty* ModelClass::property(std::string_view key) const
{
    auto it = m_byName.find(key);
    return it == m_byName.end() ? nullptr : it->second;
}

void ModelClass::mapStorageOffsets(const Model& model) const
{
    std::lock_guard lock(m_offsetsMutex);
    // Another thread may have filled the table while this one waited; the mutex already gives the
    // ordering, so a relaxed read is enough.
    if (m_offsetsReady.load(std::memory_order_relaxed))
        return;
    // Slots hold the index plus one in 16 bits, with 0 for no property, so the count must stay
    // below 65535.
    if (m_properties.size() >= std::numeric_limits<std::uint16_t>::max())
        throw std::logic_error(m_name + " declares more properties than a model can hold");
    std::vector<std::ptrdiff_t> offsets;
    for (const ModelProperty* p : m_properties)
        offsets.push_back(p->storageOffset(model));
    if (!offsets.empty()) {
        auto [first, last] = std::minmax_element(offsets.begin(), offsets.end());
        m_firstOffset = *first;
        // One slot for each byte from the first member to the last. Offsets 16, 48 and 24 give 33
        // slots, with slot 0 holding 1, slot 32 holding 2 and slot 8 holding 3.
        m_indexByOffset.assign(static_cast<std::size_t>(*last - *first + 1), 0);
        for (std::size_t i = 0; i < offsets.size(); ++i)
            m_indexByOffset[static_cast<std::size_t>(offsets[i] - m_firstOffset)]
                = static_cast<std::uint16_t>(i + 1);
    }
    // Stored last with release order, so a thread that sees the flag through an acquire load also
    // sees the filled table.
    m_offsetsReady.store(true, std::memory_order_release);
}

std::optional<std::string> ModelClass::JSONKeyPathForPropertyKey(std::string_view key) const
{
    // The nearest class wins. An entry holding none is returned as it is, which differs from
    // having no entry, where the property's own name is used.
    for (const ModelClass* c = this; c; c = c->m_superclass) {
        if (auto it = c->m_JSONKeyPaths.find(key); it != c->m_JSONKeyPaths.end())
            return it->second;
    }
    return std::string(key);
}

std::shared_ptr<ValueTransformer> ModelClass::JSONTransformerForPropertyKey(std::string_view key) const
{
    for (const ModelClass* c = this; c; c = c->m_superclass) {
        if (auto it = c->m_JSONTransformers.find(key); it != c->m_JSONTransformers.end())
            return it->second;
    }
    // The property's default applies only when no class in the chain declares a transformer for
    // the key.
    if (const ModelProperty* p = property(key))
        return p->defaultJSONTransformer();
    return nullptr;
}

std::shared_ptr<Model> ModelClass::create() const
{
    // Without a factory the result is nullptr: copy() and modelWithDictionary() turn that into an
    // exception, unarchive() into a nullptr of its own.
    return m_factory ? m_factory() : nullptr;
}

const ModelClass* ModelClass::named(std::string_view name)
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

} // namespace platform
