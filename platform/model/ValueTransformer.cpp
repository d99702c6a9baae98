/*
 * Builds converters between JSON and property values; the factory functions at the end each return
 * one of the private classes above them as a shared pointer. The table and model converters answer
 * input of the wrong kind with an empty PropertyValue, not an error. The three model converters
 * leave each dictionary to JSONAdapter and add only the handling of what surrounds it. Both
 * directions are const and change no member.
 */
#include "platform/model/ValueTransformer.h"

#include "platform/foundation/Json.h"
#include "platform/model/JSONAdapter.h"
#include "platform/model/Model.h"
#include "platform/model/PropertyValue.h"

namespace platform {

namespace {

// Wraps two callables, either of which may be empty. An empty reverse is what makes a converter
// one-way: allowsReverseTransformation then reports false, and reverseTransformedValue still
// answers, with an empty value.
class BlockTransformer final : public ValueTransformer {
public:
    BlockTransformer(Block forward, Block reverse)
        : m_forward(std::move(forward))
        , m_reverse(std::move(reverse))
    {
    }
    PropertyValue transformedValue(const PropertyValue& value) const override
    {
        // Calling an empty std::function throws std::bad_function_call, so the block is tested
        // first.
        return m_forward ? m_forward(value) : PropertyValue();
    }
    bool allowsReverseTransformation() const override { return static_cast<bool>(m_reverse); }
    PropertyValue reverseTransformedValue(const PropertyValue& value) const override
    {
        return m_reverse ? m_reverse(value) : PropertyValue();
    }

private:
    Block m_forward;
    Block m_reverse;
};

// Searches the table linearly in both directions, so keys and values need only equality, no hash
// or ordering.
class ValueMappingTransformer final : public ValueTransformer {
public:
    explicit ValueMappingTransformer(std::vector<std::pair<Json, PropertyValue>> table)
        : m_table(std::move(table))
    {
    }
    PropertyValue transformedValue(const PropertyValue& value) const override
    {
        const Json* key = value.json();
        if (!key)
            return {};
        for (const auto& [json, mapped] : m_table) {
            if (jsonEqual(json, *key))
                return mapped;
        }
        return {};
    }
    bool allowsReverseTransformation() const override { return true; }
    PropertyValue reverseTransformedValue(const PropertyValue& value) const override
    {
        // Entries may share a value, and then going back does not restore the original key. With {
        // "A", 1 } before { "B", 1 }, "B" becomes 1 and 1 becomes "A", so the preferred key
        // belongs first.
        for (const auto& [json, mapped] : m_table) {
            if (mapped == value)
                return json;
        }
        return {};
    }

private:
    std::vector<std::pair<Json, PropertyValue>> m_table; // In the order given: the first match wins.
};

// Holds a reference to the class, not a copy, so the ModelClass must outlive the transformer. The
// array and dictionary variants below have the same requirement.
class DictionaryToModelTransformer final : public ValueTransformer {
public:
    explicit DictionaryToModelTransformer(const ModelClass& cls)
        : m_class(cls)
    {
    }
    PropertyValue transformedValue(const PropertyValue& value) const override
    {
        const Json* json = value.json();
        if (!json || !json->is_object())
            return {};
        auto model = JSONAdapter::modelOfClass(m_class, *json);
        return model ? PropertyValue(*std::move(model)) : PropertyValue();
    }
    bool allowsReverseTransformation() const override { return true; }
    PropertyValue reverseTransformedValue(const PropertyValue& value) const override
    {
        const auto* model = value.model();
        if (!model)
            return {};
        return JSONAdapter::JSONDictionaryFromModel(**model);
    }

private:
    const ModelClass& m_class;
};

class ArrayToModelsTransformer final : public ValueTransformer {
public:
    explicit ArrayToModelsTransformer(const ModelClass& cls)
        : m_class(cls)
    {
    }
    PropertyValue transformedValue(const PropertyValue& value) const override
    {
        const Json* json = value.json();
        if (!json || !json->is_array())
            return {};
        ModelList models;
        models.reserve(json->size());
        // Skipped elements leave no gap, so list positions need not match array positions: in
        // [{...}, 5, {...}] with both dictionaries readable, the second model comes from index 2.
        // An empty array gives an empty list, not the empty value returned for a non-array.
        for (const auto& element : *json) {
            if (!element.is_object())
                continue;
            if (auto model = JSONAdapter::modelOfClass(m_class, element))
                models.push_back(*std::move(model));
        }
        return models;
    }
    bool allowsReverseTransformation() const override { return true; }
    PropertyValue reverseTransformedValue(const PropertyValue& value) const override
    {
        const auto* models = value.modelList();
        if (!models)
            return {};
        Json array = Json::array();
        // A null entry is written as JSON null, which keeps later elements at their index. Reading
        // that array back drops it, since null is no object.
        for (const auto& model : *models)
            array.push_back(model ? JSONAdapter::JSONDictionaryFromModel(*model) : Json());
        return array;
    }

private:
    const ModelClass& m_class;
};

class DictionaryToModelsTransformer final : public ValueTransformer {
public:
    explicit DictionaryToModelsTransformer(const ModelClass& cls)
        : m_class(cls)
    {
    }
    PropertyValue transformedValue(const PropertyValue& value) const override
    {
        const Json* json = value.json();
        if (!json || !json->is_object())
            return {};
        ModelMap models;
        for (auto it = json->begin(); it != json->end(); ++it) {
            if (!it.value().is_object())
                continue;
            if (auto model = JSONAdapter::modelOfClass(m_class, it.value()))
                models.emplace(it.key(), *std::move(model));
        }
        return models;
    }
    bool allowsReverseTransformation() const override { return true; }
    PropertyValue reverseTransformedValue(const PropertyValue& value) const override
    {
        const auto* models = value.modelMap();
        if (!models)
            return {};
        Json object = Json::object();
        // A key with a null model stays in the output as JSON null; a later forward pass leaves
        // that key out.
        for (const auto& [key, model] : *models)
            object[key] = model ? JSONAdapter::JSONDictionaryFromModel(*model) : Json();
        return object;
    }

private:
    const ModelClass& m_class;
};

} // namespace

// Matches the base allowsReverseTransformation, which returns false; a subclass that supports the
// reverse has to override both.
PropertyValue ValueTransformer::reverseTransformedValue(const PropertyValue&) const
{
    return {};
}

std::shared_ptr<ValueTransformer> ValueTransformer::withForwardBlock(Block forward)
{
    // The nullptr becomes an empty std::function, so the result reports no reverse.
    return std::make_shared<BlockTransformer>(std::move(forward), nullptr);
}

std::shared_ptr<ValueTransformer> ValueTransformer::reversible(Block forward, Block reverse)
{
    return std::make_shared<BlockTransformer>(std::move(forward), std::move(reverse));
}

std::shared_ptr<ValueTransformer> ValueTransformer::valueMapping(
    std::vector<std::pair<Json, PropertyValue>> table)
{
    return std::make_shared<ValueMappingTransformer>(std::move(table));
}

std::shared_ptr<ValueTransformer> ValueTransformer::dictionaryToModel(const ModelClass& cls)
{
    return std::make_shared<DictionaryToModelTransformer>(cls);
}

std::shared_ptr<ValueTransformer> ValueTransformer::arrayToModels(const ModelClass& cls)
{
    return std::make_shared<ArrayToModelsTransformer>(cls);
}

std::shared_ptr<ValueTransformer> ValueTransformer::dictionaryToModels(const ModelClass& cls)
{
    return std::make_shared<DictionaryToModelsTransformer>(cls);
}

} // namespace platform
