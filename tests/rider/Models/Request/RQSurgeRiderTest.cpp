/*
 * Checks how RQSurgeRider reads the surge part of a ping answer, how it falls back when keys are
 * missing or mistyped, and which texts it derives from its values. Most tests go through parsed(),
 * which builds a fresh surge from a JSON text, while others set properties directly or by name.
 * The drop notification also depends on a developer setting and on whether the signed-in rider is
 * an admin, so the fixture installs that hook before each test. The last test covers RQWebView on
 * its own, since a surge carries one.
 */
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"
#include "platform/model/PropertyValue.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQWebView.h"
#include "rider/Models/Request/RQFareRate.h"
#include "rider/Models/Request/RQSurgeRider.h"

#include <optional>
#include <string>

using namespace tavo::test;
using namespace rider;
using platform::Json;

namespace {

class RQSurgeRiderTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The developer setting that forces the drop notification counts only for an admin, so
        // each test starts as one. A test that needs an ordinary rider replaces the hook itself.
        RQDeveloper::hooks().signedInRiderIsAdmin = [] { return true; };
    }

    // Returns a new surge for each call, so no value from an earlier text can survive into the
    // next check.
    static std::shared_ptr<RQSurgeRider> parsed(const char* text)
    {
        auto surge = std::make_shared<RQSurgeRider>();
        const auto json = Json::parse(text);
        surge->updateWithPingResponse(&json);
        return surge;
    }
};

TEST_F(RQSurgeRiderTest, ReadsTheWholeSurge)
{
    // Several JSON keys differ from the properties they fill: fareId goes to fareID, showRates to
    // showCurrentRates, and the two entries of dropNotification to dropNotificationEnabled and
    // dropNotificationExpirationTime.
    auto surge = parsed(R"({"multiplier": 1.8, "expirationTime": 120, "fareId": 777,
        "webView": {"id": "surge-8", "html": "<p>Prices are higher</p>"}, "showRates": true,
        "forceFareEstimate": true, "screenType": "sobriety", "perMinute": "$0.45", "base": "$3.60",
        "dropNotification": {"enabled": true, "defaultExpirationTime": 900}})");
    EXPECT_EQ(surge->multiplier(), 1.8);
    EXPECT_EQ(surge->expirationTime(), 120);
    EXPECT_EQ(surge->fareID(), 777);
    ASSERT_TRUE(surge->webView());
    EXPECT_EQ(surge->webView()->identifier(), "surge-8");
    EXPECT_EQ(surge->webView()->HTML(), "<p>Prices are higher</p>");
    EXPECT_TRUE(surge->showCurrentRates());
    EXPECT_TRUE(surge->forceFareEstimate());
    EXPECT_EQ(surge->screenType(), kRQSurgeScreenTypeSobriety);
    // The surge's rates come from the surge object itself.
    ASSERT_TRUE(surge->fareRate());
    EXPECT_EQ(surge->fareRate()->perMinute(), "$0.45");
    EXPECT_EQ(surge->fareRate()->base(), "$3.60");
    EXPECT_TRUE(surge->dropNotificationEnabled());
    EXPECT_EQ(surge->dropNotificationExpirationTime(), 900);
}

TEST_F(RQSurgeRiderTest, MissingNullOrMistypedKeysGiveTheirDefaults)
{
    // A value of the wrong type counts as missing and is not converted: "2" gives no multiplier
    // and "yes" does not give true. The last two texts have a proper dropNotification dictionary,
    // so there the entries inside it are put to the test.
    for (const char* json : {
             "{}",
             R"({"multiplier": null, "expirationTime": null, "fareId": null, "webView": null, "showRates": null,
                 "forceFareEstimate": null, "screenType": null, "dropNotification": null})",
             R"({"multiplier": "2", "expirationTime": "60", "fareId": "777", "webView": "<p>page</p>",
                 "showRates": "yes", "forceFareEstimate": [], "screenType": 1, "dropNotification": true})",
             R"({"dropNotification": {"enabled": "yes", "defaultExpirationTime": "900"}})",
             R"({"dropNotification": {}})",
         }) {
        SCOPED_TRACE(json);
        auto surge = parsed(json);
        EXPECT_EQ(surge->multiplier(), std::nullopt);
        EXPECT_EQ(surge->expirationTime(), std::nullopt);
        EXPECT_EQ(surge->fareID(), std::nullopt);
        EXPECT_EQ(surge->webView(), nullptr);
        EXPECT_FALSE(surge->showCurrentRates());
        EXPECT_FALSE(surge->forceFareEstimate());
        // The screen type falls back to the standard type, whereas the numbers stay unset. A
        // caller can therefore tell a missing multiplier from a real one, but not a missing screen
        // type from an explicit standard one.
        EXPECT_EQ(surge->screenType(), kRQSurgeScreenTypeStandard);
        EXPECT_FALSE(surge->dropNotificationEnabled());
        EXPECT_EQ(surge->dropNotificationExpirationTime(), std::nullopt);
        EXPECT_TRUE(surge->fareRate()); // Always present.
    }
}

