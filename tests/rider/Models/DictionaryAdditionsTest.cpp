/*
 * Checks typed lookups in JSON dictionaries as a model uses them on server data. A lookup returns
 * the value when its type is accepted, and otherwise the caller's error value; a wrong type is
 * also written to the log and then uploaded as a report, provided somebody is signed in. The
 * fixture replaces the reporter's credentials and uploader with its own, so a test sees what would
 * have been sent and what the log held at that moment. A dictionary that is absent altogether
 * gives no value, not even the error value.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "rider/Models/DictionaryAdditions.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "rider/Networking/RQLogs.h"

#include <optional>
#include <string>
#include <vector>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

constexpr const char* kCaller = "RQTestModel";

// A signed-in rider whose reports are recorded instead of uploaded.
class DictionaryAdditionsTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        auto& reporter = RQTypeValidationReporter::shared();
        // The flag is read whenever credentials are asked for, not copied here, so a test can sign
        // the rider out after SetUp has run.
        reporter.setCredentialsSource([this]() -> std::optional<RQTypeValidationReporter::Credentials> {
            if (!m_signedIn)
                return std::nullopt;
            return RQTypeValidationReporter::Credentials { "rider-uuid", "rider-token" };
        });
        reporter.setLogUploader(
            [this](const std::string& description, const std::string&, const std::string&) {
                // The log is copied during the upload itself, which is what lets a test prove that
                // the report was logged before it was sent.
                m_uploads.push_back(description);
                m_logsAtUpload = RQLogs::logs();
            });
    }

    // For literals in the tests only: the parse result is used without a check, so the text has to
    // be valid JSON.
    static Json json(const char* text) { return *platform::parseJson(text); }

    bool m_signedIn { true };
    std::vector<std::string> m_uploads;
    std::string m_logsAtUpload;
};

// One lookup and its outcome. An empty errorValue means the caller asks for no value on failure,
// and an empty expected means the lookup must return none. The report text stops before the key,
// which the loop adds.
struct LookupCase {
    const char* dictionary;
    std::initializer_list<JsonType> types;
    std::optional<Json> errorValue;
    std::optional<Json> expected;
    const char* report; // nullptr: nothing reported
};

TEST_F(DictionaryAdditionsTest, ValidatedTypesGivesTheValueOnlyForAnAcceptedType)
{
    // A flag is accepted where a number is asked for and comes back as a flag, not as 1. The text
    // "5" is not accepted as a number, and where several types are allowed the report lists them
    // in the order given.
    const LookupCase cases[] = {
        { R"({"k": "text"})", { JsonType::String }, Json(""), Json("text"), nullptr },
        { R"({"k": 5})", { JsonType::Number }, Json(0), Json(5), nullptr },
        { R"({"k": true})", { JsonType::Number }, Json(0), Json(true), nullptr },
        { R"({"k": [1]})", { JsonType::Array }, std::nullopt, json("[1]"), nullptr },
        { R"({"k": {"a": 1}})", { JsonType::Dictionary }, std::nullopt, json(R"({"a": 1})"), nullptr },
        { R"({"k": 5})", { JsonType::String, JsonType::Number }, Json(""), Json(5), nullptr },
        // Missing and null give the error value silently.
        { R"({})", { JsonType::String }, Json(""), Json(""), nullptr },
        { R"({"k": null})", { JsonType::String }, Json("fallback"), Json("fallback"), nullptr },
        { R"({"k": null})", { JsonType::Dictionary }, std::nullopt, std::nullopt, nullptr },
        // Another type gives the error value and a report; nothing is converted.
        { R"({"k": "true"})", { JsonType::Number }, Json(false), Json(false),
            "TYPE VALIDATION ERROR: RQTestModel returned NSString instead of NSNumber for key " },
        { R"({"k": "5"})", { JsonType::Number }, Json(0), Json(0),
            "TYPE VALIDATION ERROR: RQTestModel returned NSString instead of NSNumber for key " },
        { R"({"k": 5})", { JsonType::String }, Json(""), Json(""),
            "TYPE VALIDATION ERROR: RQTestModel returned NSNumber instead of NSString for key " },
        { R"({"k": [1]})", { JsonType::Dictionary }, std::nullopt, std::nullopt,
            "TYPE VALIDATION ERROR: RQTestModel returned NSArray instead of NSDictionary for key " },
        { R"({"k": {}})", { JsonType::String, JsonType::Number }, Json(0), Json(0),
            "TYPE VALIDATION ERROR: RQTestModel returned NSDictionary instead of NSString, NSNumber for "
            "key " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dictionary);
        // A key of its own per case: a repeated report would not be sent again.
        std::string key = "k" + std::to_string(&c - cases);
        Json source = json(c.dictionary);
        Json dictionary = Json::object();
        // The value is copied under the new key only if "k" is there, so the missing case stays
        // missing. A null is there and is copied, which keeps the two cases apart.
        if (const Json* value = platform::jsonFind(source, "k"))
            dictionary[key] = *value;
        // Uploads and log grow over the whole loop, so each case is judged by the difference from
        // these two marks.
        auto uploadsBefore = m_uploads.size();
        auto logsBefore = RQLogs::logs();
        auto value = validatedTypes(&dictionary, c.types, key, kCaller, c.errorValue);
        // Stops the test when just one side has a value, since both are dereferenced below.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (value) {
            EXPECT_EQ(*value, *c.expected);
            EXPECT_EQ(value->is_boolean(), c.expected->is_boolean()); // A flag stays a flag.
        }
        if (c.report) {
            std::string message = std::string(c.report) + key;
            ASSERT_EQ(m_uploads.size(), uploadsBefore + 1);
            EXPECT_EQ(m_uploads.back(), message);
            EXPECT_NE(RQLogs::logs().find(message), std::string::npos);
        } else {
            EXPECT_EQ(m_uploads.size(), uploadsBefore);
            EXPECT_EQ(RQLogs::logs(), logsBefore);
        }
    }
}

TEST_F(DictionaryAdditionsTest, SingleTypeFormMatchesTheListForm)
{
    Json dictionary = json(R"({"name": "Ana", "rating": "4.9"})");
    EXPECT_EQ(validatedType(&dictionary, JsonType::String, "name", kCaller, Json("")), Json("Ana"));
    // The rating is text, so the lookup gives the error value 0 and not 4.9. The name before it is
    // of the right type, so the single upload checked below belongs to the rating.
    EXPECT_EQ(validatedType(&dictionary, JsonType::Number, "rating", kCaller, Json(0)), Json(0));
    EXPECT_EQ(m_uploads,
        std::vector<std::string> {
            "TYPE VALIDATION ERROR: RQTestModel returned NSString instead of NSNumber for key rating" });
}

TEST_F(DictionaryAdditionsTest, MismatchIsLoggedBeforeTheLogsAreUploaded)
{
    Json dictionary = json(R"({"city": ["not", "a", "dictionary"]})");
    EXPECT_EQ(validatedDictionary(&dictionary, "city", kCaller), nullptr);
    ASSERT_EQ(m_uploads.size(), 1u);
    const std::string message
        = "TYPE VALIDATION ERROR: RQTestModel returned NSArray instead of NSDictionary for key city";
    // The upload sends the log that already holds the report.
    EXPECT_NE(m_logsAtUpload.find(message), std::string::npos);
}

TEST_F(DictionaryAdditionsTest, MismatchWithoutASignedInPersonLeavesNoTrace)
{
    m_signedIn = false;
    Json dictionary = json(R"({"k": [1]})");
    // The lookup itself works as usual and gives the error value; being signed out suppresses the
    // report in both places, the upload and the log.
    EXPECT_EQ(validatedString(&dictionary, "k", kCaller, ""), "");
    EXPECT_TRUE(m_uploads.empty());
    EXPECT_EQ(RQLogs::logs(), "");
}

TEST_F(DictionaryAdditionsTest, AbsentDictionaryGivesNoneForEveryLookupWithoutReport)
{
    // An array where a dictionary is expected is treated just like a null pointer. This differs
    // from a key missing in a real dictionary, which gives the error value: here the error values
    // passed in, such as 7 or "error", must not come back.
    Json notADictionary = json("[1, 2]");
    for (const Json* dictionary : std::initializer_list<const Json*> { nullptr, &notADictionary }) {
        SCOPED_TRACE(dictionary ? "array" : "nullptr");
        EXPECT_EQ(validatedType(dictionary, JsonType::String, "k", kCaller, Json("error")), std::nullopt);
        EXPECT_EQ(validatedTypes(dictionary, { JsonType::Number }, "k", kCaller, Json(7)), std::nullopt);
        EXPECT_EQ(validatedId(dictionary, kCaller), std::nullopt);
        EXPECT_EQ(validatedString(dictionary, "k", kCaller, "error"), std::nullopt);
        EXPECT_EQ(validatedInt64(dictionary, "k", kCaller, 7), std::nullopt);
        EXPECT_EQ(validatedDouble(dictionary, "k", kCaller, 7.5), std::nullopt);
        EXPECT_EQ(validatedBool(dictionary, "k", kCaller, true), std::nullopt);
        EXPECT_EQ(validatedArray(dictionary, "k", kCaller), nullptr);
        EXPECT_EQ(validatedDictionary(dictionary, "k", kCaller), nullptr);
        EXPECT_EQ(validatedValue(dictionary, { JsonType::String }, "k", kCaller), nullptr);
    }
    EXPECT_TRUE(m_uploads.empty());
}

TEST_F(DictionaryAdditionsTest, ValidatedIdAcceptsTextOrNumberElseZero)
{
    struct IdCase {
        const char* dictionary;
        Json expected;
        const char* found; // nullptr: nothing reported
    };
    // Unlike the other lookups, a missing or null id is reported, and the two are told apart as
    // "(null)" and "NSNull". The key is "id" in each row, yet the three reports are all sent
    // because the type found makes each text different. The value falls back to the number 0.
    const IdCase cases[] = {
        { R"({"id": "a1"})", Json("a1"), nullptr },
        { R"({"id": 42})", Json(42), nullptr },
        { R"({"id": false})", Json(false), nullptr },
        { R"({})", Json(0), "(null)" },
        { R"({"id": null})", Json(0), "NSNull" },
        { R"({"id": [1]})", Json(0), "NSArray" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dictionary);
        auto uploadsBefore = m_uploads.size();
        Json dictionary = json(c.dictionary);
        EXPECT_EQ(validatedId(&dictionary, kCaller), c.expected);
        if (c.found) {
            ASSERT_EQ(m_uploads.size(), uploadsBefore + 1);
            // The accepted types are joined with "or" here, while the general lookup lists them
            // with commas.
            EXPECT_EQ(m_uploads.back(),
                std::string("TYPE VALIDATION ERROR: RQTestModel returned ") + c.found
                    + " instead of NSString or NSNumber for key id");
        } else {
            EXPECT_EQ(m_uploads.size(), uploadsBefore);
        }
    }
}

TEST_F(DictionaryAdditionsTest, TypedFormsConvertOnlyNumbersAndFlags)
{
    // Integers are cut toward zero, so 3.9 gives 3 and -3.9 gives -3. A flag reads as 1 or 1.0,
    // and as a flag any number here other than zero is true: 2 gives true, 0 gives false even
    // though the error value is true.
    Json d = json(
        R"({"s": "x", "i": 3.9, "neg": -3.9, "big": 1596240000000, "t": true, "two": 2, "zero": 0, "d": 2.5, "text": "1",
            "negint": -7, "huge": 1e300})");
    EXPECT_EQ(validatedString(&d, "s", kCaller, ""), "x");
    EXPECT_EQ(validatedInt64(&d, "i", kCaller, 0), 3);
    EXPECT_EQ(validatedInt64(&d, "neg", kCaller, 0), -3);
    EXPECT_EQ(validatedInt64(&d, "big", kCaller, 0), 1596240000000);
    EXPECT_EQ(validatedInt64(&d, "t", kCaller, 0), 1);
    EXPECT_EQ(validatedInt64(&d, "negint", kCaller, 0), -7);
    EXPECT_EQ(validatedDouble(&d, "d", kCaller, 0.0), 2.5);
    EXPECT_EQ(validatedDouble(&d, "two", kCaller, 0.0), 2.0);
    EXPECT_EQ(validatedDouble(&d, "negint", kCaller, 0.0), -7.0);
    EXPECT_EQ(validatedDouble(&d, "big", kCaller, 0.0), 1596240000000.0);
    EXPECT_EQ(validatedDouble(&d, "t", kCaller, 0.0), 1.0);
    EXPECT_EQ(validatedBool(&d, "t", kCaller, false), true);
    EXPECT_EQ(validatedBool(&d, "two", kCaller, false), true);
    EXPECT_EQ(validatedBool(&d, "zero", kCaller, true), false);
    // None of the conversions so far counts as a type error, so nothing may have been reported up
    // to here.
    EXPECT_TRUE(m_uploads.empty());

    // Missing: the error value, which may be none.
    EXPECT_EQ(validatedString(&d, "missing", kCaller, std::nullopt), std::nullopt);
    EXPECT_EQ(validatedInt64(&d, "missing", kCaller, 9), 9);
    // A number beyond the integers' range: the error value, unreported (its kind is right).
    EXPECT_EQ(validatedInt64(&d, "huge", kCaller, 5), 5);
    // A number sent as text stays an error.
    EXPECT_EQ(validatedInt64(&d, "text", kCaller, 0), 0);
    EXPECT_EQ(validatedBool(&d, "s", kCaller, false), false);
    // The two reports come from "text" read as an integer and "s" read as a flag. The missing keys
    // and the number out of range add none.
    EXPECT_EQ(m_uploads.size(), 2u);
}

TEST_F(DictionaryAdditionsTest, ContainerLookupsReturnTheValueItself)
{
    Json d = json(R"({"list": [1, 2], "map": {"a": 1}})");
    // Addresses are compared, not contents: the lookup points into the dictionary and copies
    // nothing. Such a pointer is good only while the dictionary lives and the entry stays in it.
    EXPECT_EQ(validatedArray(&d, "list", kCaller), &d["list"]);
    EXPECT_EQ(validatedDictionary(&d, "map", kCaller), &d["map"]);
    EXPECT_EQ(validatedValue(&d, { JsonType::String, JsonType::Array }, "list", kCaller), &d["list"]);
}

} // namespace
