/*
 * Feeds JSON push payloads to the notification handler and checks what comes out: an alert on
 * screen, a recorded push type or a deep link. The fixture replaces two of the handler's hooks
 * with recorders, while alerts are read from the real alert controllers. The application state
 * decides the path: an active application may show an alert, an inactive or background one records
 * the type instead, and a URL is passed on in each of the three. The last test covers how a pushed
 * query string is turned into a link without changing its values.
 */
#include "rider/App/RQRemoteNotificationHandler.h"
#include "rider/UI/RQAlertController.h"

#include "platform/ui/UITest.h"

#include "platform/foundation/Url.h"
#include "platform/ui/Label.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using platform::ApplicationState;
using platform::Json;
using rider::RQRemoteNotificationHandler;

class RQRemoteNotificationHandlerTest : public tavo::test::UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        auto& hooks = RQRemoteNotificationHandler::hooks();
        // Both hooks capture the fixture, so they are valid only while the current test runs.
        hooks.trackAppOpenFromPushWithType = [this](const std::optional<std::string>& type) { trackedTypes.push_back(type); };
        hooks.handleTavoURL = [this](const std::string& url) { handledURLs.push_back(url); };
    }

    // The messages of the alerts on screen.
    static std::vector<std::string> shownMessages()
    {
        std::vector<std::string> messages;
        for (const auto& alert : rider::RQAlertController::activeAlertControllers()) {
            // A dismissed alert can stay in the active list while it goes away; without this check
            // an earlier case's message would be counted again.
            if (alert->isDismissing())
                continue;
            // Relies on the alert's layout: the first subview holds the labels, and the second of
            // them is the message. If that order changes, the cast below would pick the wrong
            // view.
            const auto labels = alert->alertView()->subviews().front()->subviews();
            messages.push_back(std::static_pointer_cast<platform::Label>(labels.at(1))->text());
            EXPECT_EQ(alert->actions().size(), 1U);
            // Reading also clears the screen, so the next case starts without alerts and a second
            // call for the same case would return nothing.
            alert->dismiss();
        }
        return messages;
    }

    std::vector<std::optional<std::string>> trackedTypes;
    std::vector<std::string> handledURLs;
};

TEST_F(RQRemoteNotificationHandlerTest, PayloadsByApplicationState)
{
    struct Case {
        const char* payload;
        ApplicationState state;
        std::vector<std::string> shown;
        // An empty list means the hook was not called; a list holding nullopt means it was called
        // without a usable type.
        std::vector<std::optional<std::string>> tracked;
    };
    // An active application shows an alert only if the modal flag is true and a text can be found:
    // altAlert wins over the system alert, which may be a plain string or an object with a body. A
    // type that is not a string, such as 5, or a payload that is not an object is still tracked,
    // but as nullopt.
    const Case cases[] {
        { R"({"modal": true, "aps": {"alert": {"body": "Your driver is here"}}})", ApplicationState::Active,
            { "Your driver is here" }, {} },
        { R"({"modal": true, "aps": {"alert": "Plain alert"}})", ApplicationState::Active, { "Plain alert" }, {} },
        { R"({"modal": true, "altAlert": "In the app", "aps": {"alert": "System"}})", ApplicationState::Active,
            { "In the app" }, {} },
        { R"({"modal": false, "aps": {"alert": {"body": "Hidden"}}})", ApplicationState::Active, {}, {} },
        { R"({"aps": {"alert": "No modal key"}})", ApplicationState::Active, {}, {} },
        // A number is a flag too, as everywhere a flag is read: any value but 0 is true.
        { R"({"modal": 1, "aps": {"alert": "One counts as true"}})", ApplicationState::Active,
            { "One counts as true" }, {} },
        { R"({"modal": 2.5, "aps": {"alert": "Any other number too"}})", ApplicationState::Active,
            { "Any other number too" }, {} },
        { R"({"modal": 0, "aps": {"alert": "Zero is false"}})", ApplicationState::Active, {}, {} },
        { R"({"modal": "yes", "aps": {"alert": "Not a flag"}})", ApplicationState::Active, {}, {} },
        { R"({"modal": null, "aps": {"alert": "Null"}})", ApplicationState::Active, {}, {} },
        { R"({"modal": true, "aps": {"alert": {"title": "no body"}}})", ApplicationState::Active, {}, {} },
        { R"({"modal": true, "aps": "odd"})", ApplicationState::Active, {}, {} },
        // Opened through the push: its type is recorded and nothing is shown.
        { R"({"modal": true, "t": "surge", "aps": {"alert": "x"}})", ApplicationState::Inactive, {}, { "surge" } },
        { R"({"t": "receipt"})", ApplicationState::Background, {}, { "receipt" } },
        { R"({"t": 5})", ApplicationState::Background, {}, { std::nullopt } },
        { R"([1, 2])", ApplicationState::Background, {}, { std::nullopt } },
    };
    for (const auto& c : cases) {
        // Only the types need clearing, since no payload here carries a URL and the list of
        // handled URLs must stay empty throughout.
        trackedTypes.clear();
        RQRemoteNotificationHandler::processRemoteNotificationWithApplicationState(c.state, Json::parse(c.payload));
        EXPECT_EQ(shownMessages(), c.shown) << c.payload;
        EXPECT_EQ(trackedTypes, c.tracked) << c.payload;
        EXPECT_TRUE(handledURLs.empty()) << c.payload;
    }
}

