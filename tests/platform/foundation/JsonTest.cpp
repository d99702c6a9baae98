#include "support/IdenticalJson.h"
#include "support/PlatformTest.h"
#include "support/SourceDir.h"

#include "platform/foundation/Json.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace tavo::test;
using platform::Json;

class JsonTest : public PlatformTest {};

TEST_F(JsonTest, AbsentIsNotNullAndEmptyTextIsText)
{
    auto v = platform::parseJson(R"({"nothing": null, "empty": "", "zero": 0})");
    ASSERT_TRUE(v);
    EXPECT_EQ(platform::jsonFind(*v, "missing"), nullptr);
    ASSERT_NE(platform::jsonFind(*v, "nothing"), nullptr);
    EXPECT_TRUE(platform::jsonFind(*v, "nothing")->is_null());
    EXPECT_TRUE(platform::jsonFind(*v, "empty")->is_string());
    EXPECT_EQ(platform::jsonFind(*v, "empty")->get<std::string>(), "");
    EXPECT_EQ(platform::jsonFind(Json::array(), "anything"), nullptr);
}

TEST_F(JsonTest, FindsEveryKeyOfSmallAndLargeObjectsAndNoOther)
{
    // Small objects are walked, larger ones searched: both find exactly their own keys, also
    // among keys of the same length or that begin alike.
    for (int entries : { 1, 4, 8, 9, 15, 16, 40 }) {
        SCOPED_TRACE(entries);
        Json object = Json::object();
        for (int i = 0; i < entries; ++i)
            object["key" + std::to_string(i)] = i;
        object["k"] = "short";
        for (int i = 0; i < entries; ++i) {
            const Json* found = platform::jsonFind(object, "key" + std::to_string(i));
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, i);
        }
        EXPECT_EQ(platform::jsonFind(object, "k")->get<std::string>(), "short");
        for (const char* absent : { "", "ke", "key", "kez0", "key" "99", "key0 " })
            EXPECT_EQ(platform::jsonFind(object, absent), nullptr) << absent;
    }
}

TEST_F(JsonTest, FindsKeysWhateverTheirBytes)
{
    // Keys that begin or end alike, bytes above 127 (which sort after every ASCII byte), an empty
    // key and one holding a NUL: found in a walked and in a searched object alike.
    const std::vector<std::string> keys { "", "a", "A", "ab", "aB", "\xC3\xA9t\xC3\xA9", "\xFF",
        std::string("x\0y", 3), "zz", "zaz", "abcde", "abcdefgh", "abcdefghijkz", "abcdefghijklmnoz",
        "abcdefghijklmnopz" };
    for (int fillers : { 0, 30 }) {
        SCOPED_TRACE(fillers);
        Json object = Json::object();
        for (int i = 0; i < fillers; ++i)
            object["f" + std::to_string(i)] = -1;
        for (std::size_t i = 0; i < keys.size(); ++i)
            object[keys[i]] = i;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Json* found = platform::jsonFind(object, keys[i]);
            ASSERT_NE(found, nullptr) << i;
            EXPECT_EQ(*found, i);
        }
        // Names of a present key's length and ends that differ inside, in every part of a long one.
        for (const std::string& absent :
            { std::string("b"), std::string("x\0z", 3), std::string("\xFE"), std::string("zbz"),
                std::string("\xC3\xA9"), std::string("abXde"), std::string("abcXefgh"),
                std::string("abcdefghiXkz"), std::string("abcdefgXijklmnoz"), std::string("abcdefghijkXmnoz"),
                std::string("abcdefghiXklmnopz"), std::string("abcdefghijklmnoXz") })
            EXPECT_EQ(platform::jsonFind(object, absent), nullptr);
    }
}

