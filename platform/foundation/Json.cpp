#include "platform/foundation/Json.h"

#include <algorithm>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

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

// The same bytes as numbers that order as the bytes do, the first byte the most significant.
std::uint64_t jsonKeyOrdered(std::uint64_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap64(word);
    return word;
}
std::uint32_t jsonKeyOrdered(std::uint32_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        return __builtin_bswap32(word);
    return word;
}

// -1, 0 or 1 as the first `size` bytes at `a` order before, the same as or after those at `b`,
// bytes compared as unsigned. The search of a map passes several names that share their first
// letters ("pickupLocation", "pickupEta"), and a call to the library's comparison for each cost
// more than comparing their few words in place.
int compareJsonKeyBytes(const char* a, const char* b, std::size_t size)
{
    const auto order = [](auto x, auto y) { return x < y ? -1 : 1; };
    if (size >= 8) {
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            const auto x = jsonKeyLoad8(a + i);
            const auto y = jsonKeyLoad8(b + i);
            if (x != y)
                return order(jsonKeyOrdered(x), jsonKeyOrdered(y));
        }
        if (i == size)
            return 0;
        // The tail, overlapping bytes already found equal: its first difference is the first one.
        const auto x = jsonKeyLoad8(a + size - 8);
        const auto y = jsonKeyLoad8(b + size - 8);
        return x == y ? 0 : order(jsonKeyOrdered(x), jsonKeyOrdered(y));
    }
    if (size >= 4) {
        auto x = jsonKeyLoad4(a);
        auto y = jsonKeyLoad4(b);
        if (x == y) {
            x = jsonKeyLoad4(a + size - 4);
            y = jsonKeyLoad4(b + size - 4);
            if (x == y)
                return 0;
        }
        return order(jsonKeyOrdered(x), jsonKeyOrdered(y));
    }
    for (std::size_t i = 0; i < size; ++i) {
        const auto x = static_cast<unsigned char>(a[i]);
        const auto y = static_cast<unsigned char>(b[i]);
        if (x != y)
            return order(x, y);
    }
    return 0;
}

// A key looked up in an object's map, or a member's name placed in it, in the map's own order
// (bytes compared as unsigned, a text before any longer text it begins). Most names of one object
// differ in their first byte, which is compared before the rest.
struct JsonKeyProbe {
    std::string_view text;