TEST_F(RQRemoteNotificationHandlerTest, AURLBecomesThePendingDeepLinkInEveryState)
{
    for (const auto state : { ApplicationState::Active, ApplicationState::Inactive, ApplicationState::Background }) {
        handledURLs.clear();
        RQRemoteNotificationHandler::processRemoteNotificationWithApplicationState(
            state, Json::parse(R"({"t": "promo", "url": "action=setPickup&pickup=my_location"})"));
        EXPECT_EQ(handledURLs, std::vector<std::string> { "tavo://?action=setPickup&pickup=my_location" });
    }
    // Three payloads with a type give two records, because the active state does not count as
    // opening the application from the push.
    EXPECT_EQ(trackedTypes.size(), 2U);

    handledURLs.clear();
    // A URL that is not a string is dropped and not converted to text.
    RQRemoteNotificationHandler::processRemoteNotificationWithApplicationState(
        ApplicationState::Active, Json::parse(R"({"url": 12})"));
    EXPECT_TRUE(handledURLs.empty());
}

TEST_F(RQRemoteNotificationHandlerTest, PushedLinksArePrefixedOnceAndKeepTheirValuesIntact)
{
    // Each value is decoded and encoded again. For example, "Main+St%2B2" reads as "Main St+2" and
    // is written as "Main%20St%2B2". A link that already has the scheme is not prefixed twice, and
    // "flag" without "=" stays distinct from "x=" with an empty value.
    struct Case {
        const char* pushed;
        const char* link;
    } const cases[] {
        { "action=setPickup", "tavo://?action=setPickup" },
        { "tavo://?action=setPickup", "tavo://?action=setPickup" },
        // "+" is a space, read before the escapes: an escaped "+" stays a plus.
        { "name=Main+St%2B2", "tavo://?name=Main%20St%2B2" },
        // Escaped separators inside a value stay data rather than splitting the query.
        { "code=a%26b%3Dc&next=1", "tavo://?code=a%26b%3Dc&next=1" },
        { "promo=50%25", "tavo://?promo=50%25" },
        { "place=Caf%C3%A9", "tavo://?place=Caf%C3%A9" },
        // An escape that does not decode is kept as written, its "%" encoded.
        { "bad=%zz", "tavo://?bad=%25zz" },
        { "raw=%FF", "tavo://?raw=%FF" },
        { "flag&x=", "tavo://?flag&x=" },
        { "", "tavo://?" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(RQRemoteNotificationHandler::tavoURLFromPushURL(c.pushed), c.link) << c.pushed;

    // What the deep-link handler reads back is what the push meant.
    const auto link = RQRemoteNotificationHandler::tavoURLFromPushURL("code=a%26b%3Dc&name=Main+St");
    const auto url = platform::Url::parse("tavo://link/" + link.substr(std::string("tavo://").size()));
    ASSERT_TRUE(url);
    const auto items = url->queryItems();
    // Two items and not three: the escaped "&" inside the first value must not split the query.
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items[0].second, "a&b=c");
    EXPECT_EQ(items[1].second, "Main St");
}

} // namespace
