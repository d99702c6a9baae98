#pragma once

// A compiled regular expression with ICU's syntax and semantics, matched against UTF-8 text.
// Every match reports its ranges twice: as byte offsets into the UTF-8 text, for slicing our
// std::string, and as UTF-16 code-unit ranges, which is how the phone platform counts positions
// (attributed-text spans are given that way). A plain value; any thread, copies are cheap.
//
//   auto bold = platform::RegularExpression::create(R"(\*\*(.+?)\*\*)");
//   for (const auto& m : bold->matches("a **b** c"))
//       m.group(1)->text;                                   // "b"
//   bold->stringByReplacingMatches("a **b** c", "<$1>");   // "a <b> c"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class RegularExpression {
public:
    enum class Options : unsigned {
        None = 0,
        CaseInsensitive = 1 << 0,
        DotMatchesLineSeparators = 1 << 1, // "." also matches line breaks.
        AnchorsMatchLines = 1 << 2, // "^" and "$" also match at each line's start and end.
        IgnoreMetacharacters = 1 << 3, // The pattern is literal text.
    };

    struct Range {
        std::size_t location { 0 };
        std::size_t length { 0 };
        std::size_t end() const { return location + length; }
        bool operator==(const Range&) const = default;
    };

    // What one group of a match covered.
    struct Group {
        Range bytes; // Into the UTF-8 text.
        Range utf16; // In UTF-16 code units.
        std::string text;
    };

    struct Match {
        // The whole match first, then each capture group in pattern order; a group that did not
        // take part in the match is nullopt.
        std::vector<std::optional<Group>> groups;

        const Group& whole() const { return *groups.front(); }
        // Group `index`, or nullopt when it did not take part or does not exist.
        const std::optional<Group>& group(std::size_t index) const;
    };

    // The compiled pattern, or nullopt when it is not valid; `error`, when given, then receives
    // the reason ("U_REGEX_MISMATCHED_PAREN at offset 4"). Patterns may come from user data,
    // so a bad one is an answer, not an exception.
    static std::optional<RegularExpression> create(
        std::string_view pattern, Options = Options::None, std::string* error = nullptr);
    ~RegularExpression();

    const std::string& pattern() const;
    Options options() const;
    std::size_t numberOfCaptureGroups() const;

    std::optional<Match> firstMatch(std::string_view text) const;
    // Every match, left to right, not overlapping; an empty match never repeats at one place.
    std::vector<Match> matches(std::string_view text) const;
    std::size_t numberOfMatches(std::string_view text) const;

    // `text` with each match replaced by `templateString`, in which "$0" is the whole match and
    // "$1"... the groups (digits are read while they still name a group; a group that did not
    // take part or does not exist gives nothing), and "\" makes the next character literal.
    std::string stringByReplacingMatches(std::string_view text, std::string_view templateString) const;

private:
    struct Impl; // The compiled ICU pattern; immutable, so copies share it.
    explicit RegularExpression(std::shared_ptr<const Impl>);
    std::shared_ptr<const Impl> m_impl;
};

constexpr RegularExpression::Options operator|(RegularExpression::Options a, RegularExpression::Options b)
{
    return static_cast<RegularExpression::Options>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool operator&(RegularExpression::Options a, RegularExpression::Options b)
{
    return (static_cast<unsigned>(a) & static_cast<unsigned>(b)) != 0;
}

} // namespace platform
