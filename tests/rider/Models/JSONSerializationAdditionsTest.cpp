/*
 * Checks the helpers that turn JSON values into text, and text or a bundled file into values. A
 * failure comes back as nullopt throughout, and what differs is the log: some failures leave an
 * entry and others are silent. The tests therefore look at RQLogs as well as at the results.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Json.h"
#include "rider/Models/JSONSerializationAdditions.h"
#include "rider/Networking/RQLogs.h"

#include <cmath>
#include <fstream>
#include <limits>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

class JSONSerializationAdditionsTest : public PlatformTest {
protected:
    void writeResource(const std::string& fileName, const std::string& contents)
    {
        // The stream is a temporary, so the file is flushed and closed by the end of this
        // statement and can be read right after.
        std::ofstream(dataDir() / fileName) << contents;
    }
};

TEST_F(JSONSerializationAdditionsTest, WritesContainersAsPrettyPrintedText)
{
    Json object = { { "messageType", "PingClient" }, { "list", { 1, true, nullptr } } };
    auto text = stringWithJSONObject(object);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find('\n'), std::string::npos);
    EXPECT_NE(text->find("  \"messageType\""), std::string::npos);
    EXPECT_EQ(platform::parseJson(*text).value(), object);
    EXPECT_EQ(RQLogs::logs(), "");
}

TEST_F(JSONSerializationAdditionsTest, RefusesWhatIsNoJSONObjectSilently)
{
    // JSON has no form for an infinity or a NaN, and one nested inside a container rules out the
    // whole value.
    const std::pair<const char*, Json> cases[] = {
        { "a text", Json("text") },
        { "a number", Json(5) },
        { "null", Json(nullptr) },
        { "an infinite number", Json::array({ std::numeric_limits<double>::infinity() }) },
        { "a nested NaN", Json { { "a", { { "b", std::nan("") } } } } },
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(stringWithJSONObject(value), std::nullopt);
    }
    EXPECT_EQ(RQLogs::logs(), "");
}

TEST_F(JSONSerializationAdditionsTest, LogsAFailedWrite)
{
    // The byte 0xFF cannot occur in UTF-8, so the container is acceptable but its text cannot be
    // written. The space after the escape ends it; the b that follows is a hex digit and would
    // otherwise be read into it.
    Json object = { { "name", std::string("bad \xFF byte") } };
    EXPECT_EQ(stringWithJSONObject(object), std::nullopt);
    EXPECT_NE(RQLogs::logs().find(": Error creating JSON Data ("), std::string::npos);
}

TEST_F(JSONSerializationAdditionsTest, ParsesObjectsAndArrays)
{
    EXPECT_EQ(JSONObjectWithString(R"({"a": [1, 2]})"), (Json { { "a", { 1, 2 } } }));
    EXPECT_EQ(JSONObjectWithString("[true]"), Json::array({ true }));
    EXPECT_EQ(JSONObjectWithString(std::nullopt), std::nullopt);
    EXPECT_EQ(RQLogs::logs(), "");
}

TEST_F(JSONSerializationAdditionsTest, LogsTextThatIsNoJSONObject)
{
    // The last two are valid JSON but neither object nor array. The empty string is logged as an
    // error, whereas nullopt in the test above is not.
    for (const char* text : { "", "{\"a\":", "not json", "5", "\"text\"" }) {
        SCOPED_TRACE(text);
        auto before = RQLogs::shortLogs();
        EXPECT_EQ(JSONObjectWithString(text), std::nullopt);
        auto after = RQLogs::shortLogs();
        ASSERT_GT(after.size(), before.size());
        // Searching from the old length makes each pass find its own entry and not one left by the
        // pass before.
        EXPECT_NE(after.find(": Error creating JSON object (", before.size()), std::string::npos);
    }
}

TEST_F(JSONSerializationAdditionsTest, RefusesNestingBeyondTheBoundBothWays)
{
    // 55 KB of brackets, as a hostile answer might carry.
    const std::string deepText = R"({"trip": )" + std::string(27'500, '[') + std::string(27'500, ']') + "}";
    EXPECT_EQ(JSONObjectWithString(deepText), std::nullopt);
    EXPECT_NE(RQLogs::shortLogs().find("Error creating JSON object (malformed JSON: arrays and objects nested deeper than 256 levels)"),
        std::string::npos);

    // Built in code, a value can be deeper than any parse gives; writing it must fail, not crash.
    Json deep = Json::array();
    for (int i = 0; i < 30'000; ++i) {
        Json outer = Json::array();
        // Moving keeps each pass cheap; a copy would duplicate the whole nest every time.
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    EXPECT_EQ(stringWithJSONObject(deep), std::nullopt);
    EXPECT_NE(RQLogs::shortLogs().find("Error creating JSON Data (arrays and objects nested deeper than 256 levels)"),
        std::string::npos);

    // The innermost empty array is already one level, so counting from 1 ends with exactly
    // kMaxJsonDepth levels, a depth that both directions still accept.
    Json atTheBound = Json::array();
    for (std::size_t i = 1; i < platform::kMaxJsonDepth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(atTheBound));
        atTheBound = std::move(outer);
    }
    auto text = stringWithJSONObject(atTheBound);
    ASSERT_TRUE(text);
    EXPECT_EQ(JSONObjectWithString(*text), atTheBound);
}

TEST_F(JSONSerializationAdditionsTest, ReadsShippedResourcesAndFailsSilently)
{
    platform::Bundle::main().addSearchPathForTesting(dataDir());
    writeResource("answer.json", R"({"messageType": "OK"})");
    writeResource("broken.json", "{ not json");
    EXPECT_EQ(JSONObjectWithPathForResource("answer", "json"), (Json { { "messageType", "OK" } }));
    EXPECT_EQ(JSONObjectWithPathForResource("answer", "json", platform::Bundle::main()),
        (Json { { "messageType", "OK" } }));
    // Malformed text passed straight to JSONObjectWithString() is logged, but the same kind of
    // failure in a resource leaves no entry.
    EXPECT_EQ(JSONObjectWithPathForResource("broken", "json"), std::nullopt);
    EXPECT_EQ(JSONObjectWithPathForResource("missing", "json"), std::nullopt);
    EXPECT_EQ(RQLogs::logs(), "");
}

} // namespace
