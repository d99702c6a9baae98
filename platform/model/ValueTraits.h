/*
 * Picks, at compile time, the code behind each operation of a stored property: StoredProperty
 * calls the specialization for its member's type, and the optional, list and dictionary ones call
 * that of their element type in turn. Two rules tie the operations together. Values that compare
 * equal must hash alike, and a refused value leaves the property as it was, because StoredProperty
 * decodes into a local and stores it only on success. Types that hold models travel as models in
 * PropertyValue, the rest as JSON.
 */
#pragma once

// How each C++ type a model property may have is compared, hashed and converted: to and from
// PropertyValue (set-by-name, the dictionary of values, change records, the JSON adapter) and from
// its form in a keyed archive. Supported:
//   - bool and the other arithmetic types (numbers; a flag reads any number, 0 being false);
//   - std::string (text) and Json (a value of any JSON kind, for fields that hold mixed kinds);
//   - dates, as std::chrono::system_clock time points (seconds since 1970 in JSON);
//   - std::optional of any of these (none);
//   - std::vector, and std::map by text key, of any of these;
//   - std::shared_ptr to a model class (none when null), alone or in a list or a map.
// A type with no specialization does not compile as a property. Each specialization has:
//   equal, hash, toValue, fromValue (false for a value of another kind), fromArchive,
//   defaultJSONTransformer (none unless the type holds models) and holdsModels.

#include "platform/foundation/Json.h"
#include "platform/foundation/TimePoint.h"
#include "platform/model/Model.h"
#include "platform/model/ModelClass.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"

#include <chrono>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

namespace detail {

std::size_t hashCombine(std::size_t seed, std::size_t value);
// Consistent with jsonEqual: numbers and flags hash by their value as a double.
std::size_t jsonHash(const Json&);
// The hash of none, of an empty optional.
inline constexpr std::size_t kNoneHash = 0x6e6f6e65;

// Tells a direct model pointer from a type that merely contains models, such as an optional
// pointer: lists and dictionaries convert only the former to ModelList and ModelMap.
template <class T> struct IsSharedModel : std::false_type {
};
template <class M>
requires std::derived_from<M, Model>
struct IsSharedModel<std::shared_ptr<M>> : std::true_type {
};

// Types whose archived form is their JSON form and that hold no models.
template <class T> struct JsonTraitsBase {
    static constexpr bool holdsModels = false;
    // Names ValueTraits<T> although it derives from this base and is still incomplete when the
    // base is instantiated; that works because the body is compiled only when used. Archived null
    // arrives in fromValue as none.
    static bool fromArchive(const Json& archived, T& out)
    {
        return ValueTraits<T>::fromValue(PropertyValue(archived), out);
    }
    static std::shared_ptr<ValueTransformer> defaultJSONTransformer() { return nullptr; }
};

} // namespace detail

template <> struct ValueTraits<bool> : detail::JsonTraitsBase<bool> {
    static bool equal(bool a, bool b) { return a == b; }
    static std::size_t hash(bool v) { return detail::jsonHash(Json(v)); }
    static PropertyValue toValue(bool v) { return Json(v); }
    static bool fromValue(const PropertyValue& value, bool& out)
    {
        const Json* json = value.json();
        auto flag = json ? jsonBool(*json) : std::nullopt;
        if (!flag)
            return false;
        out = *flag;
        return true;
    }
};

template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) struct ValueTraits<T>
    : detail::JsonTraitsBase<T> {
    static bool equal(T a, T b) { return a == b; }
    // 0.0 and -0.0 compare equal, and jsonHash gives them one hash, which hashing the bits would
    // not.
    static std::size_t hash(T v) { return detail::jsonHash(Json(v)); }
    static PropertyValue toValue(T v) { return Json(v); }
    static bool fromValue(const PropertyValue& value, T& out)
    {
        const Json* json = value.json();
        // This check must come first: jsonDouble's result is dereferenced below without a test of
        // its own.
        if (!json || !jsonIsNumber(*json))
            return false;
        if constexpr (std::is_floating_point_v<T>) {
            out = static_cast<T>(*jsonDouble(*json));
        } else if (json->is_number_unsigned()) {
            // Read as unsigned so that numbers above the std::int64_t range, such as
            // 18446744073709551615 for a std::uint64_t property, do not pass through a signed
            // type.
            out = static_cast<T>(json->get<std::uint64_t>());
        } else {
            auto integer = jsonInt64(*json);
            if (!integer)
                return false;
            out = static_cast<T>(*integer);
        }
        return true;
    }
};

