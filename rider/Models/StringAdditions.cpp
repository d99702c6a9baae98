/*
 * Escapes, trims, checks and unmarks text, working on its bytes. The public functions share no
 * changing state and do not call one another, so they can be used in any order. Only
 * removeEntityStartString changes its argument; the others return a new value.
 */
#include "rider/Models/StringAdditions.h"

#include "platform/foundation/AsciiCase.h"
#include "platform/foundation/Json.h"
#include "rider/Models/RQFareRateLineItem.h"

#include <array>
#include <cstdint>

namespace rider {

namespace {

bool staysUnescaped(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_';
}

} // namespace

std::string RQURLEncodedString(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (char ch : text) {
        // Where char is signed, a byte from 0x80 up would be negative and c >> 4 would index
        // outside kHex. For 0xE9 the two digits are "E" and "9".
        auto c = static_cast<unsigned char>(ch);
        if (staysUnescaped(c)) {
            escaped += ch;
        } else {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 0x0F];
        }
    }
    return escaped;
}

std::optional<std::string> RQStringByRemovingURLPrefix(std::optional<std::string_view> text)
{
    if (!text)
        return std::nullopt;
    std::string_view rest = *text;
    for (std::string_view prefix : { "http://", "https://", "www." }) {
        if (platform::startsWithIgnoringAsciiCase(rest, prefix))
            rest.remove_prefix(prefix.size());
    }
    return std::string(rest);
}

bool RQIsValidUTF8(std::string_view bytes)
{
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t codePoint;
        // The lead byte gives the length and the top bits of the code point. 0xC0 and 0xC1 fall
        // through to the rejection because they could only begin overlong two-byte forms, so the
        // overlong test below needs lengths 3 and 4 only.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            codePoint = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            codePoint = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            codePoint = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before bytes[i + k] could
        // read past it.
        if (n - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point.
        if ((length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000) || codePoint > 0x10FFFF
            || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string RQTextOfValue(const platform::Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (platform::jsonIsNumber(value))
        return RQFareRateLineItem::decimalTextOfNumber(value);
    return platform::jsonCompact(value);
}

RQTextRange removeEntityStartString(
    std::string& text, std::string_view startMarker, std::string_view endMarker)
{
    constexpr RQTextRange notFound { kRQNotFound, 0 };
    std::size_t start = startMarker.empty() ? std::string::npos : text.find(startMarker);
    if (start != std::string::npos)
        text.erase(start, startMarker.size());
    // Only after the start marker: an end marker before it would give a range that runs backwards.
    std::size_t end = endMarker.empty() ? std::string::npos
                                        : text.find(endMarker, start == std::string::npos ? 0 : start);
    if (end != std::string::npos)
        text.erase(end, endMarker.size());
    if (start == std::string::npos || end == std::string::npos)
        return notFound;
    // The search for the end began at start, so the difference cannot wrap. "Read our [terms]" has
    // start 9 and, with "[" gone, "]" at 14, hence length 5. Adjacent markers give length 0 at a
    // real location, so only the location tells a miss.
    return { start, end - start };
}

} // namespace rider
