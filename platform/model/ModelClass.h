#pragma once

// What a model class declares once: its name, its base, its stored properties (the bases' first,
// each in declaration order) and how the JSON adapter maps it. Each class builds its own on first
// use in staticModelClass() (ModelClassBuilder.h); the object is kept for the run, so the property
// keys and everything derived from them are computed once per class.

#include "platform/model/Forward.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace platform {

class ModelClass {
public:
    using Factory = std::function<std::shared_ptr<Model>()>;

    // A value that a class computes from some of its properties (a display name made of a nickname
    // and an address) and that observers hear of as its own key when one of those changes.
    struct DependentKey {
        std::string key;
        std::vector<std::string> affectingKeys; // Property keys of the class or its bases.
        std::function<PropertyValue(const Model&)> value;
    };

    struct Declaration {
        std::string name;
        std::type_index type;
        const ModelClass* superclass { nullptr };
        std::vector<std::unique_ptr<ModelProperty>> properties; // The class's own.
        std::map<std::string, std::optional<std::string>> JSONKeyPaths;
        std::map<std::string, std::shared_ptr<ValueTransformer>> JSONTransformers;
        Factory factory; // Empty for abstract bases.
        std::vector<DependentKey> dependentKeys; // The class's own.
    };

    // Throws std::logic_error when the class declares a property key that it or a base has
    // already declared, or a dependent key on a property it does not have.
    explicit ModelClass(Declaration);
    ~ModelClass();
    ModelClass(const ModelClass&) = delete;
    ModelClass& operator=(const ModelClass&) = delete;

    const std::string& name() const { return m_name; }
    const ModelClass* superclass() const { return m_superclass; }
    std::type_index type() const { return m_type; }
    // This class or one derived from `other`.
    bool isSubclassOf(const ModelClass& other) const;

    // Every stored property, the bases' first.
    const std::vector<const ModelProperty*>& properties() const { return m_properties; }
    const std::vector<std::string>& propertyKeys() const;
    const std::shared_ptr<const PropertyKeySet>& propertyKeySet() const { return m_keySet; }
    // nullptr when the class has no property of that name.
    const ModelProperty* property(std::string_view key) const;
    // The property whose member is `storage` inside `model` (an instance of this class or a
    // subclass); nullptr when no property of this class is stored there. A binary search over
    // the members' places, which are found from the first model asked about.
    const ModelProperty* propertyStoredAt(const Model& model, const void* storage) const
    {
        if (!m_offsetsReady.load(std::memory_order_acquire))
            mapStorageOffsets(model);
        const std::ptrdiff_t offset
            = static_cast<const char*>(storage) - reinterpret_cast<const char*>(&model);
        const auto slot
            = static_cast<std::size_t>(offset - m_firstOffset); // Wraps for offsets before the first.
        if (slot >= m_indexByOffset.size() || m_indexByOffset[slot] == 0)
            return nullptr;
        return m_properties[m_indexByOffset[slot] - 1];
    }

    // The dependent keys (this class's and its bases') that a change of the property `key` affects;
    // nullptr when there are none, which is nearly always.
    const std::vector<const DependentKey*>* dependentKeysAffectedBy(std::string_view key) const
    {
        if (m_dependentKeysByProperty.empty())
            return nullptr;
        auto it = m_dependentKeysByProperty.find(key);
        return it == m_dependentKeysByProperty.end() ? nullptr : &it->second;
    }

    // The JSON key path of a property: what this class or the nearest base maps it to, else its own
    // name; nullopt when it is mapped to none (the property stays out of JSON). Dots in a path
    // reach into nested dictionaries.
    std::optional<std::string> JSONKeyPathForPropertyKey(std::string_view key) const;
    // The transformer this class or the nearest base declares for the key ("<key>JSONTransformer"),
    // else the property's default (properties that hold models), else none.
    std::shared_ptr<ValueTransformer> JSONTransformerForPropertyKey(std::string_view key) const;

    // A new, empty instance; nullptr for a class that cannot be made by itself (an abstract base).
    std::shared_ptr<Model> create() const;
    bool canCreate() const { return static_cast<bool>(m_factory); }

    // A class by name, once it has been built in this run (for reading keyed archives).
    static const ModelClass* named(std::string_view name);

private:
    std::string m_name;
    std::type_index m_type;
    const ModelClass* m_superclass;
    std::vector<std::unique_ptr<ModelProperty>> m_ownProperties;
    std::vector<const ModelProperty*> m_properties;
    std::shared_ptr<const PropertyKeySet> m_keySet;
    std::unordered_map<std::string_view, const ModelProperty*> m_byName; // Views into the properties' names.
    std::map<std::string, std::optional<std::string>, std::less<>> m_JSONKeyPaths;
    std::map<std::string, std::shared_ptr<ValueTransformer>, std::less<>> m_JSONTransformers;
    Factory m_factory;
    std::vector<std::unique_ptr<const DependentKey>> m_ownDependentKeys;
    std::map<std::string, std::vector<const DependentKey*>, std::less<>> m_dependentKeysByProperty;
    // Where each property's member lies, in bytes from the model's Model part: the property at
    // offset m_firstOffset + i is m_properties[m_indexByOffset[i] - 1] (0: none starts there).
    // Made once, under m_offsetsMutex; m_offsetsReady publishes it.
    void mapStorageOffsets(const Model&) const;
    mutable std::mutex m_offsetsMutex;
    mutable std::atomic<bool> m_offsetsReady { false };
    mutable std::ptrdiff_t m_firstOffset { 0 };
    mutable std::vector<std::uint16_t> m_indexByOffset;
};

} // namespace platform
