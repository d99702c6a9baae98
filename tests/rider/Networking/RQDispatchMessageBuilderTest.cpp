/*
 * Checks how dispatch messages and REST parameters get the entries that the client adds to a
 * caller's own. A message is layered: device information first, then the caller's parameters, then
 * the common entries such as place and time, and a later layer replaces an earlier one. REST
 * parameters are filled in place instead, and there the caller's entries win. The device
 * information is gathered once per run and shared between builders, while the identifiers of a
 * message are read anew each time. Scripted sources and the manual clock make whole messages
 * comparable.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Networking/RQDispatchMessageBuilder.h"

using namespace tavo::test;
using platform::Json;
using rider::RQDispatchLocation;
using rider::RQDispatchMessageBuilder;

namespace {

// The message's epoch is in milliseconds, the manual clock's start in seconds. The clock stands
// still, so messages carry exactly this value until a test advances it.
const std::int64_t kStartMs = static_cast<std::int64_t>(platform::ManualClock::kStartSecondsSince1970 * 1000);

Json deviceInfo(const std::string& version)
{
    return { { "device", "iphone" }, { "deviceId", "02:42:AC:11:00:02" }, { "deviceOS", "6.1.0" },
        { "deviceModel", "x86_64" }, { "app", "client" }, { "language", "en" }, { "version", version } };
}

} // namespace

// A builder whose device facts are scripted: the version the device information would give now,
// and a fresh identifier dictionary per read.
class RQDispatchMessageBuilderTest : public PlatformTest {
protected:
    // The base class sets up first, since the sources are installed on top of its state. They read
    // m_version and m_tavoId when called, not when installed, so a test that changes a member sees
    // at once whether the builder asked again or used what it had kept.
    void SetUp() override
    {
        PlatformTest::SetUp();
        m_builder.setDeviceInfoSource([this] {
            ++m_deviceInfoReads;
            return deviceInfo(m_version);
        });
        m_builder.setDeviceIdsSource([this] {
            return Json { { "bluetoothMac", "02:42:AC:11:00:02" }, { "tavoId", m_tavoId } };
        });
        m_builder.setLocaleFileMD5Source([] { return std::string("5d41402abc4b2a76b9719d911017c592"); });
    }

    // Gives the builder a pointer to parameters that the caller keeps, and returns the separate
    // message it made.
    Json build(const Json& parameters, const std::optional<RQDispatchLocation>& location = std::nullopt)
    {
        return m_builder.addCommonDispatchEntriesToParameters(&parameters, location);
    }

    RQDispatchMessageBuilder m_builder;
    std::string m_version { "3.41.2" };
    std::string m_tavoId { "A1" };
    int m_deviceInfoReads { 0 };
};

TEST_F(RQDispatchMessageBuilderTest, AMessageWithoutALocationSaysZeroForEveryPlaceValue)
{
    auto message = build({ { "messageType", "PingClient" }, { "token", "t0k" } });

    Json expected = deviceInfo("3.41.2");
    // Lays the message's own entries over the device information. The comparison covers the whole
    // object, so an unexpected user id, accuracy, speed or apiParameters entry would fail here
    // too.
    expected.update(Json {
        { "deviceIds", { { "bluetoothMac", "02:42:AC:11:00:02" }, { "tavoId", "A1" } } },
        { "messageType", "PingClient" },
        { "token", "t0k" },
        { "localeFileMD5", "5d41402abc4b2a76b9719d911017c592" },
        { "latitude", 0.0 },
        { "longitude", 0.0 },
        { "altitude", 0.0 },
        { "epoch", kStartMs },
    });
    EXPECT_EQ(message, expected);
}

// An accuracy must be above zero to be sent. Speed and course need the switch and a value of zero
// or more, so a course of 0, due north, is sent while -1 is not.
TEST_F(RQDispatchMessageBuilderTest, SendsAccuraciesOnlyWhenKnownAndSpeedAndCourseOnlyWhenAskedTo)
{
    struct Case {
        const char* name;
        RQDispatchLocation location;
        bool useSpeedCourse;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The values stand in the order latitude, longitude, altitude, horizontal accuracy, vertical
    // accuracy, course, speed, as the checks at the end of the test confirm.
    const RQDispatchLocation fix { 38.7139, -9.1394, 45.0, 5.0, 8.0, 270.0, 3.5 };
    const Case cases[] = {
        { "full fix", fix, false, { "horizontalAccuracy", "verticalAccuracy" }, { "speed", "course" } },
        { "full fix with speed and course", fix, true,
            { "horizontalAccuracy", "verticalAccuracy", "speed", "course" }, {} },
        { "no course", { 38.7, -9.1, 0, 0, -1, -1, 0 }, true, { "speed" },
            { "course", "horizontalAccuracy", "verticalAccuracy" } },
        { "course due north", { 38.7, -9.1, 0, 10, 0, 0, 1 }, true,
            { "speed", "course", "horizontalAccuracy" }, { "verticalAccuracy" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in every row, because the builder is the same for all of them and keeps the switch.
        m_builder.setUseLocationSpeedCourse(c.useSpeedCourse);
        auto message = build({ { "messageType", "PingClient" } }, c.location);

        EXPECT_EQ(message.at("latitude"), c.location.latitude);
        EXPECT_EQ(message.at("longitude"), c.location.longitude);
        EXPECT_EQ(message.at("altitude"), c.location.altitude);
        for (const auto& key : c.present)
            EXPECT_TRUE(message.contains(key)) << key;
        for (const auto& key : c.absent)
            EXPECT_FALSE(message.contains(key)) << key;
    }
    m_builder.setUseLocationSpeedCourse(true);
    auto message = build({}, fix);
    EXPECT_EQ(message.at("speed"), 3.5);
    EXPECT_EQ(message.at("course"), 270.0);
    EXPECT_EQ(message.at("horizontalAccuracy"), 5.0);
    EXPECT_EQ(message.at("verticalAccuracy"), 8.0);
}

// Shows the two borders of the layering: a caller's "ipad" replaces the device's "iphone", but a
// caller's epoch of 1 gives way to the clock.
TEST_F(RQDispatchMessageBuilderTest, CallersReplaceTheDeviceEntriesButNeverTheCommonOnes)
{
    auto message = build({ { "device", "ipad" }, { "language", "pt" }, { "version", "0" }, { "epoch", 1 },
        { "latitude", 51.5 }, { "localeFileMD5", "stale" } });

    EXPECT_EQ(message.at("device"), "ipad");
    EXPECT_EQ(message.at("language"), "pt");
    EXPECT_EQ(message.at("version"), "0");
    EXPECT_EQ(message.at("epoch"), kStartMs);
    EXPECT_EQ(message.at("latitude"), 0.0);
    EXPECT_EQ(message.at("localeFileMD5"), "5d41402abc4b2a76b9719d911017c592");
}

TEST_F(RQDispatchMessageBuilderTest, SendsUserIdsOnlyWhileThereAreAny)
{
    EXPECT_FALSE(build({}).contains("userIds"));

    m_builder.setUserIds(Json { { "cloudKitId", "_c0ffee" } });
    EXPECT_EQ(build({}).at("userIds"), Json({ { "cloudKitId", "_c0ffee" } }));

    // An empty object and a null both count as having no ids, so the key is left out instead of
    // being sent empty.
    m_builder.setUserIds(Json::object());
    EXPECT_FALSE(build({}).contains("userIds"));
    m_builder.setUserIds(Json());
    EXPECT_FALSE(build({}).contains("userIds"));
}

TEST_F(RQDispatchMessageBuilderTest, TheDeviceInformationIsGatheredOncePerRunAndTheIdentifiersEachTime)
{
    build({});
    m_version = "3.42.0"; // Updated while running: applies at the next start.
    m_tavoId = "B2";
    auto message = build({});

    EXPECT_EQ(m_deviceInfoReads, 1);
    EXPECT_EQ(message.at("version"), "3.41.2");
    EXPECT_EQ(message.at("deviceIds").at("tavoId"), "B2");

    // This builder has no device information source of its own from the test, yet it reports the
    // version read by the first: what was gathered belongs to the run and not to one builder.
    RQDispatchMessageBuilder anotherServersBuilder;
    anotherServersBuilder.setDeviceIdsSource([] { return Json::object(); });
    Json none = Json::object();
    EXPECT_EQ(anotherServersBuilder.addCommonDispatchEntriesToParameters(&none, std::nullopt).at("version"),
        "3.41.2");
}

TEST_F(RQDispatchMessageBuilderTest, TunnelledCallsGetTheLanguageAndTimeInTheirParameters)
{
    // Moves the clock off its start, so the epoch inside apiParameters is seen to be the time of
    // building: the start plus 1500.
    clock().advance(1500ms);
    auto message
        = build({ { "messageType", "ApiCommand" }, { "apiUrl", "/clients/validate" }, { "apiMethod", "POST" },
            { "apiParameters", { { "_LOCALE_", "xx" }, { "promotionCode", "SPRING" } } } });

    Json expected = { { "_LOCALE_", rider::RQPreferredLanguageCode() }, { "epoch", kStartMs + 1500 },
        { "promotionCode", "SPRING" } };
    EXPECT_EQ(message.at("apiParameters"), expected);
    EXPECT_EQ(message.at("apiUrl"), "/clients/validate");

    // Without any apiParameters from the caller the entry is created, holding just the language
    // and the time.
    auto bare
        = build({ { "messageType", "ApiCommand" }, { "apiUrl", "/clients/me" }, { "apiMethod", "GET" } });
    EXPECT_EQ(bare.at("apiParameters"),
        Json({ { "_LOCALE_", rider::RQPreferredLanguageCode() }, { "epoch", kStartMs + 1500 } }));

    EXPECT_FALSE(build({ { "messageType", "PingClient" } }).contains("apiParameters"));
}

TEST_F(RQDispatchMessageBuilderTest, LeavesTheCallersParametersAsTheyWere)
{
    // The nested object matters here: adding the language and time to apiParameters in place would
    // change the caller's copy as well.
    const Json parameters = { { "messageType", "ApiCommand" }, { "apiParameters", { { "a", 1 } } } };
    const Json copy = parameters;
    build(parameters);
    EXPECT_EQ(parameters, copy);
    // A null pointer counts as no parameters, which leaves the two common entries.
    EXPECT_EQ(RQDispatchMessageBuilder::addCommonApiEntriesToParameters(nullptr).size(), 2u);
}

TEST_F(RQDispatchMessageBuilderTest, FormatsRestParametersAroundTheCallersEntries)
{
    Json parameters = { { "version", "mine" }, { "q", "x" } };
    // The path comes back as given and the additions are written into the caller's object. There,
    // the caller's version "mine" stays, unlike the place and time of a dispatch message, and no
    // epoch is added.
    auto path = m_builder.formatPathForApiCommand("/places/search", parameters, "GET", { 38.7, -9.1 });

    EXPECT_EQ(path, "/places/search");
    Json expected = { { "_LOCALE_", rider::RQPreferredLanguageCode() }, { "deviceId", "02:42:AC:11:00:02" },
        { "deviceIds", { { "bluetoothMac", "02:42:AC:11:00:02" }, { "tavoId", "A1" } } },
        { "version", "mine" }, { "q", "x" }, { "latitude", 38.7 }, { "longitude", -9.1 } };
    EXPECT_EQ(parameters, expected);

    m_tavoId = "B2"; // Gathered once per run, identifiers included.
    Json second = Json::object();
    m_builder.formatPathForApiCommand("/p", second, "POST", RQDispatchMessageBuilder::kInvalidCoordinate);
    // In REST parameters the identifiers are those of the first call, where a dispatch message
    // would already say "B2".
    EXPECT_EQ(second.at("deviceIds").at("tavoId"), "A1");
    EXPECT_EQ(second.at("version"), "3.41.2");
    EXPECT_FALSE(second.contains("latitude"));
    EXPECT_FALSE(second.contains("longitude"));

    // A longitude of -180 counts as invalid and takes the valid latitude of 10 with it, so half a
    // place is never sent.
    Json halfInvalid = Json::object();
    m_builder.formatPathForApiCommand("/p", halfInvalid, "GET", { 10.0, -180.0 });
    EXPECT_FALSE(halfInvalid.contains("latitude"));
}
