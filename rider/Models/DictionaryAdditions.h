#pragma once

// Typed, defaulted lookups in the server's JSON dictionaries. No parser trusts the type of a value
// the server sends: each key is read through one of these, which gives the value only when it has
// an expected kind and otherwise the fallback the caller chose (the error value). A value of the
// wrong kind is also reported (RQReportTypeValidationError), naming the caller's class, the kind
// found, the kinds expected and the key, so the service's engineers learn which client class got
// which wrong type.
//
//   auto name = validatedString(client, "firstName", "RQRider", "");       // "" when mistyped
//   auto status = validatedInt64(client, "status", "RQRider", 0).value_or(0);
//   if (const auto* trip = validatedDictionary(ping, "trip", "RQPingController")) ...
//
// Three outcomes, kept apart on purpose:
//   - absent dictionary (nullptr, or a value that is no dictionary): every lookup gives none
//     (nullopt or nullptr), never the error value, and nothing is reported; so a model parsed from
//     an absent answer ends with every parsed field cleared;
//   - a missing key or JSON null: the error value, silently;
//   - a value of another kind: the error value, and a report.
// Booleans count as numbers. A text is never converted to a number or the reverse.
//
// The lookups keep no state and may run on any thread; the report hops to the main thread.

#include "platform/foundation/Forward.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

// The kinds a lookup accepts. Their names in reports are the ones the service's tools know:
// "NSString", "NSNumber", "NSArray", "NSDictionary".
enum class JsonType { String, Number, Array, Dictionary };

const char* jsonTypeName(JsonType);
// Whether `value` is of `type` (a boolean is a number).
bool jsonValueHasType(const platform::Json& value, JsonType type);

// The value under `key` when it has one of `types`: the value itself, not a copy. nullptr when the
// dictionary is absent, the key missing or null, or the value of another kind (which is reported).
const platform::Json* validatedValue(const platform::Json* dictionary, std::initializer_list<JsonType> types,
    std::string_view key, std::string_view callerClass);

// The value when it has `type` (or one of `types`), else `errorValue`; nullopt for an absent
// dictionary.
std::optional<platform::Json> validatedType(const platform::Json* dictionary, JsonType type,
    std::string_view key, std::string_view callerClass, std::optional<platform::Json> errorValue);
std::optional<platform::Json> validatedTypes(const platform::Json* dictionary,
    std::initializer_list<JsonType> types, std::string_view key, std::string_view callerClass,
    std::optional<platform::Json> errorValue);

// The value of "id" when it is a text or a number, else the number 0 (a missing "id" is reported
// too, as "(null)"); nullopt for an absent dictionary.
std::optional<platform::Json> validatedId(const platform::Json* dictionary, std::string_view callerClass);

// Typed forms of validatedType for the common kinds. Numbers read as integers are cut toward zero;
// booleans read as numbers are 0 and 1, numbers read as flags are true when not 0.
std::optional<std::string> validatedString(const platform::Json* dictionary, std::string_view key,
    std::string_view callerClass, std::optional<std::string> errorValue);
std::optional<std::int64_t> validatedInt64(const platform::Json* dictionary, std::string_view key,
    std::string_view callerClass, std::optional<std::int64_t> errorValue);
std::optional<double> validatedDouble(const platform::Json* dictionary, std::string_view key,
    std::string_view callerClass, std::optional<double> errorValue);
std::optional<bool> validatedBool(const platform::Json* dictionary, std::string_view key,
    std::string_view callerClass, std::optional<bool> errorValue);

// Containers with none as the error value, without copying: nullptr when absent or mistyped.
const platform::Json* validatedArray(
    const platform::Json* dictionary, std::string_view key, std::string_view callerClass);
const platform::Json* validatedDictionary(
    const platform::Json* dictionary, std::string_view key, std::string_view callerClass);

} // namespace rider
