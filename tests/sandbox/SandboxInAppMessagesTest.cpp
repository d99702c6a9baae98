// The in-app messages the sandbox publishes in every ping's city, as a test or a person trying the
// program adds them over HTTP.

#include "SandboxFixture.h"

#include <gtest/gtest.h>

namespace tavo::sandbox::test {

namespace {

using SandboxInAppMessagesTest = SandboxFixture;

// Builds a message with one module of one page. Json::array is spelled out because nlohmann turns
// a braced list of pairs that begin with strings into an object.
Json inAppMessage(const std::string& id, const std::string& page)
{
    return { { "id", id }, { "modules", Json::array({ Json { { "content", Json::array({ page }) } } }) },
        { "displayProps", { { "showAsModalOverRequestView", true } } } };
}

TEST_F(SandboxInAppMessagesTest, PublishedMessagesComeInEveryPingInOrderAndReplaceTheirNamesakes)
{
    // The key must be absent, not an empty list.
    EXPECT_FALSE(send(message("PingClient"))["city"].contains("messages")) << "none until one is published";
    ASSERT_TRUE(m_sandbox.publishInAppMessage(inAppMessage("a", "<p>A</p>")));
    ASSERT_TRUE(m_sandbox.publishInAppMessage(inAppMessage("b", "<p>B</p>")));
    // Publishing "a" a second time must overwrite the first in its place: the order stays a, b and
    // does not become b, a.
    ASSERT_TRUE(m_sandbox.publishInAppMessage(inAppMessage("a", "<p>A again</p>")));
    // Takes a copy, because the answer is a temporary that ends with this statement.
    const Json messages = send(message("PingClient"))["city"]["messages"];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], inAppMessage("a", "<p>A again</p>"));
    EXPECT_EQ(messages[1]["id"], "b");
    EXPECT_EQ(send(message("PingClient"))["city"]["messages"], messages) << "every ping";

    // Four shapes that must be turned down: not an object, an id that is a number, no modules at
    // all, and modules that are not a list.
    for (const Json& refused : { Json::array(), Json { { "id", 7 }, { "modules", Json::array() } }, Json { { "id", "c" } },
             Json { { "id", "c" }, { "modules", "none" } } }) {
        SCOPED_TRACE(refused.dump());
        EXPECT_FALSE(m_sandbox.publishInAppMessage(refused));
    }
}

TEST_F(SandboxInAppMessagesTest, APersonPublishesAndClearsMessagesOverHttp)
{
    auto published = m_client->Post("/sandbox/in-app-messages", inAppMessage("m", "<h1>Hi</h1>").dump(), "application/json");
    ASSERT_TRUE(published);
    EXPECT_EQ(published->status, 200);
    EXPECT_EQ(send(message("PingClient"))["city"]["messages"][0]["id"], "m");

    // The first body fails to parse; the second is valid JSON but has no modules, so both the
    // syntax and the content must be checked before a 200.
    for (const char* body : { "not json", "{\"id\": \"x\"}" }) {
        SCOPED_TRACE(body);
        auto refused = m_client->Post("/sandbox/in-app-messages", body, "application/json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400);
    }

    // Clearing is asked for in the query, so the body is empty. Afterwards the city has no
    // "messages" key, just as before the first publication.
    auto cleared = m_client->Post("/sandbox/in-app-messages?clear=1", "", "text/plain");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    EXPECT_FALSE(send(message("PingClient"))["city"].contains("messages"));
}

// The rider reports the tags of the messages it holds under cachedMessages.eTags, by message id.
// When the tag reported for a message equals its own eTag, the ping sends just the id; otherwise
// the whole message comes again. The list keeps its length and order either way.
TEST_F(SandboxInAppMessagesTest, AMessageWhoseTagTheRiderReportsGoesByItsIdAlone)
{
    auto tagged = inAppMessage("a", "<p>A</p>");
    tagged["eTag"] = 4;
    ASSERT_TRUE(m_sandbox.publishInAppMessage(tagged));
    ASSERT_TRUE(m_sandbox.publishInAppMessage(inAppMessage("b", "<p>B</p>")));
    struct Case {
        const char* what;
        Json cachedMessages;
        Json first;
    };
    // The published tag of "a" is 4, so a reported 3 still brings the whole message and 4 brings
    // the id alone. The last case also reports a 4 for "b", which was published without a tag and
    // must come whole all the same.
    const Case cases[] = {
        { "no cache", Json(), tagged },
        { "no tags yet", Json { { "version", "2.0" } }, tagged },
        { "an older tag", Json { { "version", "2.0" }, { "eTags", { { "a", 3 } } } }, tagged },
        { "the same tag", Json { { "version", "2.0" }, { "eTags", { { "a", 4 }, { "b", 4 } } } }, Json { { "id", "a" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null case value stands for a ping without the cachedMessages key; it is turned into an
        // empty object so that no null entry is sent.
        const Json messages
            = send(message("PingClient", c.cachedMessages.is_null() ? Json::object() : Json { { "cachedMessages", c.cachedMessages } }))
                  ["city"]["messages"];
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], c.first);
        EXPECT_EQ(messages[1], inAppMessage("b", "<p>B</p>")) << "a message without a tag always comes whole";
    }
}

TEST_F(SandboxInAppMessagesTest, TheStockMessagesTheirPagesAndThePetitionSignatures)
{
    auto stock = m_client->Post("/sandbox/in-app-messages/stock", "", "text/plain");
    ASSERT_TRUE(stock);
    EXPECT_EQ(stock->status, 200);
    const Json messages = send(message("PingClient"))["city"]["messages"];
    // The message over the map, then the two kept for the messages drawer (one opening as its
    // body alone).
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[1]["displayProps"]["showInDrawer"], true);
    EXPECT_EQ(messages[2]["displayProps"]["showHeaderOnFullScreen"], false);
    EXPECT_EQ(messages[0]["modules"].size(), 3u);
    // The second module holds three pages in one content list, whereas the messages built by
    // inAppMessage have one.
    EXPECT_EQ(messages[0]["modules"][1]["content"].size(), 3u) << "several pages with their dots";
    // The placeholder must arrive as written: the sandbox does not fill in the rider's name.
    EXPECT_NE(messages[0]["modules"][0]["content"][0].get<std::string>().find("{{client.firstName}}"), std::string::npos);

    auto offer = m_client->Get("/messages/pages/offer");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->status, 200);
    EXPECT_NE(offer->body.find("<title>Spring rides</title>"), std::string::npos);
    auto missing = m_client->Get("/messages/pages/nothing");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // The signer's token travels in this header, not in the body, and is expected below as a
    // "token" field beside the posted ones.
    httplib::Headers token { { "X-Auth-Params-Token", "t-1" } };
    auto signed1 = m_client->Post("/api/signatures/", token, R"({"petition_id": 7, "first_name": "Ana"})", "application/json");
    ASSERT_TRUE(signed1);
    EXPECT_EQ(signed1->status, 201);
    // An array is no signature. The list read afterwards must hold the first signature alone, so a
    // refused one leaves no entry.
    auto refused = m_client->Post("/api/signatures/", "[1]", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    auto recorded = m_client->Get("/sandbox/petition-signatures");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(Json::parse(recorded->body)["signatures"],
        Json::array({ Json { { "petition_id", 7 }, { "first_name", "Ana" }, { "token", "t-1" } } }));
}

} // namespace

} // namespace tavo::sandbox::test