    static int compare(std::string_view name, std::string_view key)
    {
        if (!name.empty() && !key.empty() && name.front() != key.front()) {
            const auto nameByte = static_cast<unsigned char>(name.front());
            const auto keyByte = static_cast<unsigned char>(key.front());
            return nameByte < keyByte ? -1 : 1;
        }
        if (const int bytes = compareJsonKeyBytes(name.data(), key.data(), std::min(name.size(), key.size())))
            return bytes;
        return name.size() == key.size() ? 0 : (name.size() < key.size() ? -1 : 1);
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

// A strict reader of JSON text as the library reads it (an optional UTF-8 byte order mark, no
// comments, well-formed UTF-8 only, the later of two equal names kept), building the library's
// values directly. Every answer of the service passes here, and the library's lexer, which takes
// the text a character at a time through an adapter, cost more than building the tree; this one
// scans the bytes in place. The values are the library's to the bit: integers without a sign are
// unsigned, negative ones signed, fractions, exponents and integers too large for 64 bits are
// doubles read by strtod in the C locale, and a double that overflows is refused.
class JsonTextReader {
public:
    explicit JsonTextReader(std::string_view text)
        : m_begin(text.data())
        , m_p(text.data())
        , m_end(text.data() + text.size())
    {
    }

    // The value of the whole text, or false with error() saying why. Arrays and objects nest
    // through a stack of open containers, not recursion, and never deeper than kMaxJsonDepth.
    bool read(Json& result);
    const std::string& error() const { return m_error; }

private:
    struct Open {
        Json* container;
        bool isObject;
    };

    bool fail(std::string_view why);
    void skipWhitespace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    // Makes the slot of an array's next element or of an object's next member (reading its name).
    bool nextSlot(const Open& open, Json*& slot);
    bool readString(std::string& out);
    bool readEscape(std::string& out);
    bool readHex4(std::uint32_t& unit);
    bool readNumber(Json& slot);
    bool readLiteral(std::string_view literal);

    const char* m_begin;
    const char* m_p;
    const char* m_end;
    std::vector<Open> m_open;
    std::string m_name;
    std::string m_error;
};

bool JsonTextReader::fail(std::string_view why)
{
    if (m_error.empty())
        m_error = "syntax error at byte " + std::to_string(m_p - m_begin) + ": " + std::string(why);
    return false;
}

bool JsonTextReader::read(Json& result)
{
    if (m_p != m_end && static_cast<unsigned char>(*m_p) == 0xEF) {
        if (m_end - m_p < 3 || static_cast<unsigned char>(m_p[1]) != 0xBB || static_cast<unsigned char>(m_p[2]) != 0xBF)
            return fail("invalid byte order mark");
        m_p += 3;
    }
    Json* slot = &result;
    for (;;) {
        skipWhitespace();
        if (m_p == m_end)
            return fail("a value was expected, the text ended");
        const char c = *m_p;
        if (c == '{' || c == '[') {
            if (m_open.size() >= kMaxJsonDepth) {
                m_error = "arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
                return false;
            }
            const bool isObject = c == '{';
            *slot = isObject ? Json(Json::value_t::object) : Json(Json::value_t::array);
            m_open.push_back({ slot, isObject });
            ++m_p;
            skipWhitespace();
            if (m_p == m_end || *m_p != (isObject ? '}' : ']')) {
                if (!nextSlot(m_open.back(), slot))
                    return false;
                continue;
            }
            ++m_p; // Empty: closed at once, a complete value of its parent.
            m_open.pop_back();
        } else if (c == '"') {
            *slot = Json(Json::value_t::string);
            if (!readString(slot->get_ref<std::string&>()))
                return false;
        } else if (c == 't') {
            *slot = true;
            if (!readLiteral("true"))
                return false;
        } else if (c == 'f') {
            *slot = false;
            if (!readLiteral("false"))
                return false;
        } else if (c == 'n') {
            *slot = nullptr;
            if (!readLiteral("null"))
                return false;
        } else if (!readNumber(*slot)) {
            return false;
        }
        // A complete value: the next element or member of the innermost open container, or its
        // close (which completes that container in turn).
        for (;;) {
            if (m_open.empty()) {
                skipWhitespace();
                // A NUL byte ends the text, as the library has it for texts kept as C strings.
                if (m_p != m_end && *m_p != '\0')
                    return fail("more text after the value");
                return true;
            }
            const Open& open = m_open.back();
            skipWhitespace();
            if (m_p == m_end)
                return fail(open.isObject ? "an object was not closed" : "an array was not closed");
            if (*m_p == ',') {
                ++m_p;
                if (!nextSlot(open, slot))
                    return false;
                break;
            }
            if (*m_p != (open.isObject ? '}' : ']'))
                return fail(open.isObject ? "',' or '}' was expected" : "',' or ']' was expected");
            ++m_p;
            m_open.pop_back();
        }
    }
}

bool JsonTextReader::nextSlot(const Open& open, Json*& slot)
{
    if (!open.isObject) {
        auto& elements = open.container->get_ref<Json::array_t&>();
        slot = &elements.emplace_back();
        return true;
    }
    skipWhitespace();
    if (m_p == m_end || *m_p != '"')
        return fail("a member's name was expected");
    m_name.clear();
    if (!readString(m_name))
        return false;
    skipWhitespace();
    if (m_p == m_end || *m_p != ':')
        return fail("':' was expected after a member's name");
    ++m_p;
    auto& members = open.container->get_ref<Json::object_t&>();
    // A member in order goes at the end, in constant time; any other is placed by a search that
    // compares first bytes in place, since most names of an object differ there and answers list
    // their members in no particular order. A repeated name keeps its entry and takes the later
    // value.
    const JsonKeyProbe name { m_name };
    auto at = members.end();
    if (!members.empty() && !(members.rbegin()->first < name)) {
        at = members.lower_bound(name);
        if (at != members.end() && !(name < at->first)) {
            slot = &at->second;
            return true;
        }
    }
    slot = &members.emplace_hint(at, m_name, Json())->second;
    return true;
}

bool JsonTextReader::readLiteral(std::string_view literal)
{
    if (static_cast<std::size_t>(m_end - m_p) < literal.size() || std::memcmp(m_p, literal.data(), literal.size()) != 0)
        return fail("invalid literal");
    m_p += literal.size();
    return true;
}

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

// The top bit of each of the eight bytes of `word` that is zero. A byte above a zero one may be
// flagged too (the subtraction borrows), but the lowest flagged byte is always a zero one.
constexpr std::uint64_t jsonTextZeroBytes(std::uint64_t word)
{
    return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

// Eight bytes read into a word keep their memory order from the lowest bits up.
static_assert(std::endian::native == std::endian::little, "the string scan reads words little-endian");

// The top bit of each of the eight bytes of `word` (in memory order from the lowest) that a
// string's plain run stops at: a quote, a backslash, a control character or a byte of a UTF-8
// sequence. As above, only the lowest flagged byte is certain, which is the one the reader needs.
constexpr std::uint64_t jsonTextStopBytes(std::uint64_t word)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t high = 0x8080808080808080ull;
    const std::uint64_t control = (word - 0x20 * ones) & ~word & high;
    return (word & high) | control | jsonTextZeroBytes(word ^ ('"' * ones)) | jsonTextZeroBytes(word ^ ('\\' * ones));
}

// How many bytes of well-formed UTF-8 start at `p` (lead byte `lead` >= 0x80), or 0.
std::size_t jsonTextUtf8Length(const unsigned char* p, const unsigned char* end, unsigned char lead)
{
    auto continuation = [](unsigned char byte, unsigned char low, unsigned char high) {
        return byte >= low && byte <= high;
    };
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && continuation(p[1], 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // No overlong forms (E0) and no encoded surrogates (ED).
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        return left >= 3 && continuation(p[1], low, high) && continuation(p[2], 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // Nothing overlong (F0) and nothing past U+10FFFF (F4).
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && continuation(p[1], low, high) && continuation(p[2], 0x80, 0xBF)
                && continuation(p[3], 0x80, 0xBF)
            ? 4
            : 0;
    }
    return 0;
}

void jsonTextAppendUtf8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

// The C locale, whatever the process's: a number's decimal point is always '.'.
locale_t jsonTextCLocale()
{
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t {});
    return locale;
}

bool JsonTextReader::readString(std::string& out)
{
    ++m_p; // The opening quote.
    const char* run = m_p;
    for (;;) {
        // Eight bytes at a time up to the first that stops the run, found in place rather than
        // by a loop over the word's bytes.
        while (m_end - m_p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, m_p, sizeof word);
            if (const std::uint64_t stops = jsonTextStopBytes(word)) {
                m_p += std::countr_zero(stops) / 8;
                break;
            }
            m_p += 8;
        }
        if (m_p == m_end)
            return fail("a text was not closed");
        const auto byte = static_cast<unsigned char>(*m_p);
        if (byte == '"') {
            out.append(run, m_p);
            ++m_p;
            return true;
        }
        if (byte == '\\') {
            out.append(run, m_p);
            if (!readEscape(out))
                return false;
            run = m_p;
        } else if (byte < 0x20) {
            return fail("a control character in a text must be escaped");
        } else if (byte < 0x80) {
            ++m_p;
        } else {
            const auto length = jsonTextUtf8Length(
                reinterpret_cast<const unsigned char*>(m_p), reinterpret_cast<const unsigned char*>(m_end), byte);
            if (length == 0)
                return fail("invalid UTF-8 in a text");
            m_p += length;
        }
    }
}

bool JsonTextReader::readHex4(std::uint32_t& unit)
{
    if (m_end - m_p < 4)
        return fail("'\\u' must be followed by four hexadecimal digits");
    unit = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = *m_p++;
        unit <<= 4;
        if (c >= '0' && c <= '9')
            unit |= static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            unit |= static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            unit |= static_cast<std::uint32_t>(c - 'A' + 10);
        else
            return fail("'\\u' must be followed by four hexadecimal digits");
    }
    return true;
}

