#pragma once

// Text helpers for URLs and byte buffers that should be text. Any thread.

#include "platform/foundation/Forward.h"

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

} // namespace rider
