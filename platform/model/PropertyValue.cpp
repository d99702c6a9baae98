/*
 * Compares and prints values, and tells none from the rest, by asking which of the four kinds a
 * value holds. Equality settles the kind first, so the code after it can read both sides as the
 * same kind. Models inside lists and dictionaries go through the same null-aware helpers as single
 * ones.
 */
#include "platform/model/PropertyValue.h"

#include "platform/model/Model.h"
#include "platform/model/ModelClass.h"

#include <algorithm>
#include <ostream>

namespace platform {

PropertyValue::PropertyValue(Json json)
    : m_value(std::move(json))
{
}

PropertyValue::PropertyValue(ModelList models)
    : m_value(std::move(models))
{
}

PropertyValue::PropertyValue(ModelMap models)
    : m_value(std::move(models))
{
}

bool PropertyValue::isNone() const
{
    // An empty list or dictionary of models is not none: it has no JSON, so this gives false.
    const Json* value = json();
    return value && value->is_null();
}

namespace {

bool modelsEqual(const std::shared_ptr<Model>& a, const std::shared_ptr<Model>& b)
{
    // Covers two nulls, so past this line at most one side is null.
    if (a == b)
        return true;
    return a && b && a->isEqual(*b);
}

} // namespace

bool operator==(const PropertyValue& a, const PropertyValue& b)
{
    // An empty ModelList and the JSON array [] are different kinds, so they differ.
    if (a.m_value.index() != b.m_value.index())
        return false;
    if (const Json* json = a.json())
        return jsonEqual(*json, *b.json());
    if (const auto* model = a.model())
        return modelsEqual(*model, *b.model());
    if (const auto* list = a.modelList()) {
        const auto& other = *b.modelList();
        return std::equal(list->begin(), list->end(), other.begin(), other.end(), modelsEqual);
    }
    const auto& map = *a.modelMap();
    const auto& other = *b.modelMap();
    // Both maps are sorted by key, so entries pair up; a missing key or a different size makes
    // them unequal.
    return std::equal(map.begin(), map.end(), other.begin(), other.end(),
        [](const auto& x, const auto& y) { return x.first == y.first && modelsEqual(x.second, y.second); });
}

namespace {

void printModel(std::ostream& out, const std::shared_ptr<Model>& model)
{
    if (model)
        out << '<' << model->modelClass().name() << '>';
    else
        out << "null";
}

} // namespace

std::ostream& operator<<(std::ostream& out, const PropertyValue& value)
{
    if (const Json* json = value.json())
        return out << jsonCompact(*json);
    if (const auto* model = value.model()) {
        printModel(out, *model);
        return out;
    }
    if (const auto* list = value.modelList()) {
        out << '[';
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i)
                out << ',';
            printModel(out, (*list)[i]);
        }
        return out << ']';
    }
    out << '{';
    bool first = true;
    for (const auto& [key, model] : *value.modelMap()) {
        if (!first)
            out << ',';
        first = false;
        out << '"' << key << "\":";
        printModel(out, model);
    }
    return out << '}';
}

} // namespace platform