bool JsonTextReader::readEscape(std::string& out)
{
    ++m_p; // The backslash.
    if (m_p == m_end)
        return fail("a text was not closed");
    const char c = *m_p++;
    switch (c) {
    case '"':
    case '\\':
    case '/':
        out.push_back(c);
        return true;
    case 'b':
        out.push_back('\b');
        return true;
    case 'f':
        out.push_back('\f');
        return true;
    case 'n':
        out.push_back('\n');
        return true;
    case 'r':
        out.push_back('\r');
        return true;
    case 't':
        out.push_back('\t');
        return true;
    case 'u':
        break;
    default:
        return fail("invalid escape in a text");
    }
    std::uint32_t unit = 0;
    if (!readHex4(unit))
        return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return fail("a low surrogate must follow a high one");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        std::uint32_t low = 0;
        if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
            return fail("a high surrogate must be followed by a low one");
        m_p += 2;
        if (!readHex4(low))
            return false;
        if (low < 0xDC00 || low > 0xDFFF)
            return fail("a high surrogate must be followed by a low one");
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    jsonTextAppendUtf8(out, unit);
    return true;
}

bool JsonTextReader::readNumber(Json& slot)
{
    const char* start = m_p;
    const bool negative = *m_p == '-';
    if (negative)
        ++m_p;
    auto isDigit = [this] { return m_p != m_end && *m_p >= '0' && *m_p <= '9'; };
    if (!isDigit())
        return fail(negative ? "a digit was expected after '-'" : "a value was expected");
    // The integer part, accumulated while it fits in 64 bits.
    std::uint64_t magnitude = 0;
    bool fits = true;
    if (*m_p == '0') {
        ++m_p;
    } else {
        while (isDigit()) {
            const auto digit = static_cast<std::uint64_t>(*m_p - '0');
            if (magnitude > (UINT64_MAX - digit) / 10)
                fits = false;
            else
                magnitude = magnitude * 10 + digit;
            ++m_p;
        }
    }
    bool integral = true;
    if (m_p != m_end && *m_p == '.') {
        ++m_p;
        if (!isDigit())
            return fail("a digit was expected after '.'");
        while (isDigit())
            ++m_p;
        integral = false;
    }
    if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
        ++m_p;
        if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
            ++m_p;
        if (!isDigit())
            return fail("a digit was expected in the exponent");
        while (isDigit())
            ++m_p;
        integral = false;
    }
    if (integral && fits) {
        if (!negative) {
            slot = static_cast<Json::number_unsigned_t>(magnitude);
            return true;
        }
        constexpr auto kLargestMagnitude = static_cast<std::uint64_t>(INT64_MAX) + 1;
        if (magnitude <= kLargestMagnitude) {
            slot = magnitude == kLargestMagnitude ? INT64_MIN : -static_cast<std::int64_t>(magnitude);
            return true;
        }
    }
    // strtod wants a terminated text; numbers are short, so a small buffer almost always serves.
    const auto length = static_cast<std::size_t>(m_p - start);
    char small[64];
    std::string large;
    const char* text = small;
    if (length < sizeof small) {
        std::memcpy(small, start, length);
        small[length] = '\0';
    } else {
        large.assign(start, length);
        text = large.c_str();
    }
    const double value = strtod_l(text, nullptr, jsonTextCLocale());
    if (!std::isfinite(value)) {
        m_p = start;
        return fail("number overflow");
    }
    slot = value;
    return true;
}

} // namespace

Result<Json> parseJson(std::string_view text, bool requireContainer)
{
    Json value;
    JsonTextReader reader(text);
    if (!reader.read(value)) // Whatever was built before the stop is shallow, so it is freed without harm.
        return malformed(reader.error());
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
constexpr std::size_t kSmallObjectEntries = 4;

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
    // The smallest objects (a coordinate, a surge) are walked, comparing lengths first. Beyond a
    // few entries the walk's steps from node to node, each a call and a chain of loads, cost more
    // time than the tree's search, which visits a handful of nodes and compares first bytes.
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
