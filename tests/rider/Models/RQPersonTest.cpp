/*
 * Checks how a person model reads its properties from a ping answer, what it reports as wrongly
 * typed and which changes it records. JSON text is parsed and handed to the person, whose getters
 * are then compared with the expected values. A small subclass adds the two things the base leaves
 * to its heirs: a table that turns status texts into numbers, and a notification listing the
 * changed keys. The fixture redirects the shared validation reporter into a list, so a test can
 * count the reports or read them.
 */
#include "rider/Models/RQPerson.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "platform/model/ModelClassBuilder.h"
#include "platform/model/PropertyValue.h"
#include "platform/model/ValueTransformer.h"
#include "rider/Models/RQThirdPartyIdentity.h"
#include "rider/Models/RQTypeValidationReporter.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQPerson;

constexpr const char* kSamplePersonChanged = "sample-person-prop-changed-notif";
constexpr const char* kSamplePersonChangedKey = "sample-person-prop-changed-key";

// A person that has a status table and announces its changes, as the rider and the driver do.
class SampleStatusPerson final : public platform::ModelBase<SampleStatusPerson, RQPerson> {
public:
    static const platform::ModelClass& staticModelClass()
    {
        // A static local builds the class description once, on first use, and keeps it alive for
        // the references handed out.
        static const auto cls = classBuilder("SampleStatusPerson").build();
        return *cls;
    }

    // Gives the base parse its status table. A text outside it, such as "Flying", ends up as 0,
    // the same as a missing status.
    std::shared_ptr<platform::ValueTransformer> statusJSONTransformer() const override
    {
        return platform::ValueTransformer::valueMapping({ { Json("Looking"), 1 }, { Json("OnTrip"), 4 } });
    }

    void updateWithPingResponse(const Json* person) override
    {
        // The base parse runs between begin and end, so its property changes are gathered into one
        // notification instead of being announced one by one. The block passed to the end call
        // names the notification, the key and the model as sender.
        beginUpdates();
        RQPerson::updateWithPingResponse(person);
        endUpdates(standardChangeBlock(kSamplePersonChanged, kSamplePersonChangedKey, NotificationSender::Model));
    }
};

class RQPersonTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        auto& reporter = rider::RQTypeValidationReporter::shared();
        // Both ends of the shared reporter are replaced: it gets made-up credentials, and what it
        // would upload lands in the list. Only the description is kept, as it holds the path of
        // the rejected value.
        reporter.setCredentialsSource([] { return rider::RQTypeValidationReporter::Credentials { "uuid", "token" }; });
        reporter.setLogUploader([this](const std::string& description, const std::string&, const std::string&) {
            reports.push_back(description);
        });
    }

    static void feed(RQPerson& person, const char* json)
    {
        Json response = platform::parseJson(json).value();
        person.updateWithPingResponse(&response);
    }

    std::vector<std::string> reports;
};

// Some keys differ from the property they fill: "id" feeds legacyIdentifier, and
// "mobileCountryIso2" and "pictureUrl" feed properties spelled with ISO2 and URL.
constexpr const char* kJane = R"({
    "id": 123, "uuid": "u-1", "status": "OnTrip", "firstName": "Jane", "lastName": "Roe",
    "mobile": "+1 415-555-0100", "mobileDigits": "4155550100", "mobileCountryIso2": "US", "mobileCountryCode": "1",
    "rating": 4.9, "pictureUrl": "https://example.com/p.png", "referralCode": "JANE1", "referralUrl": "https://example.com/r",
    "thirdPartyIdentities": { "facebook": { "type": "facebook", "token": "fb-token" } } })";

