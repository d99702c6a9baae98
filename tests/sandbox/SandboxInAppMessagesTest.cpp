// The in-app messages the sandbox publishes in every ping's city, as a test or a person trying the
// program adds them over HTTP.

#include "SandboxFixture.h"

#include <gtest/gtest.h>

namespace tavo::sandbox::test {

namespace {

using SandboxInAppMessagesTest = SandboxFixture;

Json inAppMessage(const std::string& id, const std::string& page)
{
    return { { "id", id }, { "modules", Json::array({ Json { { "content", Json::array({ page }) } } }) },
        { "displayProps", { { "showAsModalOverRequestView", true } } } };
}

TEST_F(SandboxInAppMessagesTest, PublishedMessagesComeInEveryPingInOrderAndReplaceTheirNamesakes)
{
    EXPECT_FALSE(send(message("PingClient"))["city"].contains("messages")) << "none until one is published";
    ASSERT_TRUE(m_sandbox.publishInAppMessage(inAppMessage("a", "<p>A</p>")));
    ASSERT_TRUE(m_sandbox.publishInAppMessage(inAppMessage("b", "<p>B</p>")));
    ASSERT_TRUE(m_sandbox.publishInAppMessage(inAppMessage("a", "<p>A again</p>")));
    const Json messages = send(message("PingClient"))["city"]["messages"];
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], inAppMessage("a", "<p>A again</p>"));
    EXPECT_EQ(messages[1]["id"], "b");
    EXPECT_EQ(send(message("PingClient"))["city"]["messages"], messages) << "every ping";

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

    for (const char* body : { "not json", "{\"id\": \"x\"}" }) {
        SCOPED_TRACE(body);
        auto refused = m_client->Post("/sandbox/in-app-messages", body, "application/json");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 400);
    }

    auto cleared = m_client->Post("/sandbox/in-app-messages?clear=1", "", "text/plain");
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->status, 200);
    EXPECT_FALSE(send(message("PingClient"))["city"].contains("messages"));
}

} // namespace

} // namespace tavo::sandbox::test
