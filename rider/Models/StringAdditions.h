#pragma once

// Text helpers for URLs, byte buffers that should be text and marked texts. Any thread.

#include "platform/foundation/Forward.h"

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace rider {

// `text` percent-escaped for use as one URL component (a query value, a path segment): its UTF-8
// bytes with upper-case hexadecimal digits. Only ASCII letters, digits, "-", "." and "_" stay as
// they are; everything else, "~" included, is escaped.
std::string RQURLEncodedString(std::string_view text);

// `text` without its leading "http://", "https://" and "www.", each tried once in that order and
// compared without regard to case: "HTTPS://www.tavo.com" gives "tavo.com", but
// "www.http://x" only loses "www.". None in, none out.
std::optional<std::string> RQStringByRemovingURLPrefix(std::optional<std::string_view> text);

// Whether `bytes` are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool RQIsValidUTF8(std::string_view bytes);

// The text a value of the service shows as where it names something (an id as a key, say): a text
// as it is, a number in plain decimal notation ("8", "8.5"), anything else as compact JSON.
std::string RQTextOfValue(const platform::Json& value);

// A stretch of text. Positions count bytes of the UTF-8 text, as attributed strings do, so a range
// found here styles the same characters there.
struct RQTextRange {
    std::size_t location { 0 };
    std::size_t length { 0 };

    bool operator==(const RQTextRange&) const = default;
};

// The location of a range that was not found.
inline constexpr std::size_t kRQNotFound = std::numeric_limits<std::size_t>::max();

// For a text with a marked part, such as a localized "Read our [terms]": removes the first start
// marker and then the first end marker after it, and returns the range of what lay between them,
// in the text as it is afterwards ("Read our terms", {9, 5}). When either marker is missing, or the
// end marker appears only before the start marker, the result is {kRQNotFound, 0}; a marker that
// was found is removed all the same. Empty markers are never found.
RQTextRange removeEntityStartString(
    std::string& text, std::string_view startMarker, std::string_view endMarker);

} // namespace rider