TEST_F(RQPersonTest, ParsesEveryKey)
{
    auto person = std::make_shared<SampleStatusPerson>();
    feed(*person, kJane);

    EXPECT_EQ(person->legacyIdentifier(), "123");
    EXPECT_EQ(person->uuid(), "u-1");
    EXPECT_EQ(person->status(), 4);
    EXPECT_EQ(person->firstName(), "Jane");
    EXPECT_EQ(person->lastName(), "Roe");
    EXPECT_EQ(person->mobile(), "+1 415-555-0100");
    EXPECT_EQ(person->mobileDigits(), "4155550100");
    EXPECT_EQ(person->mobileCountryISO2(), "US");
    EXPECT_EQ(person->mobileCountryCode(), "1");
    EXPECT_EQ(person->rating(), Json(4.9));
    EXPECT_EQ(person->pictureURL(), "https://example.com/p.png");
    EXPECT_EQ(person->referralCode(), "JANE1");
    EXPECT_EQ(person->referralURL(), "https://example.com/r");
    ASSERT_TRUE(person->thirdPartyIdentities());
    const auto& facebook = person->thirdPartyIdentities()->at("facebook");
    EXPECT_EQ(facebook->type(), "facebook");
    EXPECT_EQ(facebook->token(), "fb-token");
    // A number as "id" is an accepted kind, so turning 123 into "123" causes no report.
    EXPECT_TRUE(reports.empty());
}

