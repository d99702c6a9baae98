#pragma once

// A model property's value outside its typed member: what set-by-name takes, what the dictionary of
// values and the change records hold, and what value transformers read and give. It is either JSON
// (texts, numbers, flags, lists and dictionaries of those, dates as seconds since 1970) or a model,
// a list of models or a dictionary of models by key.
//
// None is JSON null, as the platform reports an absent object in dictionaries of values and change
// records; a null model is none too.
//
//   platform::PropertyValue text = "Chicago";         // JSON text
//   platform::PropertyValue nothing;                  // none
//   platform::PropertyValue city = someCityModel;     // a model

#include "platform/foundation/Json.h"
#include "platform/model/Forward.h"

#include <concepts>
#include <iosfwd>
#include <type_traits>
#include <variant>

namespace platform {

using ModelList = std::vector<std::shared_ptr<Model>>;
using ModelMap = std::map<std::string, std::shared_ptr<Model>>;

class PropertyValue {
public:
    // None.
    PropertyValue() = default;
    PropertyValue(Json json);
    // Anything JSON is made from: texts, numbers, flags, nullptr.
    template <class T>
    requires(
        std::is_constructible_v<Json,
            T> && !std::is_same_v<std::remove_cvref_t<T>, Json> && !std::is_same_v<std::remove_cvref_t<T>, PropertyValue>)
        PropertyValue(T&& value)
        : m_value(Json(std::forward<T>(value)))
    {
    }
    template <class M>
    requires std::derived_from<M, Model> PropertyValue(std::shared_ptr<M> model)
    {
        if (model)
            m_value = std::shared_ptr<Model>(std::move(model));
    }
    PropertyValue(ModelList models);
    PropertyValue(ModelMap models);

    bool isNone() const;
    // The JSON held, or nullptr when the value holds models.
    const Json* json() const { return std::get_if<Json>(&m_value); }
    // The model held, or nullptr when the value holds something else (none included).
    const std::shared_ptr<Model>* model() const { return std::get_if<std::shared_ptr<Model>>(&m_value); }
    const ModelList* modelList() const { return std::get_if<ModelList>(&m_value); }
    const ModelMap* modelMap() const { return std::get_if<ModelMap>(&m_value); }

    // Deep value equality: JSON as jsonEqual compares it (numbers by value), models by their
    // isEqual, lists and dictionaries element by element. Values of different kinds differ.
    friend bool operator==(const PropertyValue&, const PropertyValue&);

private:
    std::variant<Json, std::shared_ptr<Model>, ModelList, ModelMap> m_value;
};

// For test failure messages: JSON as compact text, models as their class name.
std::ostream& operator<<(std::ostream&, const PropertyValue&);

} // namespace platform
