/*
 * Sends ping answers to the shared RQMessages and checks the list it keeps, the tags it hands to
 * the application and the notifications it posts. A ping may name a message by id alone, and its
 * content then comes from the list held from the ping before, so the order of pings matters in
 * most tests. Tokens in the texts are filled from the other keys of the same answer. An update
 * that changes nothing hands over no tags and posts nothing, which is why tests reset the counters
 * before the step they look at.
 */
#include "rider/Models/Messages/RQMessages.h"

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "rider/Models/Messages/RQMessage.h"
#include "rider/Models/Messages/RQMessageModule.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQException.h"
#include "rider/Models/RQPersonUserDefaults.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "support/PlatformTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

using platform::Json;
using rider::RQMessage;
using rider::RQMessages;

// Records each hand-over of tags and each notification. The helpers act on the shared instance, so
// a test that needs an empty start between cases has to destroy it.
class RQMessagesTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // Stands in for the application that would keep the tags for its next ping.
        rider::RQApplicationHooks::shared().setCachedMessagesDictionary
            = [this](const std::optional<Json>& eTags) { handedETags.push_back(eTags); };
        // No employee test list: the messages come from the answers.
        RQMessages::hooks().messagingTestJSONURL = [] { return std::optional<std::string>(); };
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            rider::kMessagesPropChangedNotification, nullptr, [this](const platform::Notification& n) {
                // Neither a sender nor user info is expected, so observers read the new list from
                // the shared instance.
                EXPECT_EQ(n.sender(), nullptr);
                EXPECT_TRUE(n.userInfo().is_null());
                ++notifications;
            });
    }
    void TearDown() override
    {
        // The loader is shared by all messages. Left in place, it would go on writing to the local
        // list of a test that has ended.
        RQMessage::setPageLoader(nullptr);
        PlatformTest::TearDown();
    }

    // A ping answer whose city carries `messages` (a JSON list), with `extra` top-level keys.
    static void ping(const std::string& messages, const std::string& extra = "")
    {
        // With messages [] and extra "top": 1 this gives {"city": {"messages": []}, "top": 1}. The
        // extra keys stand beside the city, where tokens look up their values.
        const Json answer = Json::parse(R"({"city": {"messages": )" + messages + "}" + (extra.empty() ? "" : ", " + extra) + "}");
        RQMessages::sharedInstance()->updateWithFullPingResponse(&answer);
    }
    // Takes the whole answer as text, for shapes that ping() can't build, such as one without a
    // city.
    static void pingAnswer(const char* answer)
    {
        const Json json = Json::parse(answer);
        RQMessages::sharedInstance()->updateWithFullPingResponse(&json);
    }

    // Reads a list that was never set or was cleared as empty; tests that need the difference ask
    // allMessages() themselves.
    static std::vector<std::string> ids()
    {
        std::vector<std::string> ids;
        for (const auto& message : RQMessages::sharedInstance()->allMessages().value_or(RQMessages::Messages {}))
            ids.push_back(message->identifier().value_or("(none)"));
        return ids;
    }
    // Gives "(none)" for an unknown id or a message without modules. A first module without
    // content makes at(0) throw, so tests must give it at least one page.
    static std::string firstPage(const char* id)
    {
        auto message = RQMessages::sharedInstance()->messageForID(id);
        return message && !message->modules().empty() ? message->modules()[0]->content().value_or(std::vector<std::string> {}).at(0)
                                                       : "(none)";
    }

    // One entry for each hand-over. An empty optional comes from clear(), an empty JSON object
    // from a ping without messages.
    std::vector<std::optional<Json>> handedETags;
    int notifications { 0 };

private:
    // Declared last, so it is destroyed before the counter its observer raises.
    platform::ObserverToken m_token;
};

// The two differ in what the drawer tests need: a is shown in the drawer by default, b is not.
constexpr const char* kTwoMessages = R"([
    {"id": "a", "eTag": 1, "modules": [{"content": ["<p>A</p>"]}]},
    {"id": "b", "eTag": 2, "modules": [{"content": ["<p>B</p>"]}], "displayProps": {"showInDrawer": false}}])";

