#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"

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