TEST_F(JsonTest, ClassNamesFollowTheKind)
{
    struct Case {
        const char* text;
        const char* className;
        bool isNumber;
    };
    const Case cases[] = {
        { R"(["text"])", "NSString", false },
        { R"([1])", "NSNumber", true },
        { R"([1.5])", "NSNumber", true },
        { R"([true])", "NSNumber", true },
        { R"([[1]])", "NSArray", false },
        { R"([{}])", "NSDictionary", false },
        { R"([null])", "NSNull", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = platform::parseJson(c.text);
        ASSERT_TRUE(v);
        EXPECT_STREQ(platform::jsonClassName((*v)[0]), c.className);
        EXPECT_EQ(platform::jsonIsNumber((*v)[0]), c.isNumber);
    }
}

TEST_F(JsonTest, BooleansStayBooleansWhenWritten)
{
    auto v = platform::parseJson(R"({"flag": true, "one": 1})");
    ASSERT_TRUE(v);
    EXPECT_EQ(platform::jsonCompact(*v), R"({"flag":true,"one":1})");
    EXPECT_EQ(platform::jsonBool((*v)["one"]), true);
    EXPECT_EQ(platform::jsonInt64((*v)["flag"]), 1);
}

TEST_F(JsonTest, IntegersKeepAllSixtyFourBits)
{
    auto v = platform::parseJson(R"({"epoch": 1596240000000, "big": 9007199254740993, "neg": -9223372036854775808})");
    ASSERT_TRUE(v);
    EXPECT_EQ(platform::jsonInt64((*v)["epoch"]), 1596240000000);
    EXPECT_EQ(platform::jsonInt64((*v)["big"]), 9007199254740993);
    EXPECT_EQ(platform::jsonInt64((*v)["neg"]), INT64_MIN);
    EXPECT_EQ(platform::jsonCompact((*v)["big"]), "9007199254740993");
}

TEST_F(JsonTest, NumericReadsRefuseOtherKindsAndHugeDoubles)
{
    EXPECT_EQ(platform::jsonInt64(Json("12")), std::nullopt);
    EXPECT_EQ(platform::jsonDouble(Json(nullptr)), std::nullopt);
    EXPECT_EQ(platform::jsonInt64(Json(1e300)), std::nullopt);
    EXPECT_EQ(platform::jsonInt64(Json(-2.9)), -2);
    EXPECT_EQ(platform::jsonBool(Json("true")), std::nullopt);
}

TEST_F(JsonTest, ParsingRefusesMalformedTextAndBareValuesWhereAContainerIsNeeded)
{
    EXPECT_FALSE(platform::parseJson("{"));
    EXPECT_FALSE(platform::parseJson(""));
    EXPECT_FALSE(platform::parseJson("\"text\""));
    EXPECT_TRUE(platform::parseJson("\"text\"", /*requireContainer=*/false));
    EXPECT_TRUE(platform::parseJson("[]"));
}

TEST_F(JsonTest, EqualityComparesNumbersByValue)
{
    struct Case {
        Json a, b;
        bool equal;
    };
    const Case cases[] = {
        { Json(1), Json(1.0), true },
        { Json(true), Json(1), true },
        { Json(false), Json(0.0), true },
        { Json(2), Json(2.5), false },
        { Json(9007199254740993LL), Json(9007199254740992LL), false },
        { Json(std::uint64_t(5)), Json(5), true },
        { Json(std::uint64_t(18446744073709551615ULL)), Json(-1), false },
        { Json("1"), Json(1), false },
        { Json::parse(R"({"a":[1,{"b":true}]})"), Json::parse(R"({"a":[1.0,{"b":1}]})"), true },
        { Json::parse(R"({"a":1})"), Json::parse(R"({"a":1,"b":2})"), false },
        { Json(nullptr), Json(nullptr), true },
        { Json(nullptr), Json(0), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.dump() + " vs " + c.b.dump());
        EXPECT_EQ(platform::jsonEqual(c.a, c.b), c.equal);
        EXPECT_EQ(platform::jsonEqual(c.b, c.a), c.equal);
    }
}

TEST_F(JsonTest, WritingInvalidUtf8ReplacesInsteadOfThrowing)
{
    Json v = std::string("bad \xff byte");
    EXPECT_NO_THROW(platform::jsonCompact(v));
    EXPECT_EQ(platform::jsonPretty(Json::parse(R"({"a":1})")), "{\n  \"a\": 1\n}");
}

namespace {

// `levels` arrays, each holding the next: "[[[...]]]".
std::string nestedArrays(std::size_t levels)
{
    return std::string(levels, '[') + std::string(levels, ']');
}

// The same nesting built in code, without the recursive copies that the text's depth would need.
Json nestedValue(std::size_t levels)
{
    Json value = Json::array();
    for (std::size_t i = 1; i < levels; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(value));
        value = std::move(outer);
    }
    return value;
}

} // namespace

