// A registered rider whose mobile number the service has not confirmed, with the program and the
// sandbox service as processes of their own over real HTTP: the ride request is refused and the
// program asks for the code; the code the sandbox "texted" (read, as the rider reads the text,
// from the sandbox's control interface) is typed into the code entry, the screen closes, the
// sandbox records the number confirmed and the next request dispatches.

#include "SandboxProcess.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <cstdlib>

namespace tavo::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kUnconfirmedRiderToken = "unconfirmed-rider";

class VerificationProgramTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The program keeps the token in a file of its data directory, never in the keyring of
        // whoever runs the tests.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto sandbox = SandboxProcess::start(kUnconfirmedRiderToken);
        ASSERT_TRUE(sandbox);
        m_sandbox = std::move(sandbox->process);
        m_control = std::make_unique<httplib::Client>(sandbox->url);
        m_program = std::make_unique<ChildProcess>(std::vector<std::string> { TAVO_RIDER_PROGRAM, "--headless", "--server",
            sandbox->url, "--token", kUnconfirmedRiderToken, "--location", "37.7749,-122.4194", "--data-dir", dataDir().string() });
    }
    void TearDown() override
    {
        if (m_program) {
            m_program->kill(SIGTERM);
            m_program->wait();
        }
        PlatformTest::TearDown();
    }

    platform::Json control(const std::string& pathAndQuery, bool post = true)
    {
        auto result = post ? m_control->Post(pathAndQuery, "", "text/plain") : m_control->Get(pathAndQuery);
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }
    // The program's next line that begins with `prefix`.
    std::optional<std::string> expectLine(const std::string& prefix, std::chrono::milliseconds limit = 30s)
    {
        return m_program->waitForLine([&](const std::string& line) { return line.starts_with(prefix); }, limit);
    }
    std::string lines() { return ::testing::PrintToString(m_program->lines()); }

    std::unique_ptr<ChildProcess> m_sandbox;
    std::unique_ptr<httplib::Client> m_control;
    std::unique_ptr<ChildProcess> m_program;
};

TEST_F(VerificationProgramTest, ARiderWithAnUnconfirmedNumberIsAskedForTheCodeTypesItAndRides)
{
    ASSERT_TRUE(expectLine("screen RQPanelNavigationViewController")) << lines();
    // The number becomes unconfirmed while the rider looks: the next ping tells the program.
    const auto unconfirmed = control("/sandbox/mobile?token=" + std::string(kUnconfirmedRiderToken) + "&confirmed=false&number=4155550123&country=US");
    ASSERT_EQ(unconfirmed.value("confirmed", true), false) << unconfirmed.dump();
    const auto requestsBefore = unconfirmed.value("requests", -1);

    // The request is refused; the program returns to looking and asks for the code.
    bool asked = false;
    for (int attempt = 0; attempt < 5 && !asked; ++attempt) {
        ASSERT_TRUE(m_program->writeLine("request"));
        asked = expectLine("presented RQVerifyMobileViewController", 15s).has_value();
    }
    ASSERT_TRUE(asked) << lines();
    EXPECT_TRUE(expectLine("title \"VERIFY MOBILE\"")) << lines();

    // The rider reads the text the service sent, and types its code.
    const auto sent = control("/sandbox/mobile/code?token=" + std::string(kUnconfirmedRiderToken), false);
    const std::string code = sent.value("code", "");
    ASSERT_EQ(code.size(), 4u) << sent.dump();
    EXPECT_GT(control("/sandbox/mobile?token=" + std::string(kUnconfirmedRiderToken), false).value("requests", 0), requestsBefore);
    ASSERT_TRUE(m_program->writeLine("type " + code));
    ASSERT_TRUE(expectLine("dismissed RQVerifyMobileViewController")) << lines();
    const auto state = control("/sandbox/mobile?token=" + std::string(kUnconfirmedRiderToken), false);
    EXPECT_EQ(state.value("confirmed", false), true) << state.dump();
    const auto rider = control("/sandbox/riders?token=" + std::string(kUnconfirmedRiderToken), false);
    EXPECT_EQ(rider.value("ridesCreated", -1), 0) << "no ride for the refused request";

    // Confirmed, the rider's request dispatches.
    bool dispatching = false;
    for (int attempt = 0; attempt < 5 && !dispatching; ++attempt) {
        ASSERT_TRUE(m_program->writeLine("request"));
        dispatching = expectLine("state change from Looking to Dispatching", 15s).has_value();
    }
    EXPECT_TRUE(dispatching) << lines();
    EXPECT_EQ(control("/sandbox/riders?token=" + std::string(kUnconfirmedRiderToken), false).value("ridesCreated", -1), 1);
}

} // namespace
} // namespace tavo::test