TEST_F(RQPersonTest, ReadsTheLegacyIdentifierFromANumberOrAText)
{
    struct Case {
        const char* json;
        std::optional<std::string> identifier;
        std::size_t reports;
    };
    // The long id does not fit in 32 bits and must come out with all its digits, not rounded or in
    // exponent form. A missing id is silent, while an array is reported once.
    const Case cases[] = {
        { R"({"id": 123})", "123", 0 },
        { R"({"id": 1596240000000})", "1596240000000", 0 },
        { R"({"id": 12.5})", "12.5", 0 },
        { R"({"id": "abc-7"})", "abc-7", 0 },
        { R"({})", std::nullopt, 0 },
        { R"({"id": [1]})", std::nullopt, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The list belongs to the fixture and outlives one round of the loop, so reports of the
        // previous case must go first.
        reports.clear();
        auto person = std::make_shared<RQPerson>();
        feed(*person, c.json);
        EXPECT_EQ(person->legacyIdentifier(), c.identifier);
        EXPECT_EQ(reports.size(), c.reports);
    }
}

TEST_F(RQPersonTest, APlainPersonAlwaysHasStatusZero)
{
    const char* cases[] = { R"({"status": "OnTrip"})", R"({"status": "Looking"})", R"({"status": 4})" };
    for (const char* json : cases) {
        SCOPED_TRACE(json);
        auto person = std::make_shared<RQPerson>();
        // Starting from 2 shows that the parse itself writes 0. Without a table in the subclass
        // even the number 4 is not taken over.
        person->setStatus(2);
        feed(*person, json);
        EXPECT_EQ(person->status(), 0);
    }
}

TEST_F(RQPersonTest, TurnsTheStatusTextIntoANumberThroughTheSubclassTable)
{
    struct Case {
        const char* json;
        std::int32_t status;
    };
    const Case cases[] = {
        { R"({"status": "Looking"})", 1 },
        { R"({"status": "OnTrip"})", 4 },
        { R"({"status": "Flying"})", 0 },
        { R"({})", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A fresh person for each case keeps a status from the previous one from hiding a parse
        // that sets nothing.
        auto person = std::make_shared<SampleStatusPerson>();
        feed(*person, c.json);
        EXPECT_EQ(person->status(), c.status);
    }
}

TEST_F(RQPersonTest, KeepsARatingAsTheKindTheServerSent)
{
    struct Case {
        const char* json;
        std::optional<Json> rating;
    };
    // Numbers and texts are both accepted and left unconverted: "4.8" stays a text. Null and a
    // dictionary read as none.
    const Case cases[] = {
        { R"({"rating": 5})", Json(5) },
        { R"({"rating": "4.8"})", Json("4.8") },
        { R"({"rating": null})", std::nullopt },
        { R"({"rating": {"stars": 5}})", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto person = std::make_shared<RQPerson>();
        feed(*person, c.json);
        // This must stop the test on a mismatch, because the lines below dereference the person's
        // rating whenever the case expects one.
        ASSERT_EQ(person->rating().has_value(), c.rating.has_value());
        if (c.rating) {
            EXPECT_EQ(person->rating()->is_string(), c.rating->is_string());
            EXPECT_EQ(*person->rating(), *c.rating);
        }
    }
}

TEST_F(RQPersonTest, MissingTextsReadEmptyButMissingIdentifiersReadNone)
{
    auto person = std::make_shared<RQPerson>();
    feed(*person, "{}");
    // An answer that lacks these texts falls back to "", whereas the identifiers, the rating and
    // the identities have no such fallback.
    EXPECT_EQ(person->firstName(), "");
    EXPECT_EQ(person->mobileCountryISO2(), "");
    EXPECT_EQ(person->pictureURL(), "");
    EXPECT_EQ(person->uuid(), std::nullopt);
    EXPECT_EQ(person->legacyIdentifier(), std::nullopt);
    EXPECT_EQ(person->rating(), std::nullopt);
    EXPECT_EQ(person->thirdPartyIdentities(), std::nullopt);
}

TEST_F(RQPersonTest, ParsingNoAnswerClearsEveryProperty)
{
    auto person = std::make_shared<RQPerson>();
    feed(*person, kJane);
    // A null answer goes further than "{}": the texts become none instead of "". The full sample
    // is parsed first so that there is something to clear.
    person->updateWithPingResponse(nullptr);

    EXPECT_EQ(person->legacyIdentifier(), std::nullopt);
    EXPECT_EQ(person->uuid(), std::nullopt);
    EXPECT_EQ(person->status(), 0);
    EXPECT_EQ(person->firstName(), std::nullopt);
    EXPECT_EQ(person->mobile(), std::nullopt);
    EXPECT_EQ(person->rating(), std::nullopt);
    EXPECT_EQ(person->referralURL(), std::nullopt);
    EXPECT_EQ(person->thirdPartyIdentities(), std::nullopt);
}

TEST_F(RQPersonTest, ThirdPartyIdentitiesAreNewObjectsEveryParseAndNoneWhenEmpty)
{
    auto person = std::make_shared<RQPerson>();
    feed(*person, kJane);
    // Keeping the first identity alive rules out a reused address, so the inequality proves a new
    // object, while isEqual shows that its content is the same.
    auto first = person->thirdPartyIdentities()->at("facebook");
    feed(*person, kJane);
    auto second = person->thirdPartyIdentities()->at("facebook");
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isEqual(*second));

    feed(*person, R"({"thirdPartyIdentities": {}})");
    EXPECT_EQ(person->thirdPartyIdentities(), std::nullopt);
}

TEST_F(RQPersonTest, LeavesOutAnIdentityThatIsNoDictionaryAndReportsIt)
{
    auto person = std::make_shared<RQPerson>();
    feed(*person, R"({"thirdPartyIdentities": {"facebook": "fb-token", "google": {"type": "google"}}})");

    ASSERT_TRUE(person->thirdPartyIdentities());
    EXPECT_EQ(person->thirdPartyIdentities()->size(), 1u);
    // An identity without a token is kept and not reported; the single report below is for the
    // text under "facebook", named by its dotted path.
    EXPECT_EQ(person->thirdPartyIdentities()->at("google")->token(), std::nullopt);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("thirdPartyIdentities.facebook"), std::string::npos) << reports[0];
}

TEST_F(RQPersonTest, RecordsItsChangesForTheSubclassToAnnounce)
{
    NotificationLog log({ kSamplePersonChanged });
    auto person = std::make_shared<SampleStatusPerson>();
    feed(*person, R"({"uuid": "u-1", "firstName": "Jane"})");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].sender, person);
    // Every text with a fallback of "" changed from none, and so did the uuid.
    EXPECT_EQ(log.entries()[0].keys,
        (std::vector<std::string> { "firstName", "lastName", "mobile", "mobileCountryCode", "mobileCountryISO2", "mobileDigits",
            "pictureURL", "referralCode", "referralURL", "uuid" }));

    log.clear();
    // The missing texts fall back to "" again and equal what is stored, so going from "Jane" to
    // "Janet" is the one change recorded.
    feed(*person, R"({"uuid": "u-1", "firstName": "Janet"})");
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries()[0].keys, (std::vector<std::string> { "firstName" }));

    log.clear();
    feed(*person, R"({"uuid": "u-1", "firstName": "Janet"})");
    EXPECT_TRUE(log.entries().empty()); // Nothing changed, nothing said.
}

} // namespace
} // namespace tavo::test