template <> struct ValueTraits<std::string> : detail::JsonTraitsBase<std::string> {
    static bool equal(const std::string& a, const std::string& b) { return a == b; }
    static std::size_t hash(const std::string& v) { return std::hash<std::string>()(v); }
    static PropertyValue toValue(const std::string& v) { return Json(v); }
    static bool fromValue(const PropertyValue& value, std::string& out)
    {
        const Json* json = value.json();
        if (!json || !json->is_string())
            return false;
        out = json->get<std::string>();
        return true;
    }
};

template <> struct ValueTraits<Json> : detail::JsonTraitsBase<Json> {
    static bool equal(const Json& a, const Json& b) { return jsonEqual(a, b); }
    static std::size_t hash(const Json& v) { return detail::jsonHash(v); }
    static PropertyValue toValue(const Json& v) { return v; }
    static bool fromValue(const PropertyValue& value, Json& out)
    {
        // None is JSON null, so it is accepted and stored as null; only values holding models are
        // refused.
        const Json* json = value.json();
        if (!json)
            return false;
        out = *json;
        return true;
    }
};

template <class D>
struct ValueTraits<std::chrono::time_point<std::chrono::system_clock, D>>
    : detail::JsonTraitsBase<std::chrono::time_point<std::chrono::system_clock, D>> {
    using Date = std::chrono::time_point<std::chrono::system_clock, D>;
    // Fractions survive: 1500 ms after the epoch gives 1.5, and a date before 1970 gives a
    // negative number.
    static double seconds(const Date& d)
    {
        return std::chrono::duration<double>(d.time_since_epoch()).count();
    }
    static bool equal(const Date& a, const Date& b) { return a == b; }
    // Equal dates have equal tick counts and so give the same double; different dates that round
    // to one double merely share a hash.
    static std::size_t hash(const Date& v) { return detail::jsonHash(Json(seconds(v))); }
    static PropertyValue toValue(const Date& v) { return Json(seconds(v)); }
    static bool fromValue(const PropertyValue& value, Date& out)
    {
        const Json* json = value.json();
        auto secondsSince1970 = json ? jsonDouble(*json) : std::nullopt;
        // A number that is no representable date is refused like a value of the wrong kind.
        auto date = secondsSince1970 ? timePointFromSecondsSince1970<D>(*secondsSince1970) : std::nullopt;
        if (!date)
            return false;
        out = *date;
        return true;
    }
};

template <class M>
requires std::derived_from<M, Model>
struct ValueTraits<std::shared_ptr<M>> {
    static constexpr bool holdsModels = true;
    static bool equal(const std::shared_ptr<M>& a, const std::shared_ptr<M>& b)
    {
        // Pointer identity is tried first, which covers two nulls and spares a deep comparison of
        // a model with itself; a null never equals a model.
        return a == b || (a && b && a->isEqual(*b));
    }
    static std::size_t hash(const std::shared_ptr<M>& v) { return v ? v->hash() : detail::kNoneHash; }
    static PropertyValue toValue(const std::shared_ptr<M>& v) { return PropertyValue(v); }
    static bool fromValue(const PropertyValue& value, std::shared_ptr<M>& out)
    {
        if (value.isNone()) {
            out = nullptr;
            return true;
        }
        const auto* model = value.model();
        // The cast accepts M and its subclasses; a model of another class gives null and is
        // refused, so the member cannot hold an object of the wrong type.
        auto typed = model ? std::dynamic_pointer_cast<M>(*model) : nullptr;
        if (!typed)
            return false;
        out = std::move(typed);
        return true;
    }
    static bool fromArchive(const Json& archived, std::shared_ptr<M>& out)
    {
        if (archived.is_null()) {
            out = nullptr;
            return true;
        }
        // Asking for M's class also builds its table, if this is the first use, before the archive
        // is read. When unarchive gives no model, or one that is not an M, out becomes null and
        // the result is false; fromValue, by contrast, leaves out alone on failure.
        out = std::dynamic_pointer_cast<M>(Model::unarchive(archived, &M::staticModelClass()));
        return out != nullptr;
    }
    static std::shared_ptr<ValueTransformer> defaultJSONTransformer()
    {
        // StoredProperty asks for this on demand, not in its constructor. A class with a property
        // of its own type would otherwise call staticModelClass() while its static table is still
        // being initialized, which C++ does not allow.
        return ValueTransformer::dictionaryToModel(M::staticModelClass());
    }
};

