// The messages drawer's example script in the program, against the sandbox service as a process of
// its own: the drawer opens, a message opens, its link sets the pickup, and the service hears the
// pickup in the program's next pings.

#include "SandboxProcess.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"
#include "support/SourceDir.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace tavo::test {
namespace {

constexpr const char* kDrawerRider = "drawer-rider";

class MessagesDrawerProgramTest : public PlatformTest { };

TEST_F(MessagesDrawerProgramTest, TheExampleScriptOpensAMessageFromTheDrawerAndSetsItsPickup)
{
    // The program keeps the token in a file of its data directory, never in a keyring.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto sandbox = SandboxProcess::start(kDrawerRider);
    ASSERT_TRUE(sandbox);
    httplib::Client control(sandbox->url);
    auto stock = control.Post("/sandbox/in-app-messages/stock", "", "text/plain");
    ASSERT_TRUE(stock && stock->status == 200);

    const auto directory = dataDir();
    std::filesystem::copy_file(std::filesystem::path(TAVO_SOURCE_DIR) / "apps/rider/examples/messages-drawer.script",
        directory / "messages-drawer.script");
    ChildProcess program({ TAVO_RIDER_PROGRAM, "--headless", "--server", sandbox->url, "--data-dir", (directory / "rider").string(),
        "--location", "37.7749,-122.4194", "--token", kDrawerRider, "--script", (directory / "messages-drawer.script").string() });
    ASSERT_EQ(program.wait(std::chrono::seconds(120)), 0) << ::testing::PrintToString(program.lines());
    const auto lines = program.lines();
    EXPECT_NE(std::ranges::find(lines, "read \"drawer message sandbox-stadium\": Open"), lines.end())
        << ::testing::PrintToString(lines);

    // After the link, the program's pings carry the stadium's gate as the pickup.
    auto log = control.Get("/sandbox/messages");
    ASSERT_TRUE(log);
    const auto messages = platform::Json::parse(log->body, nullptr, false);
    ASSERT_TRUE(messages.is_array());
    const bool heard = std::ranges::any_of(messages, [](const platform::Json& message) {
        return message.value("messageType", "") == "PingClient" && message["body"].dump().find("37.7786") != std::string::npos;
    });
    EXPECT_TRUE(heard) << "no ping with the stadium pickup";
}

} // namespace
} // namespace tavo::test
