#pragma once

// Message digests, hexadecimal text and Base64 over byte strings. A std::string here holds bytes,
// not necessarily text. Thread-safe.
//
//   platform::md5Hex("abc");                         // "900150983cd24fb0d6963f7d28e17f72"
//   platform::hexEncode(platform::md5("abc"), true); // the same digits in upper case
//   platform::base64Decode("YWJj");                  // "abc"; nullopt for malformed text

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Raw digests (16, 20 and 32 bytes) and their lower-case hexadecimal text.
std::string md5(std::string_view bytes);
std::string md5Hex(std::string_view bytes);
std::string sha1(std::string_view bytes);
std::string sha1Hex(std::string_view bytes);
std::string sha256(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

// Two hexadecimal digits per byte, in order, without separators.
std::string hexEncode(std::string_view bytes, bool upperCase = false);

// Standard alphabet ("+/"), "=" padding, no line breaks.
std::string base64Encode(std::string_view bytes);
// The bytes of Base64 text. White space (spaces, tabs, line breaks) is skipped wherever it
// stands, and missing padding is accepted; any other character outside the alphabet, "=" anywhere
// but at the end, too much padding, or a last group of a single character gives nullopt.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace platform
