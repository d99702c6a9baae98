#pragma once

// JSON values as the server sends them, with the distinctions callers rely on:
//   - absent (jsonFind returns nullptr) is not JSON null (a present value whose is_null() holds);
//   - an empty text is a text;
//   - booleans count as numbers for type checks (jsonIsNumber) yet stay booleans when written;
//   - integers keep all 64 bits (millisecond epochs such as 1596240000000).
// Headers that only pass JSON by reference include "platform/foundation/Forward.h" instead.

#include "platform/foundation/Result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using Json = nlohmann::json;

// How deeply arrays and objects may nest in JSON read from outside. The library's copying,
// comparing and printing recurse once per level, so a value nested without bound (a few kilobytes
// of "[") would overflow the stack; no answer or file of ours comes near this.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Parses UTF-8 JSON text: the one way JSON from outside (answers, files, links) enters the
// program. Fails with kPlatformErrorMalformed, saying why, for malformed text, for arrays and
// objects nested deeper than kMaxJsonDepth and, when `requireContainer`, for a top level that is
// not an object or an array (the server's answers always are).
Result<Json> parseJson(std::string_view text, bool requireContainer = true);

// How deeply `v` nests (a scalar is 0, "[]" is 1, "[[]]" is 2), counted without recursion and
// without looking further than `limit` levels: any depth beyond `limit` reads as limit + 1.
std::size_t jsonDepth(const Json& v, std::size_t limit = kMaxJsonDepth);

// The value under `key` of an object, or nullptr when `object` is no object or has no such key.
const Json* jsonFind(const Json& object, std::string_view key);

// Number or boolean: the server's booleans travel where numbers are expected and vice versa.
inline bool jsonIsNumber(const Json& v) { return v.is_number() || v.is_boolean(); }

// The name of the value's kind as the rest of the system prints it in validation messages:
// "NSString", "NSNumber" (numbers and booleans), "NSArray", "NSDictionary" or "NSNull".
const char* jsonClassName(const Json& v);

// Numeric reads of a number or boolean; nullopt for any other kind. Doubles are truncated
// towards zero for the integer read, as a number's integer value is.
std::optional<std::int64_t> jsonInt64(const Json& v);
std::optional<double> jsonDouble(const Json& v);
std::optional<bool> jsonBool(const Json& v);

// Deep equality with numbers compared by value, booleans as 0 and 1 (true equals 1).
bool jsonEqual(const Json& a, const Json& b);

// Compact and pretty-printed (two spaces) text, for logs, hashing and files. Invalid UTF-8 is
// replaced, never thrown on. Arrays and objects below kMaxJsonDepth levels print as the text
// "<nested too deeply>" instead of overflowing the stack; such a value never comes from parseJson.
std::string jsonCompact(const Json& v);
std::string jsonPretty(const Json& v);

} // namespace platform