TEST_F(JsonTest, ParsingRefusesNestingBeyondTheBound)
{
    struct Case {
        std::string name;
        std::string text;
        bool parses;
    };
    const std::size_t bound = platform::kMaxJsonDepth;
    std::string deepObjects;
    for (std::size_t i = 0; i <= bound; ++i)
        deepObjects += R"({"a":)";
    deepObjects += "1" + std::string(bound + 1, '}');
    const Case cases[] = {
        { "at the bound", nestedArrays(bound), true },
        { "one past the bound", nestedArrays(bound + 1), false },
        { "objects one past the bound", deepObjects, false },
        { "55 KB of brackets", nestedArrays(27'500), false },
        { "55 KB of opening brackets only", std::string(55'000, '['), false },
        { "deep inside an answer", R"({"messageType":"Ping","trip":)" + nestedArrays(27'500) + "}", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = platform::parseJson(c.text);
        EXPECT_EQ(static_cast<bool>(parsed), c.parses);
        if (parsed) {
            EXPECT_EQ(platform::jsonDepth(*parsed), bound);
        } else {
            EXPECT_EQ(parsed.error().code, platform::kPlatformErrorMalformed);
            EXPECT_EQ(parsed.error().domain, platform::kPlatformErrorDomain);
        }
    }
    auto tooDeep = platform::parseJson(nestedArrays(27'500));
    ASSERT_FALSE(tooDeep);
    EXPECT_NE(tooDeep.error().localizedDescription.find("nested deeper than 256 levels"), std::string::npos);
}

TEST_F(JsonTest, ParsingSaysWhyTextIsMalformed)
{
    auto truncated = platform::parseJson(R"({"a": )");
    ASSERT_FALSE(truncated);
    EXPECT_NE(truncated.error().localizedDescription.find("syntax error"), std::string::npos);
    auto trailing = platform::parseJson("[] x");
    EXPECT_FALSE(trailing);
    auto bare = platform::parseJson("7");
    ASSERT_FALSE(bare);
    EXPECT_NE(bare.error().localizedDescription.find("no object or array"), std::string::npos);
}

// The program reads JSON with a reader of its own; the library is the reference it must agree
// with, value for value and kind for kind, on what it accepts and refuses.
TEST_F(JsonTest, ParsingAgreesWithTheLibraryOnEveryKindOfText)
{
    const std::string cases[] = {
        // Numbers: unsigned, signed, double, the 64-bit edges and past them.
        "0", "-0", "7", "-7", "1.5", "-0.0", "1e2", "1E+2", "-1e-2", "0.1", "123456789.123456789e-5",
        "18446744073709551615", "18446744073709551616", "9223372036854775807", "-9223372036854775808",
        "-9223372036854775809", "1596240000000", "1e308", "1e309", "-1e400", "1e-400", "4.9e-324",
        "01", "1.", ".5", "-", "+1", "0x10", "1e", "1e+", "--1", "1.5.2", "NaN", "Infinity",
        "100000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
        // Texts: escapes, surrogates, raw UTF-8 and what is not UTF-8.
        R"("")", R"("plain")", R"("\"\\\/\b\f\n\r\t")", R"("\u00e9\u00E9")", R"("\ud83d\ude97")",
        R"("\u0000")", R"("\ud83d")", R"("\ude97")", R"("\ud83d\u0041")", R"("\ud83dx")", R"("\u12")",
        R"("\u12g4")", R"("\x")", "\"caf\xC3\xA9 \xF0\x9F\x9A\x97\"", "\"\xC0\x80\"", "\"\xED\xA0\x80\"",
        "\"\xF4\x90\x80\x80\"", "\"\xC3\"", "\"\xE2\x82\"", "\"\x80\"", "\"\xFF\"", "\"a\tb\"",
        std::string("\"a\0b\"", 5), std::string("[1]\0junk", 8), std::string("[1,\0]", 5), std::string("\0[]", 3), "\"\x7F\"", R"("unterminated)", "\"eight by eight bytes of plain text\"",
        // Literals, byte order marks, whitespace and what follows a value.
        "true", "false", "null", "tru", "nul", "truex", "True", "\xEF\xBB\xBF[1]", "\xEF\xBB[1]", "\xEF",
        " \t\r\n[ 1 , 2 ]\n", "[] x", "[]]", "", "   ", "\f[]", "[1] // comment", "/* c */ []",
        // Containers: empty, nested, repeated and unordered names, stray commas and colons.
        "[]", "{}", "[[],{}]", R"({"b":1,"a":2,"c":{"z":[1,{"y":null}]}})", R"({"a":1,"a":2})",
        R"({"b":1,"a":2,"b":3})", "[1,]", "[,1]", "{,}", R"({"a":1,})", R"({"a" 1})", R"({"a":})", "{1:2}",
        R"({'a':1})", "[1 2]", R"({"a":1 "b":2})", "[", "{", R"({"a")", R"(["a",)",
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        const Json reference = Json::parse(text, nullptr, /*allow_exceptions=*/false);
        auto ours = platform::parseJson(text, /*requireContainer=*/false);
        ASSERT_EQ(static_cast<bool>(ours), !reference.is_discarded())
            << (ours ? std::string("accepted") : ours.error().localizedDescription);
        if (ours) {
            EXPECT_TRUE(identicalJson(*ours, reference)) << ours->dump() << " against " << reference.dump();
        } else {
            EXPECT_EQ(ours.error().code, platform::kPlatformErrorMalformed);
        }
    }
}

TEST_F(JsonTest, ParsingFindsTheEndOfAPlainRunAtEveryPlaceInAWord)
{
    // Texts are scanned eight bytes at a time: whatever ends a plain run (the closing quote, an
    // escape, a control character, UTF-8 good or bad) must be found at every offset, also where
    // other such bytes follow it in the same word.
    const std::string stops[] = { "\"", "\\n\"", "\\u00e9\"", "\t\"", "\xC3\xA9\"", "\xF0\x9F\x9A\x97\"",
        "\xC3\"", "\x80\"", "\x7F\"", "\"\x01\"", "\\\"\\\\\"" };
    for (const auto& stop : stops) {
        for (std::size_t plain = 0; plain <= 17; ++plain) {
            const std::string text = "[\"" + std::string(plain, 'p') + stop + "]";
            SCOPED_TRACE(text);
            const Json reference = Json::parse(text, nullptr, /*allow_exceptions=*/false);
            auto ours = platform::parseJson(text);
            ASSERT_EQ(static_cast<bool>(ours), !reference.is_discarded());
            if (ours) {
                EXPECT_TRUE(identicalJson(*ours, reference)) << ours->dump();
            }
        }
    }
}

TEST_F(JsonTest, ParsingPlacesNamesInAnyOrderAndKeepsTheLaterOfTwo)
{
    // Names that come in no order, share their first bytes or repeat (the later value wins):
    // the object is the library's, and every name is found.
    const char* names[] = { "b", "a", "ab", "aa", "abc", "b", "", "zz", "Z", "\u00e9", "ab", "a\u0000b", "a",
        "mobileCountryISO2", "mobileCountryCode", "mobile", "mobileCountryISO2" };
    std::string text = "{";
    for (std::size_t i = 0; i < std::size(names); ++i)
        text += (i ? "," : "") + std::string("\"") + names[i] + "\":" + std::to_string(i);
    text += "}";
    SCOPED_TRACE(text);
    const Json reference = Json::parse(text);
    auto ours = platform::parseJson(text);
    ASSERT_TRUE(ours);
    EXPECT_TRUE(identicalJson(*ours, reference)) << ours->dump();
    for (const auto& [name, value] : reference.items())
        EXPECT_EQ(platform::jsonFind(*ours, name), &ours->at(name)) << name;
}

TEST_F(JsonTest, ParsingOrdersNamesThatDifferAtAnyPlaceAsTheLibraryDoes)
{
    // Names of every length up to three words that share all their bytes but one, at each place,
    // where the other byte sorts before, after, or above every ASCII byte; and each name's
    // prefixes. Given last first, each is placed by a search among its neighbours, so a wrong
    // order at any place would show as an object unlike the library's or a name not found.
    const std::string base = "abcdefghijklmnopqrstuvwx";
    std::vector<std::string> names;
    for (std::size_t length = 1; length <= base.size(); ++length) {
        const std::string name = base.substr(0, length);
        names.push_back(name);
        for (std::size_t at = 0; at < length; ++at) {
            for (char other : { 'A', '~', '\x7f' }) {
                std::string changed = name;
                changed[at] = other;
                names.push_back(changed);
            }
            names.push_back(name.substr(0, at) + "\xC3\xA9" + name.substr(at + 1));
        }
    }
    std::string text = "{";
    for (std::size_t i = names.size(); i-- > 0;)
        text += (i + 1 < names.size() ? "," : "") + std::string("\"") + names[i] + "\":" + std::to_string(i);
    text += "}";
    const Json reference = Json::parse(text);
    auto ours = platform::parseJson(text);
    ASSERT_TRUE(ours);
    EXPECT_TRUE(identicalJson(*ours, reference));
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Json* found = platform::jsonFind(*ours, names[i]);
        ASSERT_NE(found, nullptr) << names[i];
        EXPECT_EQ(*found, reference.at(names[i])) << names[i];
    }
    for (const std::string& absent : { base + "y", base.substr(0, 9) + "B", base.substr(0, 17) + "\x80" })
        EXPECT_EQ(platform::jsonFind(*ours, absent), nullptr) << absent;
}

TEST_F(JsonTest, EveryRecordedPingReadsAsTheLibraryReadsIt)
{
    const auto folder = std::filesystem::path(TAVO_FIXTURES_DIR) / "pings";
    int read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto ours = platform::parseJson(text);
        ASSERT_TRUE(ours);
        EXPECT_TRUE(identicalJson(*ours, Json::parse(text)));
        ++read;
    }
    EXPECT_GT(read, 0);
}

TEST_F(JsonTest, DepthIsCountedWithoutGoingPastTheLimit)
{
    EXPECT_EQ(platform::jsonDepth(Json(3)), 0u);
    EXPECT_EQ(platform::jsonDepth(Json::array()), 1u);
    EXPECT_EQ(platform::jsonDepth(Json::parse(R"({"a":[1,{"b":[]}],"c":{}})")), 4u);
    EXPECT_EQ(platform::jsonDepth(Json::parse("[[[[]]]]"), 2), 3u);
    EXPECT_EQ(platform::jsonDepth(nestedValue(100'000)), platform::kMaxJsonDepth + 1);
}

TEST_F(JsonTest, ValuesTooDeepToPrintAreCutInsteadOfOverflowingTheStack)
{
    // Built in code, a value can nest without bound; printing it for a log must still be safe,
    // and dropping it must not recurse either.
    Json deep = nestedValue(100'000);
    std::string compact = platform::jsonCompact(deep);
    EXPECT_EQ(compact, std::string(platform::kMaxJsonDepth, '[') + "\"<nested too deeply>\""
            + std::string(platform::kMaxJsonDepth, ']'));
    EXPECT_NE(platform::jsonPretty(deep).find("<nested too deeply>"), std::string::npos);

    Json shallow = nestedValue(platform::kMaxJsonDepth);
    EXPECT_EQ(platform::jsonCompact(shallow), nestedArrays(platform::kMaxJsonDepth));
}
