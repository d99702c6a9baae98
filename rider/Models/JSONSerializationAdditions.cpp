/*
 * Converts between JSON values and text, turning failures into nullopt. Writing checks for a
 * container at the top, then the nesting depth, then the values inside, before any text is
 * produced; the depth check must precede the walk over the values because that walk is recursive.
 * Reading leaves the parsing to platform::parseJson, and its variants differ in where the text
 * comes from and whether a failure is logged.
 */
#include "rider/Models/JSONSerializationAdditions.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "rider/Models/RQLogSink.h"

#include <cmath>

namespace rider {

using platform::Json;

namespace {

// What can be written as JSON at all: containers at the top, finite numbers throughout. Called
// only on values no deeper than platform::kMaxJsonDepth, so the recursion is bounded.
bool isWritable(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::object:
        for (const auto& item : value.items()) {
            if (!isWritable(item.value()))
                return false;
        }
        return true;
    case Json::value_t::array:
        for (const auto& item : value) {
            if (!isWritable(item))
                return false;
        }
        return true;
    case Json::value_t::number_float:
        // The library would write NaN or infinity as null without an error, so such a number is
        // refused here and not silently changed.
        return std::isfinite(value.get<double>());
    case Json::value_t::null:
    case Json::value_t::string:
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return true;
    default:
        // What remains are the library's binary and discarded kinds, which have no JSON text form.
        return false;
    }
}

// The library's message without its "[json.exception.parse_error.101] " tag.
std::string describe(const std::exception& error)
{
    std::string_view message = error.what();
    if (message.starts_with('[')) {
        // For "[json.exception.type_error.316] invalid UTF-8 byte" this drops everything through
        // the bracket and the space, leaving "invalid UTF-8 byte". A message without "] " stays
        // whole.
        if (auto end = message.find("] "); end != std::string_view::npos)
            message.remove_prefix(end + 2);
    }
    return std::string(message);
}

} // namespace

std::optional<std::string> stringWithJSONObject(const Json& object)
{
    if (!(object.is_object() || object.is_array()))
        return std::nullopt;
    if (platform::jsonDepth(object) > platform::kMaxJsonDepth) {
        RQLogLine("Error creating JSON Data (arrays and objects nested deeper than "
            + std::to_string(platform::kMaxJsonDepth) + " levels)");
        return std::nullopt;
    }
    if (!isWritable(object))
        return std::nullopt;
    try {
        // Indents by two spaces and leaves non-ASCII characters unescaped. The strict handler
        // makes invalid UTF-8 throw, where other handlers would replace or drop the bytes; the
        // catch turns that into a log line and none.
        return object.dump(2, ' ', false, Json::error_handler_t::strict);
    } catch (const Json::exception& error) {
        RQLogLine("Error creating JSON Data (" + describe(error) + ")");
        return std::nullopt;
    }
}

std::optional<Json> JSONObjectWithString(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    auto value = platform::parseJson(*text);
    if (!value) {
        RQLogLine("Error creating JSON object (" + value.error().localizedDescription + ")");
        return std::nullopt;
    }
    return std::move(*value);
}

std::optional<Json> JSONObjectWithPathForResource(
    std::string_view name, std::string_view type, const platform::Bundle& bundle)
{
    auto contents = bundle.readResource(name, type);
    if (!contents)
        return std::nullopt;
    auto value = platform::parseJson(*contents);
    if (!value)
        return std::nullopt;
    return std::move(*value);
}

std::optional<Json> JSONObjectWithPathForResource(std::string_view name, std::string_view type)
{
    return JSONObjectWithPathForResource(name, type, platform::Bundle::main());
}

} // namespace rider
