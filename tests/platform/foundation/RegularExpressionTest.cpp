/*
 * Pins down how RegularExpression reports matches, applies options, fills in replacement
 * templates, rejects bad patterns and behaves when threads share it. Patterns that must be valid
 * go through compile(), which turns a rejection into an exception, while the rejection test calls
 * create() itself. Positions are checked in UTF-8 bytes and in UTF-16 units, on texts with
 * characters for which the two counts differ. A Range is a start and a length, not a start and an
 * end.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/RegularExpression.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tavo::test;
using platform::RegularExpression;
using Options = RegularExpression::Options;
using Range = RegularExpression::Range;

namespace {

// A rejected pattern throws with its reason, so a typo in a test pattern fails that test with a
// readable message instead of dereferencing an empty optional.
RegularExpression compile(std::string_view pattern, Options options = Options::None)
{
    std::string error;
    auto regex = RegularExpression::create(pattern, options, &error);
    if (!regex)
        throw std::runtime_error("bad test pattern: " + error);
    return *regex;
}

std::vector<std::string> matchedTexts(const RegularExpression& regex, std::string_view text)
{
    std::vector<std::string> texts;
    for (const auto& match : regex.matches(text))
        texts.push_back(match.whole().text);
    return texts;
}

} // namespace

class RegularExpressionTest : public PlatformTest { };

TEST_F(RegularExpressionTest, ReportsByteAndUtf16RangesInNonAsciiText)
{
    // "ü" is two bytes and one UTF-16 unit; the taxi is four bytes and two units (a surrogate pair).
    const std::string text = "Zürich 🚕 road";
    auto regex = compile(R"((\p{L}+) (\S+) (r)(x)?)");
    auto match = regex.firstMatch(text);
    ASSERT_TRUE(match);
    ASSERT_EQ(match->groups.size(), 5u);

    EXPECT_EQ(match->whole().text, "Zürich 🚕 r");
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    // Bytes: 7 for the word, 1 for the space, 4 for the taxi, 1 for the space and 1 for the r make
    // 14. UTF-16 units: 6 + 1 + 2 + 1 + 1 = 11.
    EXPECT_EQ(match->whole().bytes, (Range { 0, 14 }));
    EXPECT_EQ(match->whole().utf16, (Range { 0, 11 }));

    EXPECT_EQ(match->group(1)->text, "Zürich");
    EXPECT_EQ(match->group(1)->bytes, (Range { 0, 7 }));
    EXPECT_EQ(match->group(1)->utf16, (Range { 0, 6 }));

    EXPECT_EQ(match->group(2)->text, "🚕");
    EXPECT_EQ(match->group(2)->bytes, (Range { 8, 4 }));
    EXPECT_EQ(match->group(2)->utf16, (Range { 7, 2 }));

    EXPECT_EQ(match->group(3)->bytes, (Range { 13, 1 }));
    EXPECT_EQ(match->group(3)->utf16, (Range { 10, 1 }));

    // A group that did not take part, and one that does not exist.
    EXPECT_EQ(match->group(4), std::nullopt);
    EXPECT_EQ(match->group(5), std::nullopt);
}

TEST_F(RegularExpressionTest, FindsEveryMatchInOrder)
{
    auto words = compile(R"(\w+)");
    EXPECT_EQ(matchedTexts(words, "Zürich 🚕 road, São Paulo"),
        (std::vector<std::string> { "Zürich", "road", "São", "Paulo" }));
    EXPECT_EQ(words.numberOfMatches("Zürich 🚕 road, São Paulo"), 4u);
    EXPECT_EQ(words.numberOfMatches(""), 0u);
    EXPECT_EQ(words.firstMatch("🚕 ..."), std::nullopt);

    // The lazy .+? stops at the nearest closing asterisks. A greedy .+ would run from the first
    // bold part to the end of the second and give one match.
    auto bold = compile(R"(\*\*(.+?)\*\*)");
    auto found = bold.matches("Pick up **Anna** at **5 min**");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].group(1)->text, "Anna");
    EXPECT_EQ(found[1].group(1)->text, "5 min");
    EXPECT_EQ(found[1].whole().utf16, (Range { 20, 9 }));
}

TEST_F(RegularExpressionTest, EmptyMatchesAdvanceOneCharacterAtATime)
{
    auto empty = compile("x*");
    // The pattern matches the empty string at each position, so the search has to move on by
    // itself or it would find the same spot forever. It moves by whole characters: units 0 and 1,
    // then 3, because 2 lies between the halves of the surrogate pair. The end of the text is a
    // match position too.
    auto found = empty.matches("a🚕");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].whole().utf16, (Range { 0, 0 }));
    EXPECT_EQ(found[1].whole().utf16, (Range { 1, 0 }));
    EXPECT_EQ(found[2].whole().utf16, (Range { 3, 0 }));
    EXPECT_EQ(found[2].whole().bytes, (Range { 5, 0 }));
}

TEST_F(RegularExpressionTest, AppliesItsOptions)
{
    struct Case {
        const char* pattern;
        Options options;
        const char* text;
        std::size_t matches;
    };
    // In the anchor cases \w cannot cross the newline, so without AnchorsMatchLines no run of word
    // characters spans the whole text and the count is 0. With it, each of the two lines matches.
    const Case cases[] = {
        { "zürich", Options::None, "ZÜRICH zürich", 1 },
        { "zürich", Options::CaseInsensitive, "ZÜRICH zürich", 2 },
        { "a.b", Options::None, "a\nb", 0 },
        { "a.b", Options::DotMatchesLineSeparators, "a\nb", 1 },
        { "^\\w+$", Options::None, "one\ntwo", 0 },
        { "^\\w+$", Options::AnchorsMatchLines, "one\ntwo", 2 },
        { "a.b", Options::None, "a.b axb", 2 },
        { "a.b", Options::IgnoreMetacharacters, "a.b axb", 1 },
        { "A.B", Options::IgnoreMetacharacters | Options::CaseInsensitive, "a.b axb", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        auto regex = compile(c.pattern, c.options);
        EXPECT_EQ(regex.options(), c.options);
        EXPECT_EQ(regex.numberOfMatches(c.text), c.matches);
    }
}

TEST_F(RegularExpressionTest, ReplacesWithTemplates)
{
    struct Case {
        const char* pattern;
        const char* text;
        const char* templateString;
        const char* result;
    };
    // Half of the backslashes in the escape case belong to C++. The template itself reads \$$0\\,
    // which is a literal dollar, the whole match and one backslash, so 10 becomes $10\.
    const Case cases[] = {
        { R"(\*\*(.+?)\*\*)", "a **b** c **dé**", "<$1>", "a <b> c <dé>" },
        { R"((\w+)@(\w+))", "ann@tavo", "$2 at $1 ($0)", "tavo at ann (ann@tavo)" },
        { R"((\w))", "ab", "$12", "a2b2" }, // one group: "$12" is $1 then "2"
        { R"((\w))", "ab", "$5-", "--" }, // no such group: nothing
        { R"((a)|(b))", "ab", "[$2]", "[][b]" }, // group that did not take part
        { R"(\d+)", "10 or 20", "\\$$0\\\\", "$10\\ or $20\\" }, // escapes
        { R"(\d+)", "cost 5", "$", "cost $" }, // lone "$" is literal
        { "x", "no match", "y", "no match" },
        { "🚕", "🚕 and 🚕", "taxi", "taxi and taxi" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(compile(c.pattern).stringByReplacingMatches(c.text, c.templateString), c.result);
    }
}

TEST_F(RegularExpressionTest, ReadsTwoDigitGroupReferencesWhenThereAreEnoughGroups)
{
    auto twelve = compile("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)");
    EXPECT_EQ(twelve.numberOfCaptureGroups(), 12u);
    // Groups 12 and 11 exist and give l and k, and $1 gives a. There is no group 13, so $13 falls
    // back to $1 followed by a literal 3, which gives a3.
    EXPECT_EQ(twelve.stringByReplacingMatches("abcdefghijkl", "$12$11$1$13"), "lkaa3");
}

TEST_F(RegularExpressionTest, RejectsABadPatternWithItsReason)
{
    for (const char* pattern : { "(unclosed", "[a-", "*x", "a{2,1}", "\\" }) {
        SCOPED_TRACE(pattern);
        std::string error;
        EXPECT_EQ(RegularExpression::create(pattern, Options::None, &error), std::nullopt);
        EXPECT_FALSE(error.empty());
    }
    std::string error;
    RegularExpression::create("(abc", Options::None, &error);
    // Searching backwards from position 0 can only match at the start, so this checks a prefix and
    // leaves the rest of the message open.
    EXPECT_EQ(error.rfind("U_REGEX_MISMATCHED_PAREN", 0), 0u) << error;
    // Without an error text to fill, a bad pattern is still just nullopt.
    EXPECT_EQ(RegularExpression::create("(abc"), std::nullopt);
}

TEST_F(RegularExpressionTest, MatchesFromSeveralThreadsAtOnce)
{
    auto regex = compile(R"((\w+)-(\d+))");
    const std::string text = "a-1 bé-22 🚕 c-333";
    // Each thread writes only its own element and the vector is never resized, so the counters
    // need no lock. They are read after the joins.
    std::vector<int> faults(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            auto copy = regex; // Copies share the compiled pattern.
            for (int round = 0; round < 500; ++round) {
                const auto& r = round % 2 ? regex : copy;
                auto found = r.matches(text);
                if (found.size() != 3 || found[1].group(2)->text != "22"
                    || found[2].whole().utf16 != Range { 13, 5 })
                    ++faults[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(faults, std::vector<int>(4, 0));
}