TEST_F(RQMessagesTest, ParsesTheMessagesOfTheCityAndHandsTheirTags)
{
    ping(kTwoMessages);
    EXPECT_EQ(ids(), (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(firstPage("b"), "<p>B</p>");
    ASSERT_EQ(handedETags.size(), 1u);
    // The tags are handed over as one object that maps each id to its tag.
    EXPECT_EQ(handedETags[0], Json::parse(R"({"a": 1, "b": 2})"));
    EXPECT_EQ(notifications, 1);
}

TEST_F(RQMessagesTest, MergesReferencesWithTheMessagesHeld)
{
    // Each second ping must differ from the first in its result, because an unchanged list hands
    // over no tags and the check for one entry would fail.
    struct Case {
        const char* second;
        std::vector<std::string> ids;
        const char* eTags;
        // Null where the content of a is not checked.
        const char* pageOfA = nullptr;
    };
    const Case cases[] = {
        // Only the tag and id: kept with the earlier content, at the new position.
        { R"([{"id": "b", "eTag": 2}, {"id": "a"}])", { "b", "a" }, R"({"a": 1, "b": 2})", "<p>A</p>" },
        // A message that disappears is dropped, and so is its tag.
        { R"([{"id": "a"}])", { "a" }, R"({"a": 1})" },
        // A bare reference to an id never sent is dropped.
        { R"([{"id": "a"}, {"id": "z"}])", { "a" }, R"({"a": 1})" },
        // Ids compare as texts only; elements that are no object are skipped.
        { R"([{"id": 1}, 7, null, "a", {"id": "b"}])", { "b" }, R"({"b": 2})" },
        // New content replaces the held one.
        { R"([{"id": "a", "eTag": 3, "modules": [{"content": ["<p>A2</p>"]}]}])", { "a" }, R"({"a": 3})", "<p>A2</p>" },
        { "[]", {}, "{}" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // Each case has to merge with the two messages only, not with what the last case left.
        RQMessages::destroySharedInstance();
        ping(kTwoMessages);
        // Drops the tags of the first ping, so that the single entry expected below belongs to the
        // second.
        handedETags.clear();
        ping(c.second);
        EXPECT_EQ(ids(), c.ids);
        ASSERT_EQ(handedETags.size(), 1u);
        EXPECT_EQ(handedETags[0], Json::parse(c.eTags));
        if (c.pageOfA) {
            EXPECT_EQ(firstPage("a"), c.pageOfA);
        }
    }
}

// The last reference is resolved against a list that itself came from a reference, so the content
// has to be kept with the merged list and not only with the ping that carried it.
TEST_F(RQMessagesTest, AReferenceKeepsTheContentOverSeveralPings)
{
    ping(kTwoMessages);
    ping(R"([{"id": "a"}])");
    ping(R"([{"id": "a"}])");
    EXPECT_EQ(firstPage("a"), "<p>A</p>");
}

TEST_F(RQMessagesTest, AnIdenticalPingChangesNothing)
{
    ping(kTwoMessages);
    auto before = RQMessages::sharedInstance()->messageForID("a");
    ping(kTwoMessages);
    // References to both ids in the held order resolve to the same list, so this counts as no
    // change too.
    ping(R"([{"id": "a"}, {"id": "b"}])");
    // Compares pointers: the message object itself has survived, along with anything already
    // loaded for it.
    EXPECT_EQ(RQMessages::sharedInstance()->messageForID("a"), before) << "not rebuilt";
    EXPECT_EQ(handedETags.size(), 1u);
    EXPECT_EQ(notifications, 1);
}

TEST_F(RQMessagesTest, APingWithoutMessagesEmptiesTheList)
{
    ping(kTwoMessages);
    // No list, no city, a list that is an object, and a city that is an array all count as an
    // empty list.
    for (const char* answer : { R"({"city": {}})", "{}", R"({"city": {"messages": {}}})", R"({"city": []})" }) {
        SCOPED_TRACE(answer);
        // Fills the list again, since the answer of the last round emptied it and emptying it
        // twice would announce nothing.
        ping(kTwoMessages);
        notifications = 0;
        handedETags.clear();
        pingAnswer(answer);
        EXPECT_TRUE(ids().empty());
        EXPECT_EQ(notifications, 1);
        ASSERT_EQ(handedETags.size(), 1u);
        EXPECT_EQ(handedETags[0], Json::object());
    }
    notifications = 0;
    // A null answer is accepted and means no messages.
    RQMessages::sharedInstance()->updateWithFullPingResponse(nullptr);
    EXPECT_EQ(notifications, 0) << "still empty";
}

// Before the first ping there is no list, which is not the same as an empty one. So even an empty
// answer is a change and hands over its empty tags.
TEST_F(RQMessagesTest, TheFirstUpdateAlwaysCounts)
{
    pingAnswer("{}");
    ASSERT_EQ(handedETags.size(), 1u);
    EXPECT_EQ(handedETags[0], Json::object());
    ASSERT_TRUE(RQMessages::sharedInstance()->allMessages());
    EXPECT_TRUE(RQMessages::sharedInstance()->allMessages()->empty());
}

TEST_F(RQMessagesTest, AnnouncesAtTheEndOfTheBulkUpdate)
{
    // The announcement is held back while the bulk update is open and comes once when it ends.
    rider::RQModel::beginBulkUpdates();
    ping(kTwoMessages);
    EXPECT_EQ(notifications, 0);
    rider::RQModel::endBulkUpdates();
    EXPECT_EQ(notifications, 1);
}

// Only a text found at the full path replaces a token. Numbers, objects, missing keys and paths
// that lead through a text leave it as it stands, and so do unclosed or triple braces. A filled
// value is not searched again: braces gives "{{top}}", not "level".
TEST_F(RQMessagesTest, FillsTokensFromTheAnswer)
{
    struct Case {
        const char* page;
        const char* expected;
    };
    const Case cases[] = {
        { "Hi {{client.firstName}}!", "Hi Ana!" },
        { "{{client.rating}} stars", "{{client.rating}} stars" },
        { "{{client.missing}}", "{{client.missing}}" },
        { "{{client.firstName.more}}", "{{client.firstName.more}}" },
        { "{{client}}", "{{client}}" },
        { "{{top}} and {{client.firstName}}", "level and Ana" },
        { "{{client.quote}}", "say \"hi\"" },
        { "{{client.braces}}", "{{top}}" },
        { "{{unclosed", "{{unclosed" },
        { "{{{top}}}", "{{{top}}}" },
        { "{{client.firstName}}{{client.firstName}}", "AnaAna" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const Json page = Json(c.page);
        // dump() adds the quotes and escapes, so the page stays one JSON text whatever it
        // contains.
        ping(R"([{"id": "m", "modules": [{"content": [)" + page.dump() + "]}]}]",
            R"("top": "level", "client": {"firstName": "Ana", "rating": 5, "quote": "say \"hi\"", "braces": "{{top}}"})");
        EXPECT_EQ(firstPage("m"), c.expected);
    }
}

// Pasted unescaped into the JSON text, this value would end the string after x and start new keys.
// It has to stay one text, quotes included.
TEST_F(RQMessagesTest, AFilledValueCannotAddKeysToAMessage)
{
    ping(R"([{"id": "m", "messageProps": {"tapDestination": "{{client.link}}"}, "modules": []}])",
        R"("client": {"link": "x\", \"showInDrawer\": false, \"y\": \""})");
    auto message = RQMessages::sharedInstance()->messageForID("m");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->tapDestination(), "x\", \"showInDrawer\": false, \"y\": \"");
    EXPECT_TRUE(message->showInDrawer());
}

TEST_F(RQMessagesTest, AChangedTokenValueRebuildsTheMessages)
{
    const char* messages = R"([{"id": "m", "modules": [{"content": ["Hi {{client.firstName}}"]}]}])";
    ping(messages, R"("client": {"firstName": "Ana"})");
    // Same messages and same value, so nothing is announced for this ping.
    ping(messages, R"("client": {"firstName": "Ana"})");
    EXPECT_EQ(notifications, 1);
    // The messages are unchanged but the token has lost its value. The filled text is what counts,
    // so the list is rebuilt and the raw token shows again.
    ping(messages, R"("client": {})");
    EXPECT_EQ(firstPage("m"), "Hi {{client.firstName}}");
    EXPECT_EQ(notifications, 2);
    // A reference resolves to the unfilled content, which the new answer fills again.
    ping(R"([{"id": "m"}])", R"("client": {"firstName": "Bo"})");
    EXPECT_EQ(firstPage("m"), "Hi Bo");
}

TEST_F(RQMessagesTest, LoadsTheModalMessageFirstWithoutWaitingForIt)
{
    // Keeps the callbacks so that the test decides when and in which order the pages finish.
    std::vector<std::pair<std::string, std::function<void()>>> loads;
    RQMessage::setPageLoader([&loads](RQMessage& message, std::function<void()> loaded) {
        loads.emplace_back(message.identifier().value_or(""), std::move(loaded));
    });
    // Both b and c are modal, but only the first of them moves to the front; the rest keep their
    // order, which gives b, a, c.
    ping(R"([{"id": "a", "modules": []}, {"id": "b", "modules": [], "displayProps": {"showAsModalOverRequestView": true}},
        {"id": "c", "modules": [], "displayProps": {"showAsModalOverRequestView": true}}])");
    ASSERT_EQ(loads.size(), 3u);
    EXPECT_EQ(loads[0].first, "b");
    EXPECT_EQ(loads[1].first, "a");
    EXPECT_EQ(loads[2].first, "c");

    auto messages = RQMessages::sharedInstance();
    EXPECT_FALSE(messages->allMessagesAreLoaded());
    notifications = 0;
    // Entry 1 is a, which finishes before the modal b. It counts as loaded at once and posts its
    // own notification, so three loads give three in the end.
    loads[1].second();
    EXPECT_TRUE(messages->messageWithIDIsLoaded("a")) << "loaded although the modal message is not";
    EXPECT_FALSE(messages->messageWithIDIsLoaded("b"));
    EXPECT_EQ(notifications, 1);
    loads[0].second();
    loads[2].second();
    EXPECT_TRUE(messages->allMessagesAreLoaded());
    EXPECT_EQ(notifications, 3);

    // Pages of messages that a later ping replaced tell nobody.
    loads.clear();
    ping("[]");
    notifications = 0;
    ping(R"([{"id": "d", "modules": []}])");
    // Drops d while its page is still loading; the test then calls its callback late.
    ping("[]");
    notifications = 0;
    loads[0].second();
    EXPECT_EQ(notifications, 0);
}

