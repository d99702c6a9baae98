#include "platform/foundation/Json.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The library's own tree builder, stopped at the first array or object that would go deeper than
// kMaxJsonDepth. The parser itself keeps its nesting on the heap; only the tree it builds is
// dangerous, so the bound is applied while building, before anything deep exists.
class BoundedTreeBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

    explicit BoundedTreeBuilder(Json& result)
        : Base(result, /*allow_exceptions=*/false)
    {
    }

    bool start_object(std::size_t elements) { return enter() && Base::start_object(elements); }
    bool start_array(std::size_t elements) { return enter() && Base::start_array(elements); }
    bool end_object()
    {
        --m_depth;
        return Base::end_object();
    }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        m_error = describe(error.what());
        return Base::parse_error(position, token, error);
    }

    const std::string& error() const { return m_error; }

private:
    bool enter()
    {
        if (++m_depth <= kMaxJsonDepth)
            return true;
        m_error = "arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return false;
    }

    // The library's message without its "[json.exception.parse_error.101] " tag.
    static std::string describe(std::string_view message)
    {
        if (message.starts_with('[')) {
            if (auto end = message.find("] "); end != std::string_view::npos)
                message.remove_prefix(end + 2);
        }
        return std::string(message);
    }

    std::size_t m_depth { 0 };
    std::string m_error;
};

Error malformed(std::string why)
{
    return platformError(kPlatformErrorMalformed, "malformed JSON: " + std::move(why));
}

// A copy of `v` whose containers below `levels` levels are replaced by a marker text. Recurses at
// most `levels` deep.
Json truncatedCopy(const Json& v, std::size_t levels)
{
    if (!v.is_structured())
        return v;
    if (levels == 0)
        return "<nested too deeply>";
    Json copy = v.is_object() ? Json::object() : Json::array();
    if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            copy[it.key()] = truncatedCopy(it.value(), levels - 1);
    } else {
        for (const auto& element : v)
            copy.push_back(truncatedCopy(element, levels - 1));
    }
    return copy;
}

std::string dump(const Json& v, int indent)
{
    if (jsonDepth(v) > kMaxJsonDepth)
        return truncatedCopy(v, kMaxJsonDepth).dump(indent, ' ', false, Json::error_handler_t::replace);
    return v.dump(indent, ' ', false, Json::error_handler_t::replace);
}

} // namespace

Result<Json> parseJson(std::string_view text, bool requireContainer)
{
    Json value;
    BoundedTreeBuilder builder(value);
    if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, /*strict=*/true)
        || builder.is_errored()) {
        // Whatever was built before the stop is shallow, so it is freed without harm.
        return malformed(builder.error().empty() ? std::string("unreadable text") : builder.error());
    }
    if (requireContainer && !value.is_object() && !value.is_array())
        return malformed("the JSON text holds no object or array at its top level");
    return value;
}