TEST_F(RQSurgeRiderTest, AnEmployeeMayForceTheDropNotificationOn)
{
    RQSharedDeveloperRider()->setFakeSurgeShowDropNotification(true);
    // The answer says false and the setting wins, but only for the flag: the expiration time of 60
    // is still taken from the answer.
    auto surge = parsed(R"({"multiplier": 1.8, "dropNotification": {"enabled": false, "defaultExpirationTime": 60}})");
    EXPECT_TRUE(surge->dropNotificationEnabled());
    EXPECT_EQ(surge->dropNotificationExpirationTime(), 60);
    // The flag is forced on even when the answer has no dropNotification dictionary at all.
    EXPECT_TRUE(parsed("{}")->dropNotificationEnabled());

    // The developer setting stays on here. Only the hook changes, so the flag going back to false
    // is due to the admin check.
    RQDeveloper::hooks().signedInRiderIsAdmin = [] { return false; };
    EXPECT_FALSE(parsed("{}")->dropNotificationEnabled());
}

TEST_F(RQSurgeRiderTest, EveryFieldCanBeSetByName)
{
    auto surge = std::make_shared<RQSurgeRider>();
    auto fareRate = std::make_shared<RQFareRate>();
    auto webView = std::make_shared<RQWebView>();
    struct Case {
        const char* key;
        platform::PropertyValue value;
    };
    // The keys are property names, not JSON keys. Each value has to come back equal through
    // valueForKey, objects included.
    const Case cases[] = {
        { "multiplier", 1.987 },
        { "expirationTime", 300 },
        { "fareID", 12 },
        { "fareRate", fareRate },
        { "screenType", "sobriety" },
        { "webView", webView },
        { "showCurrentRates", true },
        { "dropNotificationEnabled", true },
        { "dropNotificationExpirationTime", 600 },
        { "forceFareEstimate", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        surge->setValueForKey(c.key, c.value);
        EXPECT_EQ(surge->valueForKey(c.key), c.value);
    }
    // Read through the typed getters as well, so that setting by name is shown to reach the same
    // fields the getters use, with the fare rate being the same object.
    EXPECT_EQ(surge->fareRate(), fareRate);
    EXPECT_EQ(surge->screenType(), "sobriety");
    // The multiplier is written with all three of its decimals and not rounded to 2.0 or 1.99.
    EXPECT_EQ(surge->multiplierString(), "1.987");
}

TEST_F(RQSurgeRiderTest, WritesHowLongTheRateHolds)
{
    struct Case {
        std::optional<double> seconds;
        const char* text;
    };
    // Times are cut off, never rounded up: 59.9 gives 59 seconds, and 119 seconds are 1.98 minutes
    // but give 1 min. Minutes take over at exactly 60. The singular is used for 1 alone, so zero
    // reads "0 seconds", as does an unset time.
    const Case cases[] = {
        { 1, "1 second" },
        { 59, "59 seconds" },
        { 59.9, "59 seconds" },
        { 60, "1 min" },
        { 119, "1 min" },
        { 120, "2 mins" },
        { 3599, "59 mins" },
        { std::nullopt, "0 seconds" },
        { 0, "0 seconds" },
        // The service's clock may run ahead: an expired rate shows no time left.
        { -5, "0 seconds" },
        { -120, "0 seconds" },
    };
    for (const auto& c : cases) {
        // The -1 only labels the unset case in a failure message; the surge itself is given the
        // optional unchanged.
        SCOPED_TRACE(c.seconds.value_or(-1));
        RQSurgeRider surge;
        surge.setExpirationTime(c.seconds);
        EXPECT_EQ(surge.rateExpirationTimeString(), c.text);
    }
}

TEST_F(RQSurgeRiderTest, AWebViewReadsItsIdAndHTML)
{
    struct Case {
        const char* json;
        std::optional<std::string> identifier;
        std::optional<std::string> HTML;
    };
    // Each key is read by itself, so a missing html leaves the id intact. A number or an array is
    // not turned into text.
    const Case cases[] = {
        { R"({"id": "confirm-8", "html": "<b>Confirm</b>"})", "confirm-8", "<b>Confirm</b>" },
        { R"({"id": "confirm-8"})", "confirm-8", std::nullopt },
        { R"({"id": 8, "html": ["x"]})", std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        RQWebView webView;
        const auto json = Json::parse(c.json);
        webView.updateWithPingResponse(&json);
        EXPECT_EQ(webView.identifier(), c.identifier);
        EXPECT_EQ(webView.HTML(), c.HTML);
    }
    // Made from property values by the mapper.
    auto made = platform::Model::modelWithDictionary(RQWebView::staticModelClass(),
        { { "identifier", platform::PropertyValue("page") }, { "HTML", platform::PropertyValue("<p>") } });
    // The mapper hands back a general model, so the cast also checks that it made an RQWebView.
    // Its dictionary uses the property names identifier and HTML, where a ping answer uses id and
    // html.
    auto page = std::dynamic_pointer_cast<RQWebView>(made);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->identifier(), "page");
    EXPECT_EQ(page->HTML(), "<p>");
}

} // namespace
