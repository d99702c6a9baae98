/*
 * Checks how a driver, the shared session and a display entity read a ping response, and what is
 * left when a key is missing, null or of the wrong type. A driver falls back to default values, a
 * display entity has no value, and the session keeps the hash it had. Values of the wrong type are
 * also reported, and the fixture gathers those reports so that tests can count them. The models
 * differ in what they announce as well: a driver posts nothing itself, while a display entity
 * posts after each parse.
 */
#include "rider/Models/RQDisplayEntity.h"
#include "rider/Models/RQDriver.h"
#include "rider/Models/RQSession.h"

#include "ModelTestSupport.h"
#include "platform/foundation/Json.h"
#include "rider/Models/RQDeveloperOverrides.h"
#include "rider/Models/RQLocation.h"
#include "support/PlatformTest.h"
#include "support/TypeValidationReports.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using namespace rider;

// Developer settings with the driver's fake company switched on.
class FakeDriverCompanyOverrides final : public RQModelDeveloperOverrides {
public:
    bool fakeDriverCompany() const override { return true; }
};

// A signed-in rider whose type validation reports are recorded instead of uploaded.
class DriverSessionEntityTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        recordTypeValidationReports(reports);
    }

    template <class M> static std::shared_ptr<M> parsed(const char* text)
    {
        // Each call makes a new model, so nothing from an earlier parse can hide a missing
        // fallback.
        auto model = std::make_shared<M>();
        const auto json = Json::parse(text);
        model->updateWithPingResponse(&json);
        return model;
    }

    std::vector<std::string> reports;
};

TEST_F(DriverSessionEntityTest, ADriverReadsItsKeysWithTheirFallbacks)
{
    auto driver = parsed<RQDriver>(R"({"uuid": "d1", "firstName": "Ana", "status": "Arrived", "name": "Ana P.",
        "displayCompany": true, "partnerCompany": "Fleet Co",
        "location": {"latitude": 52.5, "longitude": 13.4}})");
    EXPECT_EQ(driver->uuid(), "d1");
    EXPECT_EQ(driver->firstName(), "Ana");
    EXPECT_EQ(driver->status(), kRQDriverStatusArrived);
    EXPECT_EQ(driver->name(), "Ana P.");
    EXPECT_TRUE(driver->displayCompany());
    EXPECT_EQ(driver->partnerCompany(), "Fleet Co");
    ASSERT_TRUE(driver->location());
    EXPECT_EQ(driver->coordinate(), (platform::Coordinate2D { 52.5, 13.4 }));

    // Missing, null and mistyped keys give the fallbacks; only the mistyped ones are reported.
    auto bare = parsed<RQDriver>(R"({"name": null, "displayCompany": "yes", "partnerCompany": 7, "location": [1]})");
    EXPECT_EQ(bare->name(), "");
    EXPECT_FALSE(bare->displayCompany());
    EXPECT_EQ(bare->partnerCompany(), "");
    EXPECT_EQ(bare->location(), nullptr);
    // A driver without a location gives (0, 0), which is also a real position. Only location()
    // tells the two apart.
    EXPECT_EQ(bare->coordinate(), (platform::Coordinate2D { 0, 0 }));
    // The three are the text "yes", the number 7 and the array. The null name is not reported, and
    // "yes" is not read as true.
    EXPECT_EQ(reports.size(), 3u);
}

TEST_F(DriverSessionEntityTest, ADriverStatusIsOneOfThreeTextsElseZero)
{
    // The texts are matched with their case, so "arrived" gives 0. The number 2 gives 0 too,
    // although 2 is the status of an arrived driver: only the texts are accepted.
    const std::pair<const char*, std::int32_t> cases[] = {
        { R"({"status": "Accepted"})", 1 },
        { R"({"status": "Arrived"})", 2 },
        { R"({"status": "DrivingClient"})", 3 },
        { R"({"status": "Waiting"})", 0 },
        { R"({"status": "arrived"})", 0 },
        { R"({"status": 2})", 0 },
        { R"({})", 0 },
    };
    for (const auto& [json, status] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(parsed<RQDriver>(json)->status(), status);
    }
}

