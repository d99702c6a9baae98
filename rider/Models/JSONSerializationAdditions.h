#pragma once

// JSON text in and out with the failures the rest of the client expects: none instead of an
// exception, and a line in the request logs (RQLogs) when text cannot be written or parsed. Files
// the application ships are read silently: a missing or broken one simply gives none. Any thread.

#include "platform/foundation/Forward.h"

#include <optional>
#include <string>
#include <string_view>

namespace rider {

// Pretty-printed (indented, multi-line) JSON text of `object`. nullopt, silently, when it is not a
// writable JSON object: a top level other than an object or an array, or a number that is not
// finite. nullopt with the logged line "Error creating JSON Data (<why>)" when writing fails (a
// text that is not UTF-8).
std::optional<std::string> stringWithJSONObject(const platform::Json& object);

// The object or array that `text` holds. None in, none out; text that is not JSON, or whose top
// level is no object or array, gives nullopt and the logged line "Error creating JSON object
// (<why>)".
std::optional<platform::Json> JSONObjectWithString(std::optional<std::string_view> text);

// The parsed contents of the resource "<name>.<type>" of `bundle`; nullopt, without a log line,
// when there is no such file or it cannot be read or parsed.
std::optional<platform::Json> JSONObjectWithPathForResource(
    std::string_view name, std::string_view type, const platform::Bundle& bundle);
// The same in the bundle that holds the application's classes: the main bundle.
std::optional<platform::Json> JSONObjectWithPathForResource(std::string_view name, std::string_view type);

} // namespace rider
