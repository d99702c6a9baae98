#include "rider/Models/DictionaryAdditions.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQTypeValidationReporter.h"

#include <utility>

namespace rider {

using platform::Json;

namespace {

// A parser handed none, or something that is not a dictionary, has nothing to read from.
bool isAbsent(const Json* dictionary)
{
    return !dictionary || !dictionary->is_object();
}

bool hasAnyType(const Json& value, JsonType type)
{
    return jsonValueHasType(value, type);
}

bool hasAnyType(const Json& value, std::initializer_list<JsonType> types)
{
    for (auto type : types) {
        if (jsonValueHasType(value, type))
            return true;
    }
    return false;
}

// Out of the lookups' way: a mistyped value is rare, and the report's text would otherwise make
// every lookup save and restore the registers it needs.
[[gnu::noinline, gnu::cold]] void reportMismatch(std::string_view callerClass, const Json& found,
    std::initializer_list<JsonType> types, std::string_view key)
{
    std::string expected;
    for (auto type : types) {
        if (!expected.empty())
            expected += ", ";
        expected += jsonTypeName(type);
    }
    RQReportTypeValidationError(callerClass, platform::jsonClassName(found), expected, key);
}

void reportMismatch(std::string_view callerClass, const Json& found, JsonType type, std::string_view key)
{
    reportMismatch(callerClass, found, { type }, key);
}

// The single lookup behind every form, for one kind (JsonType) or several (a list of them): most
// forms accept one, and checking it needs no loop. `absent` tells the caller to give none.
template <class Types>
const Json* lookUp(const Json* dictionary, const Types& types, std::string_view key,
    std::string_view callerClass, bool& absent)
{
    absent = isAbsent(dictionary);
    if (absent)
        return nullptr;
    const Json* value = platform::jsonFind(*dictionary, key);
    if (!value || value->is_null())
        return nullptr;
    if (hasAnyType(*value, types))
        return value;
    reportMismatch(callerClass, *value, types, key);
    return nullptr;
}

// The value a typed form converts. Where there is none, `fallback` is left holding what the form
// gives instead: none for an absent dictionary, else the error value it holds.
template <class T>
const Json* valueToConvert(const Json* dictionary, JsonType type, std::string_view key,
    std::string_view callerClass, std::optional<T>& fallback)
{
    bool absent = false;
    const Json* value = lookUp(dictionary, type, key, callerClass, absent);
    if (absent)
        fallback.reset();
    return value;
}

} // namespace

const char* jsonTypeName(JsonType type)
{
    switch (type) {
    case JsonType::String:
        return "NSString";
    case JsonType::Number:
        return "NSNumber";
    case JsonType::Array:
        return "NSArray";
    case JsonType::Dictionary:
        return "NSDictionary";
    }
    return "NSObject";
}

bool jsonValueHasType(const Json& value, JsonType type)
{
    switch (type) {
    case JsonType::String:
        return value.is_string();
    case JsonType::Number:
        return platform::jsonIsNumber(value);
    case JsonType::Array:
        return value.is_array();
    case JsonType::Dictionary:
        return value.is_object();
    }
    return false;
}

const Json* validatedValue(const Json* dictionary, std::initializer_list<JsonType> types,
    std::string_view key, std::string_view callerClass)
{
    bool absent = false;
    return lookUp(dictionary, types, key, callerClass, absent);
}

std::optional<Json> validatedType(const Json* dictionary, JsonType type, std::string_view key,
    std::string_view callerClass, std::optional<Json> errorValue)
{
    return validatedTypes(dictionary, { type }, key, callerClass, std::move(errorValue));
}

std::optional<Json> validatedTypes(const Json* dictionary, std::initializer_list<JsonType> types,
    std::string_view key, std::string_view callerClass, std::optional<Json> errorValue)
{
    bool absent = false;
    const Json* value = lookUp(dictionary, types, key, callerClass, absent);
    if (absent)
        return std::nullopt;
    if (!value)
        return errorValue;
    return *value;
}

std::optional<Json> validatedId(const Json* dictionary, std::string_view callerClass)
{
    if (isAbsent(dictionary))
        return std::nullopt;
    const Json* value = platform::jsonFind(*dictionary, "id");
    if (value && (value->is_string() || platform::jsonIsNumber(*value)))
        return *value;
    // Unlike the other lookups, a missing or null "id" is reported: every object the server
    // identifies must carry one.
    RQReportTypeValidationError(
        callerClass, value ? platform::jsonClassName(*value) : "(null)", "NSString or NSNumber", "id");
    return Json(0);
}

std::optional<std::string> validatedString(const Json* dictionary, std::string_view key,
    std::string_view callerClass, std::optional<std::string> errorValue)
{
    // Read for most keys of an answer: the text is copied once, straight into the result.
    const Json* value = valueToConvert(dictionary, JsonType::String, key, callerClass, errorValue);
    if (!value)
        return errorValue;
    return std::optional<std::string>(std::in_place, value->get_ref<const std::string&>());
}

std::optional<std::int64_t> validatedInt64(const Json* dictionary, std::string_view key,
    std::string_view callerClass, std::optional<std::int64_t> errorValue)
{
    const Json* value = valueToConvert(dictionary, JsonType::Number, key, callerClass, errorValue);
    if (!value)
        return errorValue;
    // Times and counts come as whole numbers (a path's points each bring one): read in place, the
    // other kinds of number as the platform reads them.
    if (value->is_number_unsigned())
        return static_cast<std::int64_t>(value->get<std::uint64_t>());
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    if (auto converted = platform::jsonInt64(*value))
        return converted;
    return errorValue; // A number out of the integers' range: as unusable as a mistyped one.
}

std::optional<double> validatedDouble(const Json* dictionary, std::string_view key,
    std::string_view callerClass, std::optional<double> errorValue)
{
    const Json* value = valueToConvert(dictionary, JsonType::Number, key, callerClass, errorValue);
    if (!value)
        return errorValue;
    // Coordinates, courses and amounts come as fractions, a path's points by the hundred: read in
    // place, the other kinds of number as the platform reads them.
    if (value->is_number_float())
        return value->get<double>();
    if (auto converted = platform::jsonDouble(*value))
        return converted;
    return errorValue;
}

std::optional<bool> validatedBool(const Json* dictionary, std::string_view key, std::string_view callerClass,
    std::optional<bool> errorValue)
{
    const Json* value = valueToConvert(dictionary, JsonType::Number, key, callerClass, errorValue);
    if (!value)
        return errorValue;
    if (auto converted = platform::jsonBool(*value))
        return converted;
    return errorValue;
}

const Json* validatedArray(const Json* dictionary, std::string_view key, std::string_view callerClass)
{
    bool absent = false;
    return lookUp(dictionary, JsonType::Array, key, callerClass, absent);
}

const Json* validatedDictionary(const Json* dictionary, std::string_view key, std::string_view callerClass)
{
    bool absent = false;
    return lookUp(dictionary, JsonType::Dictionary, key, callerClass, absent);
}

} // namespace rider
