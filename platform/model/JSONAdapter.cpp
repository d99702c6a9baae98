/*
 * Converts between models and JSON, driven by the key path and optional transformer that a model's
 * class gives for each property. Reading makes an empty model and fills it property by property,
 * and the first value that doesn't fit ends the whole read with an error. Writing walks the
 * model's dictionary of values and builds nested objects along the key paths. Models held inside
 * values are written by the same route, so the writer and toJSON call each other recursively.
 */
#include "platform/model/JSONAdapter.h"

#include "platform/foundation/Error.h"
#include "platform/foundation/Json.h"
#include "platform/model/Model.h"
#include "platform/model/ModelClass.h"
#include "platform/model/ModelProperty.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"

#include <sstream>
#include <string_view>

namespace platform {

namespace {

Error adapterError(long code, std::string description)
{
    return Error { kModelJSONAdapterErrorDomain, code, std::move(description), {} };
}

// The value at a dotted key path, or nullptr when some part of the path is absent.
const Json* valueAtKeyPath(const Json& dictionary, std::string_view keyPath)
{
    const Json* current = &dictionary;
    while (true) {
        auto dot = keyPath.find('.');
        // With no dot left, substr(0, npos) takes the whole remainder, so "a.b" looks up "a", then
        // "b" inside what that found.
        current = jsonFind(*current, keyPath.substr(0, dot));
        if (!current || dot == std::string_view::npos)
            return current;
        keyPath.remove_prefix(dot + 1);
    }
}

// Writing 1 at "a.b" and then 2 at "a.c" into an empty dictionary gives {"a": {"b": 1, "c": 2}},
// as the second write reuses the object at "a".
void setAtKeyPath(Json& dictionary, std::string_view keyPath, Json value)
{
    Json* current = &dictionary;
    while (true) {
        auto dot = keyPath.find('.');
        std::string part(keyPath.substr(0, dot));
        if (dot == std::string_view::npos) {
            (*current)[part] = std::move(value);
            return;
        }
        Json& next = (*current)[part];
        // Anything but an object is replaced here, so a plain value written earlier at "a" is lost
        // once "a.b" is written.
        if (!next.is_object())
            next = Json::object();
        current = &next;
        keyPath.remove_prefix(dot + 1);
    }
}

// JSON for a value without a reversible transformer: models through the adapter.
Json toJSON(const PropertyValue& value)
{
    if (const Json* json = value.json())
        return *json;
    if (const auto* model = value.model())
        return JSONAdapter::JSONDictionaryFromModel(**model);
    if (const auto* list = value.modelList()) {
        Json array = Json::array();
        // A null entry becomes JSON null rather than being dropped, which keeps the other elements
        // at their indexes.
        for (const auto& model : *list)
            array.push_back(model ? JSONAdapter::JSONDictionaryFromModel(*model) : Json());
        return array;
    }
    // The last kind is assumed, not tested: a value that is none of the above must hold a model
    // map.
    Json object = Json::object();
    for (const auto& [key, model] : *value.modelMap())
        object[key] = model ? JSONAdapter::JSONDictionaryFromModel(*model) : Json();
    return object;
}

} // namespace

Result<std::shared_ptr<Model>> JSONAdapter::modelOfClass(const ModelClass& cls, const Json& dictionary)
{
    if (!dictionary.is_object())
        return adapterError(kModelJSONAdapterErrorNotADictionary,
            cls.name() + " can only be read from a JSON dictionary, not " + jsonClassName(dictionary));
    auto model = cls.create();
    if (!model)
        return adapterError(kModelJSONAdapterErrorAbstractClass, cls.name() + " cannot be made by itself");
    for (const ModelProperty* property : cls.properties()) {
        auto keyPath = cls.JSONKeyPathForPropertyKey(property->name());
        if (!keyPath)
            continue;
        const Json* found = valueAtKeyPath(dictionary, *keyPath);
        // An absent key is no error: the property keeps what create() gave it.
        if (!found)
            continue;
        PropertyValue value = *found;
        if (auto transformer = cls.JSONTransformerForPropertyKey(property->name()))
            value = transformer->transformedValue(value);
        if (!property->setValue(*model, value)) {
            std::ostringstream description;
            description << cls.name() << '.' << property->name() << " cannot hold " << value << " (from \""
                        << *keyPath << "\")";
            return adapterError(kModelJSONAdapterErrorInvalidValue, description.str());
        }
    }
    return model;
}

Json JSONAdapter::JSONDictionaryFromModel(const Model& model)
{
    const ModelClass& cls = model.modelClass();
    Json dictionary = Json::object();
    for (const auto& [key, value] : model.dictionaryValue()) {
        auto keyPath = cls.JSONKeyPathForPropertyKey(key);
        if (!keyPath)
            continue;
        auto transformer = cls.JSONTransformerForPropertyKey(key);
        // A one-way transformer can't undo its work, so the value is then written as the model
        // holds it.
        Json json = transformer && transformer->allowsReverseTransformation()
            ? toJSON(transformer->reverseTransformedValue(value))
            : toJSON(value);
        setAtKeyPath(dictionary, *keyPath, std::move(json));
    }
    return dictionary;
}

} // namespace platform
