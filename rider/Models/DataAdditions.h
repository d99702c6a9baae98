#pragma once

// Byte buffers as text: upper-case hexadecimal (push tokens, identifiers shown to employees) and
// Base64 (scrambled texts, photo uploads). A std::string here holds bytes. Any thread.

#include <optional>
#include <string>
#include <string_view>

namespace rider {

// Each byte as two upper-case hexadecimal digits, in order, without separators: 0x0A 0xFF gives
// "0AFF"; no bytes give "".
std::string tavoHexString(std::string_view bytes);

// Standard Base64 ("+/" alphabet, "=" padding, no line breaks).
std::string base64EncodedString(std::string_view bytes);

// The bytes of Base64 text, read leniently as texts pasted from mail and logs need: white space
// and "=" are skipped wherever they stand, and a last group of two or three characters gives one
// or two bytes. Any other character outside the alphabet, or a last group of a single character,
// gives nullopt.
std::optional<std::string> dataWithBase64EncodedString(std::string_view text);

} // namespace rider
