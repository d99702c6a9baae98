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

bool hasAnyType(const Json& value, std::initializer_list<JsonType> types)
{
    for (auto type : types) {
        if (jsonValueHasType(value, type))
            return true;
    }
    return false;
}

void reportMismatch(std::string_view callerClass, const Json& found, std::initializer_list<JsonType> types,
    std::string_view key)
{
    std::string expected;
    for (auto type : types) {
        if (!expected.empty())
            expected += ", ";
        expected += jsonTypeName(type);
    }
    RQReportTypeValidationError(callerClass, platform::jsonClassName(found), expected, key);
}

// The single lookup behind every form. `absent` tells the caller to give none.
const Json* lookUp(const Json* dictionary, std::initializer_list<JsonType> types, std::string_view key,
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

template <class T, class Convert>
std::optional<T> typedLookUp(const Json* dictionary, JsonType type, std::string_view key,
    std::string_view callerClass, std::optional<T> errorValue, Convert convert)
{
    bool absent = false;
    const Json* value = lookUp(dictionary, { type }, key, callerClass, absent);
    if (absent)
        return std::nullopt;
    if (!value)
        return errorValue;
    if (auto converted = convert(*value))
        return converted;
    // A number out of the target's range: as unusable as a mistyped one.
    return errorValue;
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
    bool absent = false;
    const Json* value = lookUp(dictionary, { JsonType::String }, key, callerClass, absent);
    if (absent)
        return std::nullopt;
    if (!value)
        return errorValue;
    return std::optional<std::string>(std::in_place, value->get_ref<const std::string&>());
}

std::optional<std::int64_t> validatedInt64(const Json* dictionary, std::string_view key,
    std::string_view callerClass, std::optional<std::int64_t> errorValue)
{
    return typedLookUp<std::int64_t>(
        dictionary, JsonType::Number, key, callerClass, errorValue, platform::jsonInt64);
}

std::optional<double> validatedDouble(const Json* dictionary, std::string_view key,
    std::string_view callerClass, std::optional<double> errorValue)
{
    return typedLookUp<double>(
        dictionary, JsonType::Number, key, callerClass, errorValue, platform::jsonDouble);
}

std::optional<bool> validatedBool(const Json* dictionary, std::string_view key, std::string_view callerClass,
    std::optional<bool> errorValue)
{
    return typedLookUp<bool>(dictionary, JsonType::Number, key, callerClass, errorValue, platform::jsonBool);
}

const Json* validatedArray(const Json* dictionary, std::string_view key, std::string_view callerClass)
{
    return validatedValue(dictionary, { JsonType::Array }, key, callerClass);
}

const Json* validatedDictionary(const Json* dictionary, std::string_view key, std::string_view callerClass)
{
    return validatedValue(dictionary, { JsonType::Dictionary }, key, callerClass);
}

} // namespace rider