std::size_t jsonDepth(const Json& v, std::size_t limit)
{
    // Each entry is a container and its depth; the walk stops as soon as one goes past `limit`.
    std::vector<std::pair<const Json*, std::size_t>> pending;
    std::size_t deepest = 0;
    if (v.is_structured())
        pending.emplace_back(&v, 1);
    while (!pending.empty()) {
        auto [container, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (deepest > limit)
            return limit + 1;
        for (const auto& child : *container) {
            if (child.is_structured())
                pending.emplace_back(&child, depth + 1);
        }
    }
    return deepest;
}

namespace {

// Objects of at most this many entries are searched from the first entry on.
constexpr std::size_t kSmallObjectEntries = 16;

// A key looked up in an object's map. Most keys of one object differ in their first byte, so the
// search compares that byte in place before it compares whole texts (a call for each entry it
// passes); the order is the map's own, bytes compared as unsigned.
struct JsonKeyProbe {
    std::string_view text;

    static int compare(std::string_view name, std::string_view key)
    {
        if (!name.empty() && !key.empty() && name.front() != key.front()) {
            const auto nameByte = static_cast<unsigned char>(name.front());
            const auto keyByte = static_cast<unsigned char>(key.front());
            return nameByte < keyByte ? -1 : 1;
        }
        return name.compare(key);
    }
    friend bool operator<(const std::string& name, const JsonKeyProbe& probe)
    {
        return compare(name, probe.text) < 0;
    }
    friend bool operator<(const JsonKeyProbe& probe, const std::string& name)
    {
        return compare(name, probe.text) > 0;
    }
};

// Eight (or four) bytes from `p`, as they lie.
std::uint64_t jsonKeyLoad8(const char* p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
std::uint32_t jsonKeyLoad4(const char* p)
{
    std::uint32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Whether `size` bytes at `a` and at `b` are the same, compared a word at a time in place: the
// found key is compared whole on every lookup, and a call to the library's comparison cost more
// than the comparison of a key's few words.
bool sameJsonKeyBytes(const char* a, const char* b, std::size_t size)
{
    if (size >= 8) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            if (jsonKeyLoad8(a + i) != jsonKeyLoad8(b + i))
                return false;
        }
        return jsonKeyLoad8(a + size - 8) == jsonKeyLoad8(b + size - 8); // The tail, overlapping.
    }
    if (size >= 4)
        return jsonKeyLoad4(a) == jsonKeyLoad4(b) && jsonKeyLoad4(a + size - 4) == jsonKeyLoad4(b + size - 4);
    for (std::size_t i = 0; i < size; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

// Whether an entry's name is `key`: the length and the two end bytes rule out most names of an
// object before their bytes are compared.
bool isJsonKey(const std::string& name, std::string_view key)
{
    if (name.size() != key.size())
        return false;
    if (key.empty())
        return true;
    return name.front() == key.front() && name.back() == key.back()
        && sameJsonKeyBytes(name.data(), key.data(), key.size());
}

} // namespace

const Json* jsonFind(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    // The map itself, not the library's checked iterators: models look up every key they parse.
    const auto& entries = object.get_ref<const Json::object_t&>();
    // Most objects of an answer are small (a path point, an image, a line item): walking their few
    // entries and comparing lengths first costs less than the tree's text comparisons.
    if (entries.size() <= kSmallObjectEntries) {
        for (const auto& [name, value] : entries) {
            if (isJsonKey(name, key))
                return &value;
        }
        return nullptr;
    }
    auto it = entries.find(JsonKeyProbe { key });
    return it == entries.end() ? nullptr : &it->second;
}

const char* jsonClassName(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::string:
        return "NSString";
    case Json::value_t::boolean:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "NSNumber";
    case Json::value_t::array:
        return "NSArray";
    case Json::value_t::object:
        return "NSDictionary";
    case Json::value_t::null:
        return "NSNull";
    default:
        return "NSObject";
    }
}

std::optional<std::int64_t> jsonInt64(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::boolean:
        return v.get<bool>() ? 1 : 0;
    case Json::value_t::number_integer:
        return v.get<std::int64_t>();
    case Json::value_t::number_unsigned:
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    case Json::value_t::number_float: {
        double d = v.get<double>();
        if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d <= -9.2233720368547758e18)
            return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> jsonDouble(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::boolean:
        return v.get<bool>() ? 1.0 : 0.0;
    case Json::value_t::number_integer:
        return static_cast<double>(v.get<std::int64_t>());
    case Json::value_t::number_unsigned:
        return static_cast<double>(v.get<std::uint64_t>());
    case Json::value_t::number_float:
        return v.get<double>();
    default:
        return std::nullopt;
    }
}

std::optional<bool> jsonBool(const Json& v)
{
    if (v.is_boolean())
        return v.get<bool>();
    if (auto d = jsonDouble(v))
        return *d != 0.0;
    return std::nullopt;
}

bool jsonEqual(const Json& a, const Json& b)
{
    if (jsonIsNumber(a) && jsonIsNumber(b)) {
        bool aInt = !a.is_number_float();
        bool bInt = !b.is_number_float();
        if (aInt && bInt) {
            // Compare integers exactly: doubles lose precision above 2^53.
            if (a.is_number_unsigned() || b.is_number_unsigned()) {
                auto au = a.is_number_unsigned() ? a.get<std::uint64_t>() : static_cast<std::uint64_t>(*jsonInt64(a));
                auto bu = b.is_number_unsigned() ? b.get<std::uint64_t>() : static_cast<std::uint64_t>(*jsonInt64(b));
                bool aNeg = !a.is_number_unsigned() && *jsonInt64(a) < 0;
                bool bNeg = !b.is_number_unsigned() && *jsonInt64(b) < 0;
                return aNeg == bNeg && au == bu;
            }
            return *jsonInt64(a) == *jsonInt64(b);
        }
        return *jsonDouble(a) == *jsonDouble(b);
    }
    if (a.type() != b.type())
        return false;
    if (a.is_array()) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!jsonEqual(a[i], b[i]))
                return false;
        }
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !jsonEqual(it.value(), *other))
                return false;
        }
        return true;
    }
    return a == b;
}

std::string jsonCompact(const Json& v)
{
    return dump(v, -1);
}

std::string jsonPretty(const Json& v)
{
    return dump(v, 2);
}

} // namespace platform
