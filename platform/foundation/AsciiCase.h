#pragma once

// Case mapping of the ASCII letters only, for the machine's own words: protocol tokens, header
// names, URL schemes and hosts, country and language codes, hexadecimal digests. Every other byte
// stays as it is whatever the locale, so an "I" never becomes a Turkish dotless "ı" and a token
// compares the same on every device. Text that a rider reads is cased by platform::Locale
// instead. Any thread.
//
//   platform::asciiLowercase("Content-Type");                  // "content-type"
//   platform::equalIgnoringAsciiCase(url.scheme(), "https");

#include <algorithm>
#include <string>
#include <string_view>

namespace platform {

constexpr char asciiLowercase(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr char asciiUppercase(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string asciiLowercase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiLowercase(c);
    return out;
}

inline std::string asciiUppercase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = asciiUppercase(c);
    return out;
}

constexpr bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return asciiLowercase(x) == asciiLowercase(y); });
}

constexpr bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && equalIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

} // namespace platform
