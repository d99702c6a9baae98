/*
 * Requests signatures for realtime channels over HTTP and checks who gets one and what it looks
 * like. Each case sends one request, with the rider's token in a header and the channel and socket
 * in the query. An accepted answer must equal what the sandbox's realtime object computes for the
 * same pair, and must change with the socket.
 */
#include "SandboxFixture.h"

#include "sandbox/SandboxRealtime.h"

namespace tavo::sandbox::test {
namespace {

class SandboxRealtimeTest : public SandboxFixture { };

TEST_F(SandboxRealtimeTest, TheDispatchServerSignsPrivateChannelsForItsRiders)
{
    struct Case {
        const char* name;
        std::optional<std::string> token;
        std::string query;
        int status;
    };
    const Case cases[] = {
        { "a rider", kToken, "channel_name=private-trip-9&socket_id=1.2", 200 },
        { "no token", std::nullopt, "channel_name=private-trip-9&socket_id=1.2", 401 },
        { "an unknown token", "nobody", "channel_name=private-trip-9&socket_id=1.2", 401 },
        { "a public channel", kToken, "channel_name=trip-9&socket_id=1.2", 400 },
        { "no socket", kToken, "channel_name=private-trip-9", 400 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Headers headers;
        if (c.token)
            headers.emplace("x-tavo-token", *c.token);
        auto result = m_client->Get((std::string(kRealtimeAuthorizationPath) + "?" + c.query).c_str(), headers);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
        if (c.status != 200)
            continue;
        auto answer = Json::parse(result->body);
        EXPECT_EQ(answer["auth"], m_sandbox.realtime().authorization("1.2", "private-trip-9"));
        // The key, then the hex digest of the socket and channel under the service's own secret.
        const std::string auth = answer["auth"];
        EXPECT_EQ(auth.rfind(std::string(SandboxRealtime::kApplicationKey) + ":", 0), 0u);
        // One character for the colon and 64 for the hex digits of a 32-byte digest.
        EXPECT_EQ(auth.size(), std::string(SandboxRealtime::kApplicationKey).size() + 1 + 64);
        EXPECT_NE(auth, m_sandbox.realtime().authorization("1.3", "private-trip-9"));
    }
    // One request for each of the five cases: refused ones are counted as well.
    EXPECT_EQ(m_sandbox.realtime().authorizationRequests(), 5);
}

} // namespace
} // namespace tavo::sandbox::test