TEST_F(DriverSessionEntityTest, ADriverAnnouncesNothingItself)
{
    // The log has to exist before the parse, or it would miss a post made during it.
    NotificationLog log({ "trip-prop-changed-notif", kEntityPropChangedNotification });
    parsed<RQDriver>(R"({"name": "Ana"})");
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(DriverSessionEntityTest, TheFakeCompanySwitchGivesEveryDriverTheSampleCompany)
{
    auto previous = RQSetDeveloperOverridesProvider(
        [] { return std::make_shared<const FakeDriverCompanyOverrides>(); });
    auto driver = parsed<RQDriver>(R"({"displayCompany": false, "partnerCompany": "Fleet Co"})");
    // The provider is put back before the checks, and the driver still shows the sample company.
    // So the switch takes effect while parsing and its result is stored in the driver; turning it
    // on later does not change a driver already read.
    RQSetDeveloperOverridesProvider(previous);
    EXPECT_TRUE(driver->displayCompany());
    EXPECT_EQ(driver->partnerCompany(), kRQFakeDriverCompanyName);
}

TEST_F(DriverSessionEntityTest, TheSessionTakesAHashOnlyWhenOneIsSent)
{
    auto session = RQSession::sharedInstance();
    EXPECT_EQ(session, RQSession::sharedInstance());
    EXPECT_EQ(session->sessionHash(), std::nullopt);

    // The rows share one session, so their order matters: the middle three expect "h1" because the
    // first row set it.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        { R"({"sessionHash": "h1"})", "h1" },
        { R"({})", "h1" },
        { R"({"sessionHash": null})", "h1" },
        { R"({"sessionHash": 5})", "h1" },
        { R"({"sessionHash": "h2"})", "h2" },
    };
    for (const auto& [json, hash] : cases) {
        SCOPED_TRACE(json);
        const auto answer = Json::parse(json);
        session->updateWithPingResponse(&answer);
        EXPECT_EQ(session->sessionHash(), hash);
    }
    session->updateWithPingResponse(nullptr);
    EXPECT_EQ(session->sessionHash(), "h2");
    // Only the number 5 was reported. A missing key, a null and a null response leave the hash as
    // it was without a report.
    EXPECT_EQ(reports.size(), 1u);

    session->clear();
    EXPECT_EQ(session->sessionHash(), std::nullopt);
}

TEST_F(DriverSessionEntityTest, EachGeneratedSessionHashIsNew)
{
    auto session = RQSession::sharedInstance();
    session->generateAndSaveSessionHash();
    // This is a copy, so generating the second hash does not change it.
    const auto first = session->sessionHash();
    session->generateAndSaveSessionHash();
    ASSERT_TRUE(first && session->sessionHash());
    EXPECT_FALSE(first->empty());
    EXPECT_NE(first, session->sessionHash());
}

TEST_F(DriverSessionEntityTest, ADisplayEntityReadsItsKeysAndKeepsOnlyAbsoluteURLs)
{
    auto entity = parsed<RQDisplayEntity>(R"({"type": "rider", "uuid": "u1", "title": "Ana",
        "pictureUrl": "https://pictures.example/ana.png"})");
    EXPECT_EQ(entity->type(), "rider");
    EXPECT_EQ(entity->uuid(), "u1");
    EXPECT_EQ(entity->title(), "Ana");
    EXPECT_EQ(entity->pictureUrl(), "https://pictures.example/ana.png");

    // "not a url" is a string, so its type is right and it brings no report, yet it is dropped for
    // not being an absolute URL.
    const char* noPicture[] = { R"({})", R"({"pictureUrl": null})", R"({"pictureUrl": "not a url"})",
        R"({"pictureUrl": 3})" };
    for (const char* json : noPicture) {
        SCOPED_TRACE(json);
        EXPECT_EQ(parsed<RQDisplayEntity>(json)->pictureUrl(), std::nullopt);
    }
    auto mistyped = parsed<RQDisplayEntity>(R"({"type": 1, "uuid": {}, "title": []})");
    EXPECT_EQ(mistyped->type(), std::nullopt);
    EXPECT_EQ(mistyped->uuid(), std::nullopt);
    EXPECT_EQ(mistyped->title(), std::nullopt);
    // One report comes from the number given as pictureUrl and three from the mistyped entity.
    EXPECT_EQ(reports.size(), 4u);
}

TEST_F(DriverSessionEntityTest, ADisplayEntityPostsAfterEveryParseEvenWithoutAChange)
{
    NotificationLog log({ kEntityPropChangedNotification });
    auto entity = std::make_shared<RQDisplayEntity>();
    const auto json = Json::parse(R"({"uuid": "u1", "title": "Ana"})");
    entity->updateWithPingResponse(&json);
    // The same JSON again changes nothing but still posts, with an empty list of keys. A listener
    // therefore has to look at the keys and cannot take a post as proof of a change.
    entity->updateWithPingResponse(&json);
    ASSERT_EQ(log.entries().size(), 2u);
    EXPECT_EQ(log.entries()[0].sender, entity);
    EXPECT_EQ(log.entries()[0].keys, (std::vector<std::string> { "title", "uuid" }));
    EXPECT_EQ(log.entries()[0].userInfo.begin().key(), kEntityPropChangedKey);
    EXPECT_TRUE(log.entries()[1].keys.empty());
}

} // namespace
} // namespace tavo::test