template <class T> struct ValueTraits<std::optional<T>> {
    // Passes the inner answer on, so an optional model pointer still counts as holding models and
    // the container assertions below refuse it as an element.
    static constexpr bool holdsModels = ValueTraits<T>::holdsModels;
    static bool equal(const std::optional<T>& a, const std::optional<T>& b)
    {
        if (a.has_value() != b.has_value())
            return false;
        return !a || ValueTraits<T>::equal(*a, *b);
    }
    static std::size_t hash(const std::optional<T>& v)
    {
        return v ? ValueTraits<T>::hash(*v) : detail::kNoneHash;
    }
    static PropertyValue toValue(const std::optional<T>& v)
    {
        return v ? ValueTraits<T>::toValue(*v) : PropertyValue();
    }
    static bool fromValue(const PropertyValue& value, std::optional<T>& out)
    {
        // Must come before the inner fromValue: some types take none themselves, and an optional
        // list would then hold an empty list instead of being empty.
        if (value.isNone()) {
            out.reset();
            return true;
        }
        T decoded {};
        if (!ValueTraits<T>::fromValue(value, decoded))
            return false;
        out = std::move(decoded);
        return true;
    }
    static bool fromArchive(const Json& archived, std::optional<T>& out)
    {
        // As in fromValue, null means empty, so an optional Json that held a JSON null comes back
        // empty.
        if (archived.is_null()) {
            out.reset();
            return true;
        }
        T decoded {};
        if (!ValueTraits<T>::fromArchive(archived, decoded))
            return false;
        out = std::move(decoded);
        return true;
    }
    static std::shared_ptr<ValueTransformer> defaultJSONTransformer()
    {
        return ValueTraits<T>::defaultJSONTransformer();
    }
};

template <class T> struct ValueTraits<std::vector<T>> {
    // The JSON branch of toValue dereferences json(), which is null for a value that holds models;
    // this keeps such element types from reaching it. A list of lists of models is refused, an
    // optional list of models is not.
    static_assert(detail::IsSharedModel<T>::value || !ValueTraits<T>::holdsModels,
        "a list may hold models directly, not inside other containers");
    static constexpr bool holdsModels = ValueTraits<T>::holdsModels;

    static bool equal(const std::vector<T>& a, const std::vector<T>& b)
    {
        // The four-iterator form also compares lengths, so a list never equals a shorter prefix of
        // itself.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
            [](const T& x, const T& y) { return ValueTraits<T>::equal(x, y); });
    }
    static std::size_t hash(const std::vector<T>& v)
    {
        std::size_t seed = v.size();
        for (const auto& element : v)
            seed = detail::hashCombine(seed, ValueTraits<T>::hash(element));
        return seed;
    }
    static PropertyValue toValue(const std::vector<T>& v)
    {
        if constexpr (detail::IsSharedModel<T>::value) {
            return ModelList(v.begin(), v.end());
        } else {
            Json array = Json::array();
            // An empty optional element is written as JSON null, so positions are kept: 1, empty,
            // 3 becomes [1,null,3].
            for (const auto& element : v)
                array.push_back(*ValueTraits<T>::toValue(element).json());
            return array;
        }
    }
    static bool fromValue(const PropertyValue& value, std::vector<T>& out)
    {
        std::vector<T> decoded;
        // None empties the list and succeeds; the list has no none state of its own, so it reads
        // back as an empty array or ModelList.
        if (value.isNone()) {
            out.clear();
            return true;
        }
        if constexpr (detail::IsSharedModel<T>::value) {
            if (const ModelList* list = value.modelList()) {
                decoded.reserve(list->size());
                for (const auto& model : *list) {
                    T element {};
                    // A null entry is wrapped as none and stays a null pointer; one model of the
                    // wrong class refuses the whole list.
                    if (!ValueTraits<T>::fromValue(PropertyValue(model), element))
                        return false;
                    decoded.push_back(std::move(element));
                }
                out = std::move(decoded);
                return true;
            }
        }
        // Lists of models also get here when the value is JSON. An empty array then gives an empty
        // list and null items give null pointers, but another item is refused, as fromValue does
        // not turn JSON into models.
        const Json* json = value.json();
        if (!json || !json->is_array())
            return false;
        decoded.reserve(json->size());
        for (const auto& item : *json) {
            T element {};
            // Each item is judged alone: [1,null] is refused for a list of int but gives 1 and an
            // empty optional for a list of optional int.
            if (!ValueTraits<T>::fromValue(PropertyValue(item), element))
                return false;
            decoded.push_back(std::move(element));
        }
        out = std::move(decoded);
        return true;
    }
    static bool fromArchive(const Json& archived, std::vector<T>& out)
    {
        if (archived.is_null()) {
            out.clear();
            return true;
        }
        if (!archived.is_array())
            return false;
        std::vector<T> decoded;
        decoded.reserve(archived.size());
        for (const auto& item : archived) {
            T element {};
            if (!ValueTraits<T>::fromArchive(item, element))
                return false;
            decoded.push_back(std::move(element));
        }
        out = std::move(decoded);
        return true;
    }
    static std::shared_ptr<ValueTransformer> defaultJSONTransformer()
    {
        if constexpr (detail::IsSharedModel<T>::value)
            return ValueTransformer::arrayToModels(T::element_type::staticModelClass());
        else
            return nullptr;
    }
};

