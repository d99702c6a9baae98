/*
 * Checks the packets built from events: which fields appear, which are left out and how times are
 * rounded. Base events add a time and, if known, a location; analytics events add their own fields
 * and can be made from components, while network events add request data, a device block and a
 * running counter. The fixture fixes the clock, so creation times can be compared exactly. The
 * location hook, the component factory, the cached device block and the stored counter are shared
 * state outside the events, so several tests depend on the order in which they change it.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Accessibility.h"
#include "platform/location/Location.h"
#include "rider/Analytics/RQAnalyticsDataEvent.h"
#include "rider/Analytics/RQAnalyticsEventComponents.h"
#include "rider/Analytics/RQNetworkDataEvent.h"
#include "rider/Models/RQApplicationHooks.h"

#include <gmock/gmock.h>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

class RQDataEventTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // In milliseconds this is 1596240000123.4, which the packet gives as 1596240000123.
        clock().setSecondsSince1970(1596240000.1234);
    }
    void setUserLocation(std::optional<platform::Location> location)
    {
        // The location is captured by value, so the hook stays valid after this call returns.
        RQApplicationHooks::shared().currentLocation = [location] { return location; };
    }
};

std::vector<std::string> keysOf(const Json& object)
{
    std::vector<std::string> keys;
    // Keys come in the object's own iteration order. The lists in the location test are sorted by
    // name and compared in order, so they depend on the object being sorted too.
    for (const auto& [key, value] : object.items())
        keys.push_back(key);
    return keys;
}

TEST_F(RQDataEventTest, PacketHoldsTheCreationTimeRoundedAndTheAdditionsWin)
{
    RQDataEvent plain(Json::object());
    // The exact match also shows that no location key is added, not even an empty one, while no
    // location is known.
    EXPECT_EQ(plain.formattedPacket(), (Json { { "epoch_ms", 1596240000123 } }));

    RQDataEvent stamped(Json { { "epoch_ms", 5 }, { "name", "map" } });
    EXPECT_EQ(stamped.formattedPacket(), (Json { { "epoch_ms", 5 }, { "name", "map" } }));
}

TEST_F(RQDataEventTest, LocationBlockKeepsOnlyTheMeasuredValuesThatAreKnown)
{
    struct Case {
        const char* what;
        double altitude, horizontal, vertical, course, speed;
        std::vector<std::string> keys;
    };
    // A negative course, speed or accuracy means the value is unknown and its key is dropped,
    // while 0 is a real reading and stays. Altitude has no such marker of its own: the vertical
    // accuracy decides. So 12 with an accuracy of -1 loses both keys, whereas -28 with an accuracy
    // of 3 keeps both.
    const Case cases[] = {
        { "all known", 12, 5, 3, 90, 4, { "altitude", "course", "gps_time_ms", "horizontal_accuracy", "lat", "lng", "speed", "vertical_accuracy" } },
        { "no course or speed", 12, 5, 3, -1, -1, { "altitude", "gps_time_ms", "horizontal_accuracy", "lat", "lng", "vertical_accuracy" } },
        { "no altitude", 12, 5, -1, 0, 0, { "course", "gps_time_ms", "horizontal_accuracy", "lat", "lng", "speed" } },
        { "below sea level", -28, 5, 3, 0, 0, { "altitude", "course", "gps_time_ms", "horizontal_accuracy", "lat", "lng", "speed", "vertical_accuracy" } },
        { "nothing measured", 0, -1, -1, -1, -1, { "gps_time_ms", "lat", "lng" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The time is 1596239990000.6 ms and has to round up to 1596239990001; cutting off the
        // fraction would give 1596239990000.
        platform::Location location({ 37.5, -122.25 }, c.altitude, c.horizontal, c.vertical, c.course, c.speed, 1596239990.0006);
        auto block = RQDataEvent::formattedLocation(location);
        ASSERT_TRUE(block);
        EXPECT_EQ(keysOf(*block), c.keys);
        EXPECT_EQ((*block)["lat"], 37.5);
        EXPECT_EQ((*block)["gps_time_ms"], 1596239990001);
        // Two of the cases have no altitude, so its value is compared only where the key exists.
        if (block->contains("altitude")) {
            EXPECT_EQ((*block)["altitude"], c.altitude);
        }
    }
}

TEST_F(RQDataEventTest, PacketCarriesTheLocationOnlyWhenAValidOneIsKnown)
{
    setUserLocation(std::nullopt);
    EXPECT_FALSE(RQDataEvent(Json::object()).formattedPacket().contains("location"));

    // A location whose coordinate is invalid counts as no location: the whole block is left out.
    setUserLocation(platform::Location(platform::kInvalidCoordinate));
    EXPECT_FALSE(RQDataEvent(Json::object()).formattedPacket().contains("location"));

    setUserLocation(platform::Location({ 48.85, 2.35 }));
    auto packet = RQDataEvent(Json::object()).formattedPacket();
    ASSERT_TRUE(packet.contains("location"));
    EXPECT_EQ(packet["location"]["lng"], 2.35);
}

TEST_F(RQDataEventTest, AnalyticsPacketLeavesOutEmptyFields)
{
    struct Case {
        std::optional<std::string> type, name, blob, value;
        std::optional<std::int64_t> position;
        Json expected;
    };
    // Empty strings are treated like missing ones, so the second case keeps its type alone. A
    // position of 0 is a valid first place and must stay, so testing it for truth instead of
    // presence would break the third case.
    const Case cases[] = {
        { "tap", "go", std::nullopt, "uberX", 2,
            { { "type", "tap" }, { "name", "go" }, { "value", "uberX" }, { "value_position", 2 } } },
        { "impression", "", "", "", std::nullopt, { { "type", "impression" } } },
        { std::nullopt, std::nullopt, "raw", std::nullopt, 0, { { "blob", "raw" }, { "value_position", 0 } } },
    };
    for (const auto& c : cases) {
        RQAnalyticsDataEvent event(c.type, c.name, c.blob, c.value, c.position);
        auto packet = event.formattedPacket();
        // Each packet also carries its creation time, which the expected objects leave out.
        packet.erase("epoch_ms");
        EXPECT_EQ(packet, c.expected);
    }
}

TEST_F(RQDataEventTest, TypesAndTheirTexts)
{
    // Text that is not recognised, including the empty string, falls back to Unknown. The mapping
    // therefore does not reverse: "page_view" becomes Unknown, whose text is "unknown".
    const std::pair<const char*, RQAnalyticsEventType> cases[] = {
        { "lifecycle", RQAnalyticsEventType::Lifecycle },
        { "impression", RQAnalyticsEventType::Impression },
        { "tap", RQAnalyticsEventType::Tap },
        { "custom", RQAnalyticsEventType::Custom },
        { "unknown", RQAnalyticsEventType::Unknown },
        { "page_view", RQAnalyticsEventType::Unknown },
        { "", RQAnalyticsEventType::Unknown },
    };
    for (const auto& [text, type] : cases)
        EXPECT_EQ(RQAnalyticsEventComponents::typeForStringValue(text), type) << text;
    EXPECT_EQ(RQAnalyticsEventComponents::stringValueForType(RQAnalyticsEventType::Unknown), "unknown");
    // A number with no matching type yields no text at all, not "unknown".
    EXPECT_EQ(RQAnalyticsEventComponents::stringValueForType(static_cast<RQAnalyticsEventType>(5)), std::nullopt);
}

TEST_F(RQDataEventTest, ComponentsTurnIntoTheirPacket)
{
    auto components = RQAnalyticsEventComponents::componentsWithType(RQAnalyticsEventType::Impression, "confirmation");
    components->setValue("pool");
    components->setValuePosition(3);
    components->setReferrer("icon"); // Referrer and URL stay with the components.
    auto packet = components->analyticsDataEvent()->formattedPacket();
    packet.erase("epoch_ms");
    EXPECT_EQ(packet, (Json { { "type", "impression" }, { "name", "confirmation" }, { "value", "pool" }, { "value_position", 3 } }));

    auto tap = RQAnalyticsEventComponents::tapEventWithName("request")->formattedPacket();
    EXPECT_EQ(tap["type"], "tap");
    EXPECT_EQ(tap["name"], "request");
}

TEST_F(RQDataEventTest, ForegroundReferrerFollowsTheLaunchOptions)
{
    struct Case {
        const char* what;
        std::optional<Json> options;
        std::optional<std::string> referrer, url;
    };
    // The first match wins: a notification gives "push" even when a source application is present,
    // then comes the source application, then "icon". The presence of the notification key is
    // enough, as its "aps" object is empty here. Empty options behave like none.
    const Case cases[] = {
        { "no options", std::nullopt, "icon", std::nullopt },
        { "empty options", Json::object(), "icon", std::nullopt },
        { "remote notification and source application",
            Json { { kRQLaunchOptionsRemoteNotificationKey, { { "aps", Json::object() } } },
                { kRQLaunchOptionsSourceApplicationKey, "com.example.mail" } },
            "push", std::nullopt },
        { "local notification", Json { { kRQLaunchOptionsLocalNotificationKey, { { "alertBody", "Arriving" } } } }, "push", std::nullopt },
        { "source application",
            Json { { kRQLaunchOptionsSourceApplicationKey, "com.example.mail" }, { kRQLaunchOptionsURLKey, "tavo://ride" } },
            "com.example.mail", "tavo://ride" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Missing options are passed as a null pointer; otherwise the pointer refers to the entry
        // in cases, which outlives the call.
        auto components = RQAnalyticsEventComponents::foregroundEventComponentsWithLaunchOptions(c.options ? &*c.options : nullptr);
        EXPECT_EQ(components->type(), RQAnalyticsEventType::Lifecycle);
        EXPECT_EQ(components->name(), "foreground");
        EXPECT_EQ(components->referrer(), c.referrer);
        EXPECT_EQ(components->url(), c.url);
    }
    EXPECT_EQ(RQAnalyticsEventComponents::backgroundEventComponents()->name(), "background");
}

TEST_F(RQDataEventTest, ComponentsComeFromTheNewestFactory)
{
    // Adds nothing of its own; its type alone lets the casts below tell which factory made the
    // components.
    class Marked final : public RQAnalyticsEventComponents { };
    RQAnalyticsEventComponents::setEventComponentsFactoryBlock([] { return std::make_shared<Marked>(); });
    EXPECT_TRUE(std::dynamic_pointer_cast<Marked>(RQAnalyticsEventComponents::componentsWithType(RQAnalyticsEventType::Tap, "x")));
    // An empty function brings back the default factory. The setting is static, so this also keeps
    // Marked from reaching tests that run later.
    RQAnalyticsEventComponents::setEventComponentsFactoryBlock({});
    EXPECT_FALSE(std::dynamic_pointer_cast<Marked>(RQAnalyticsEventComponents::eventComponents()));
}

TEST_F(RQDataEventTest, DeviceBlockIsBuiltOncePerRun)
{
    // Builds the block and caches it, with the screen reader still off.
    auto first = RQDataEvent::formattedDevice();
    EXPECT_EQ(first["os"], "ios");
    EXPECT_EQ(first["voiceover"], false);
    for (const auto& [key, value] : first.items()) {
        if (value.is_string()) {
            EXPECT_FALSE(value.get<std::string>().empty()) << key;
        }
    }
    // The cached block must not notice this change; only after the reset below is the state read
    // again.
    platform::Accessibility::setScreenReaderRunning(true);
    EXPECT_EQ(RQDataEvent::formattedDevice(), first);
    RQDataEvent::resetFormattedDeviceForTesting();
    EXPECT_EQ(RQDataEvent::formattedDevice()["voiceover"], true);
}

TEST_F(RQDataEventTest, NetworkPacketAndItsCounter)
{
    // The values are given by position. The empty fifth one is the API command path, which is why
    // its key must be absent from the packet below.
    RQNetworkEventValues values { kRQNetworkMethodPOST, "dispatch.example", "/", "PingClient", std::nullopt, 200,
        kRQNetworkResponseTypeTimeout, 84 };
    std::vector<Json> counters;
    for (int i = 0; i < 3; ++i) {
        RQNetworkDataEvent event(values, "client", Json { { "app_build", "7" } });
        const auto& packet = event.formattedPacket();
        // A null Json stands for a packet without a counter. The check comes first because the
        // packet is const and a missing key cannot be added on access.
        counters.push_back(packet.contains("counter") ? packet["counter"] : Json());
        if (i == 0) {
            // A superset check leaves room for other keys. "app_build" comes from the additions
            // and "app_name" from the "client" argument.
            EXPECT_THAT(keysOf(packet), ::testing::IsSupersetOf({ "method", "hostname", "path", "message_type", "status_code",
                                            "response_type", "response_time_ms", "app_build", "device", "app_name" }));
            EXPECT_FALSE(packet.contains("api_command_path"));
            EXPECT_EQ(packet["method"], "POST");
            EXPECT_EQ(packet["response_type"], "timeout");
            EXPECT_EQ(packet["app_name"], "client");
        }
    }
    // The first packet after installation has no counter; the third carries 1.
    EXPECT_EQ(counters, (std::vector<Json> { Json(), 0, 1 }));
    // The stored number is the one the next packet will carry: the first packet leaves 0 behind,
    // the second sends 0 and leaves 1, the third sends 1 and leaves 2.
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey(kRQNetworkCounterDefaultsKey), 2);
}

TEST_F(RQDataEventTest, NetworkPacketLeavesOutUnknownMethodsAndResponseTypesButKeepsTheStatus)
{
    // Method 7 and response type 9 have no text, so their keys are dropped, as is the empty path.
    // Status 0 is a given value and stays. The additions may be a null Json instead of an object.
    RQNetworkDataEvent event(RQNetworkEventValues { 7, std::nullopt, "", std::nullopt, std::nullopt, 0, 9, std::nullopt },
        std::nullopt, Json());
    const auto& packet = event.formattedPacket();
    EXPECT_EQ(packet["status_code"], 0);
    for (const char* key : { "method", "hostname", "path", "response_type", "response_time_ms", "app_name" })
        EXPECT_FALSE(packet.contains(key)) << key;
}

} // namespace