TEST_F(RQMessagesTest, AnswersAboutTheMessages)
{
    auto messages = RQMessages::sharedInstance();
    // With no messages there is nothing left to load, so the whole list counts as loaded, while a
    // single unknown id does not.
    EXPECT_TRUE(messages->allMessagesAreLoaded());
    EXPECT_FALSE(messages->hasMessagesToShowInDrawer());
    EXPECT_EQ(messages->messageForID("a"), nullptr);
    EXPECT_FALSE(messages->messageWithIDIsLoaded("a"));

    ping(kTwoMessages);
    EXPECT_EQ(messages->messageForID("b")->identifier(), "b");
    EXPECT_TRUE(messages->hasMessagesToShowInDrawer());
    // Drops a and names b by id only. The false showInDrawer of b comes from its earlier content,
    // so nothing is left for the drawer.
    ping(R"([{"id": "b"}])");
    EXPECT_FALSE(messages->hasMessagesToShowInDrawer());
}

TEST_F(RQMessagesTest, UnseenDrawerMessagesOfTheSignedInRider)
{
    auto messages = RQMessages::sharedInstance();
    // Only a can count as unseen in the drawer, because b is hidden from it.
    ping(kTwoMessages);
    EXPECT_TRUE(messages->hasUnseenMessagesToShowInDrawer()) << "no rider: nothing seen";

    const Json client = Json::parse(R"({"uuid": "r-1", "id": 5})");
    rider::RQPersonWithCredentials::sharedInstance()->updateWithPingResponse(&client);
    EXPECT_TRUE(messages->hasUnseenMessagesToShowInDrawer()) << "the rider never opened the drawer";

    // The setting is stored under the uuid and the id of the rider, with the id 5 as text. Both
    // must match the client above, or the list of seen messages is not found.
    rider::RQPersonUserDefaults::setObject(Json::array({ "b" }), rider::kSeenMessagesInMessagesDrawerSetting, "r-1", "5");
    EXPECT_TRUE(messages->hasUnseenMessagesToShowInDrawer()) << "b is not shown in the drawer";
    rider::RQPersonUserDefaults::setObject(Json::array({ "a" }), rider::kSeenMessagesInMessagesDrawerSetting, "r-1", "5");
    EXPECT_FALSE(messages->hasUnseenMessagesToShowInDrawer());
}

