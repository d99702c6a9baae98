// A registered rider changes a name in the profile, with the program and the sandbox service as
// processes of their own over real HTTP: the program's script opens the account menu's profile,
// edits the first name and saves; the service keeps the new name, and the program, started again
// on the same data directory, shows it.

#include "SandboxProcess.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace tavo::test {
namespace {

constexpr const char* kProfileRiderToken = "profile-rider";

// Signed in with the kept token, the rider opens the profile and types a new first name.
const std::string kProfileChangeNameScript = std::string("screen 375x667\nwait-status Looking 30s\nadvance 2s\n")
    + "wait-tap \"title bar account button\" 15s\ntap \"title bar account button\"\nadvance 1s\n"
    + "wait-tap \"accountMenu.profile\" 10s\ntap \"accountMenu.profile\"\nadvance 1s\n"
    + "wait-tap \"profile.right\" 10s\ntap \"profile.right\"\nadvance 1s\n"
    + "tap \"First name\"\nadvance 500ms\nkey backspace\nkey backspace\nkey backspace\ntype \"Zoe\"\nadvance 500ms\n"
    + "tap \"profile.right\"\nadvance 3s\nwait-tap \"profile.right\" 10s\nread \"profile.names\"\n";

// Started again, the rider reads the profile's names.
const std::string kProfileReadNameScript = std::string("screen 375x667\nwait-status Looking 30s\nadvance 2s\n")
    + "wait-tap \"title bar account button\" 15s\ntap \"title bar account button\"\nadvance 1s\n"
    + "wait-tap \"accountMenu.profile\" 10s\ntap \"accountMenu.profile\"\nadvance 1s\n"
    + "wait-tap \"profile.right\" 10s\nread \"profile.names\"\n";

class ProfileProgramTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The program keeps the token in a file of its data directory, never in the keyring of
        // whoever runs the tests.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto sandbox = SandboxProcess::start(kProfileRiderToken);
        ASSERT_TRUE(sandbox);
        m_sandbox = std::move(sandbox->process);
        m_url = sandbox->url;
        m_control = std::make_unique<httplib::Client>(m_url);
    }

    platform::Json profile()
    {
        auto result = m_control->Get("/sandbox/profile?token=" + std::string(kProfileRiderToken));
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }

    // Runs the program headless, signed in as the sandbox's rider, with the script `text`; its lines.
    std::vector<std::string> runScript(const std::string& name, const std::string& text)
    {
        const auto script = dataDir() / (name + ".script");
        std::ofstream(script) << text;
        ChildProcess program({ TAVO_RIDER_PROGRAM, "--headless", "--server", m_url, "--token", kProfileRiderToken, "--data-dir",
            (dataDir() / "rider").string(), "--location", "37.7749,-122.4194", "--script", script.string() });
        EXPECT_EQ(program.wait(std::chrono::seconds(120)), 0) << name << ": " << ::testing::PrintToString(program.lines());
        return program.lines();
    }

    static bool holds(const std::vector<std::string>& lines, const std::string& text)
    {
        return std::ranges::any_of(lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
    std::unique_ptr<httplib::Client> m_control;
};

TEST_F(ProfileProgramTest, ANameChangedInTheProfileIsKeptByTheService)
{
    ASSERT_EQ(profile()["firstName"], "Ann");
    const auto changed = runScript("change", kProfileChangeNameScript);
    EXPECT_TRUE(holds(changed, "flash \"SUCCESS\"")) << ::testing::PrintToString(changed);
    EXPECT_EQ(profile()["firstName"], "Zoe");
    EXPECT_EQ(profile()["lastName"], "Sandbox");

    const auto again = runScript("again", kProfileReadNameScript);
    EXPECT_TRUE(holds(again, "Zoe")) << ::testing::PrintToString(again);
}

} // namespace
} // namespace tavo::test