template <class T> struct ValueTraits<std::map<std::string, T>> {
    static_assert(detail::IsSharedModel<T>::value || !ValueTraits<T>::holdsModels,
        "a dictionary may hold models directly, not inside other containers");
    static constexpr bool holdsModels = ValueTraits<T>::holdsModels;
    using Map = std::map<std::string, T>;

    static bool equal(const Map& a, const Map& b)
    {
        // A std::map iterates in key order, so the pairwise walk matches entries by key however
        // they were inserted.
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
            return x.first == y.first && ValueTraits<T>::equal(x.second, y.second);
        });
    }
    static std::size_t hash(const Map& v)
    {
        std::size_t seed = v.size();
        for (const auto& [key, element] : v)
            seed = detail::hashCombine(
                detail::hashCombine(seed, std::hash<std::string>()(key)), ValueTraits<T>::hash(element));
        return seed;
    }
    static PropertyValue toValue(const Map& v)
    {
        if constexpr (detail::IsSharedModel<T>::value) {
            return ModelMap(v.begin(), v.end());
        } else {
            Json object = Json::object();
            for (const auto& [key, element] : v)
                object[key] = *ValueTraits<T>::toValue(element).json();
            return object;
        }
    }
    static bool fromValue(const PropertyValue& value, Map& out)
    {
        Map decoded;
        if (value.isNone()) {
            out.clear();
            return true;
        }
        if constexpr (detail::IsSharedModel<T>::value) {
            if (const ModelMap* map = value.modelMap()) {
                for (const auto& [key, model] : *map) {
                    T element {};
                    // A single refused entry fails the whole dictionary, and out keeps its earlier
                    // contents.
                    if (!ValueTraits<T>::fromValue(PropertyValue(model), element))
                        return false;
                    decoded.emplace(key, std::move(element));
                }
                out = std::move(decoded);
                return true;
            }
        }
        // For dictionaries of models, only {} or an object whose values are all null gets through
        // from here on.
        const Json* json = value.json();
        if (!json || !json->is_object())
            return false;
        // Iterators are used because a range-for over a Json object yields the values without
        // their keys.
        for (auto it = json->begin(); it != json->end(); ++it) {
            T element {};
            if (!ValueTraits<T>::fromValue(PropertyValue(it.value()), element))
                return false;
            decoded.emplace(it.key(), std::move(element));
        }
        out = std::move(decoded);
        return true;
    }
    static bool fromArchive(const Json& archived, Map& out)
    {
        if (archived.is_null()) {
            out.clear();
            return true;
        }
        if (!archived.is_object())
            return false;
        Map decoded;
        for (auto it = archived.begin(); it != archived.end(); ++it) {
            T element {};
            // Entries are read in their archived form, so models are rebuilt by unarchive;
            // {"a":null} gives a null pointer under "a" in a dictionary of models.
            if (!ValueTraits<T>::fromArchive(it.value(), element))
                return false;
            decoded.emplace(it.key(), std::move(element));
        }
        out = std::move(decoded);
        return true;
    }
    static std::shared_ptr<ValueTransformer> defaultJSONTransformer()
    {
        if constexpr (detail::IsSharedModel<T>::value)
            return ValueTransformer::dictionaryToModels(T::element_type::staticModelClass());
        else
            return nullptr;
    }
};

} // namespace platform