TEST_F(RQMessagesTest, ClearingForgetsMessagesAndTags)
{
    ping(kTwoMessages);
    handedETags.clear();
    notifications = 0;
    RQMessages::sharedInstance()->clear();
    // Not an empty list but none, as before the first ping. The tags are handed over as empty in
    // the same way, while a ping without messages hands over an empty object.
    EXPECT_EQ(RQMessages::sharedInstance()->allMessages(), std::nullopt);
    ASSERT_EQ(handedETags.size(), 1u);
    EXPECT_EQ(handedETags[0], std::nullopt);
    EXPECT_EQ(notifications, 1);
    // A reference after clearing names nothing.
    ping(R"([{"id": "a"}])");
    EXPECT_TRUE(ids().empty());
}

TEST_F(RQMessagesTest, ThePingCarriesTheTagsHandedOver)
{
    // Without tags the key eTags is left out and only the version is sent.
    EXPECT_EQ(RQMessages::cachedMessagesPingValue(std::nullopt), Json::parse(R"({"version": "2.0"})"));
    EXPECT_EQ(RQMessages::cachedMessagesPingValue(Json::parse(R"({"a": 1})")),
        Json::parse(R"({"version": "2.0", "eTags": {"a": 1}})"));
}

// Updates have to go through updateWithFullPingResponse, which gets the whole answer: the messages
// lie in the city, but the token values lie beside it.
TEST_F(RQMessagesTest, ThePlainParseIsRefused)
{
    const Json answer = Json::object();
    EXPECT_THROW(RQMessages::sharedInstance()->updateWithPingResponse(&answer), rider::RQException);
}

} // namespace
} // namespace tavo::test
