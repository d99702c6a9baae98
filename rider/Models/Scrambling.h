#pragma once

// A reversible scrambling of short texts, so that a few names need not sit in the program as
// plain text, and the MD5 digest of a text as the service expects it. Any thread.
//
//   auto stored = RQScrambleString("partner");     // Base64 text
//   RQUnscrambleString(stored);                    // "partner"
//
// Scrambling is no encryption: the key is in the program. It only keeps the texts out of a plain
// search of the binary.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rider {

// Combines byte i with key byte (i modulo 64) by exclusive or, in place. Applying it twice gives
// the bytes back.
void RQScrambleBytes(std::span<char> bytes);

// The Base64 text of the scrambled UTF-8 bytes of `plain`; "" for "".
std::string RQScrambleString(std::string_view plain);
// The plain text back; nullopt when `scrambled` is not Base64 or its bytes are not UTF-8.
std::optional<std::string> RQUnscrambleString(std::string_view scrambled);

// The MD5 digest of the text's bytes up to its first zero byte, as 32 upper-case hexadecimal
// digits.
std::string RQMD5HexString(std::string_view text);

} // namespace rider
