/*
 * Pins the results of the text helpers: percent-encoding, removal of URL prefixes, UTF-8
 * validation and removal of the markers around a piece of text. Each test loops over its inputs
 * and puts the current one in the failure trace. The marker helper edits the string it is given
 * and returns a byte range into the edited text, so its test compares both.
 */
#include "support/PlatformTest.h"

#include "rider/Models/StringAdditions.h"

#include <optional>
#include <string>

using namespace tavo::test;
using namespace rider;

namespace {

class StringAdditionsTest : public PlatformTest { };

TEST_F(StringAdditionsTest, URLEncodingKeepsOnlyLettersDigitsAndThreeMarks)
{
    // Encoding goes byte by byte, so "é", which is C3 A9 in UTF-8, becomes two escapes. A space
    // becomes %20, not a plus sign.
    const std::pair<std::string, std::string> cases[] = {
        { "a b/~", "a%20b%2F%7E" },
        { "AZaz09-._", "AZaz09-._" },
        { "", "" },
        { "caf\xC3\xA9", "caf%C3%A9" },
        { "a+b=c&d", "a%2Bb%3Dc%26d" },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RQURLEncodedString(text), expected);
    }
}

TEST_F(StringAdditionsTest, URLEncodingEscapesEveryReservedCharacter)
{
    const std::string reserved = ":/?#[]@!$ &'()*+,;=\"<>%{}|\\^~`";
    // Guards the escaped literal: a character lost in an edit would otherwise quietly shorten the
    // loop.
    ASSERT_EQ(reserved.size(), 30u);
    for (char c : reserved) {
        SCOPED_TRACE(std::string(1, c));
        // Room for the percent sign, two hex digits and the closing zero; ":" gives "%3A".
        char expected[4];
        std::snprintf(expected, sizeof expected, "%%%02X", static_cast<unsigned char>(c));
        EXPECT_EQ(RQURLEncodedString(std::string(1, c)), expected);
    }
}

TEST_F(StringAdditionsTest, RemovesSchemeAndWwwPrefixesOnceEachInOrder)
{
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        { "http://tavo.com", "tavo.com" },
        { "https://www.tavo.com/help", "tavo.com/help" },
        { "HTTPS://WWW.tavo.com", "tavo.com" },
        { "www.tavo.com", "tavo.com" },
        // Tried in a fixed order, each once.
        { "www.http://tavo.com", "http://tavo.com" },
        { "https://http://tavo.com", "http://tavo.com" },
        { "http://https://tavo.com", "tavo.com" },
        // Shorter than a prefix.
        { "http:/", "http:/" },
        { "www", "www" },
        { "", "" },
        { "tavo.com", "tavo.com" },
        { std::nullopt, std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.value_or("(none)"));
        EXPECT_EQ(RQStringByRemovingURLPrefix(text), expected);
    }
}

TEST_F(StringAdditionsTest, RecognisesWellFormedUTF8)
{
    // The valid rows cover sequences of one to four bytes. Among the rejected ones, C0 AF would
    // spell "/" in two bytes, ED A0 80 would be U+D800 and F4 90 80 80 would be U+110000. A zero
    // byte is an ordinary character here.
    const std::pair<std::string, bool> cases[] = {
        { "", true },
        { "plain", true },
        { "\xC3\xA9", true },
        { "\xE2\x82\xAC", true },
        { "\xF0\x9F\x9A\x97", true },
        { "\xFF", false },
        { "\xC3", false }, // Cut short.
        { "\xC0\xAF", false }, // Overlong.
        { "\xED\xA0\x80", false }, // A surrogate.
        { "\xF4\x90\x80\x80", false }, // Past U+10FFFF.
        { std::string("a\0b", 3), true },
    };
    for (const auto& [bytes, valid] : cases) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        EXPECT_EQ(RQIsValidUTF8(bytes), valid);
    }
}

} // namespace

TEST_F(StringAdditionsTest, RemovesTheMarkersAroundAnEntityAndGivesItsRange)
{
    struct Case {
        const char* text;
        const char* start;
        const char* end;
        const char* remaining;
        RQTextRange range;
    };
    const RQTextRange notFound { kRQNotFound, 0 };
    // The range describes the text after removal. In "Tap [here] to share" the start marker is at
    // byte 4; once it is gone, "here" begins there and runs for 4 bytes. An end marker counts only
    // after the start marker, so in "a] b [c] d" the first "]" stays and "c" is found at 5. An
    // empty start marker counts as missing.
    const Case cases[] = {
        { "Tap [here] to share", "[", "]", "Tap here to share", { 4, 4 } },
        { "[all]", "[", "]", "all", { 0, 3 } },
        { "empty [] link", "[", "]", "empty  link", { 6, 0 } },
        { "<<two>> and <<more>>", "<<", ">>", "two and <<more>>", { 0, 3 } },
        // Positions count bytes: "é" takes two.
        { "café [menu]", "[", "]", "café menu", { 6, 4 } },
        // A missing marker: the one that was found is removed all the same.
        { "only [open", "[", "]", "only open", notFound },
        { "only close]", "[", "]", "only close", notFound },
        { "no markers", "[", "]", "no markers", notFound },
        // The end marker before the start marker would give a range that runs backwards.
        { "]wrong order[", "[", "]", "]wrong order", notFound },
        { "a] b [c] d", "[", "]", "a] b c d", { 5, 1 } },
        { "[x]", "", "]", "[x", notFound },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        // This call has to come before the comparison of the text, because it is what changes it.
        EXPECT_EQ(removeEntityStartString(text, c.start, c.end), c.range);
        EXPECT_EQ(text, c.remaining);
    }
}
