// A registered rider whose mobile number the service has not confirmed, with the program and the
// sandbox service as processes of their own over real HTTP: the ride request is refused and the
// program asks for the code; the code the sandbox "texted" (read, as the rider reads the text,
// from the sandbox's control interface) is typed into the code entry, the screen closes, the
// sandbox records the number confirmed and the next request dispatches. Killed while the code's
// answer is under way, the program starts again confirmed.

#include "SandboxProcess.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <csignal>
#include <cstdlib>
#include <thread>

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
        m_url = sandbox->url;
        startProgram(true);
    }
    // The program on the rider's data directory, told the token or keeping the one it has.
    void startProgram(bool withToken)
    {
        std::vector<std::string> arguments { TAVO_RIDER_PROGRAM, "--headless", "--server", m_url, "--location",
            "37.7749,-122.4194", "--data-dir", dataDir().string() };
        if (withToken)
            arguments.insert(arguments.end(), { "--token", kUnconfirmedRiderToken });
        m_program = std::make_unique<ChildProcess>(arguments);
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

    // The number becomes unconfirmed while the rider looks; the rider asks for a ride until the
    // program asks for the code, and reads the code the service sent.
    std::string askedForTheCode()
    {
        const auto unconfirmed = control("/sandbox/mobile?token=" + std::string(kUnconfirmedRiderToken)
            + "&confirmed=false&number=4155550123&country=US");
        EXPECT_EQ(unconfirmed.value("confirmed", true), false) << unconfirmed.dump();
        const auto requestsBefore = unconfirmed.value("requests", -1);
        bool asked = false;
        for (int attempt = 0; attempt < 5 && !asked; ++attempt) {
            EXPECT_TRUE(m_program->writeLine("request"));
            asked = expectLine("presented RQVerifyMobileViewController", 15s).has_value();
        }
        EXPECT_TRUE(asked) << lines();
        EXPECT_TRUE(expectLine("title \"VERIFY MOBILE\"")) << lines();
        const auto sent = control("/sandbox/mobile/code?token=" + std::string(kUnconfirmedRiderToken), false);
        EXPECT_GT(control("/sandbox/mobile?token=" + std::string(kUnconfirmedRiderToken), false).value("requests", 0),
            requestsBefore) << "the code was sent";
        return sent.value("code", "");
    }
    // The rider's requests until one dispatches.
    bool requestDispatches()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (!m_program->writeLine("request"))
                return false;
            if (expectLine("state change from Looking to Dispatching", 15s))
                return true;
        }
        return false;
    }
    // The code confirmations the sandbox received.
    std::size_t confirmationsReceived()
    {
        std::size_t count = 0;
        for (const auto& message : control("/sandbox/messages", false)) {
            if (message.value("messageType", "") == "ApiCommand"
                && message["body"].value("apiUrl", "").find("/confirm_mobile") != std::string::npos)
                ++count;
        }
        return count;
    }

    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
    std::unique_ptr<httplib::Client> m_control;
    std::unique_ptr<ChildProcess> m_program;
};

TEST_F(VerificationProgramTest, ARiderWithAnUnconfirmedNumberIsAskedForTheCodeTypesItAndRides)
{
    ASSERT_TRUE(expectLine("screen RQPanelNavigationViewController")) << lines();
    // The request is refused; the program returns to looking and asks for the code. The rider reads
    // the text the service sent, and types its code.
    const std::string code = askedForTheCode();
    ASSERT_EQ(code.size(), 4u);
    ASSERT_TRUE(m_program->writeLine("type " + code));
    ASSERT_TRUE(expectLine("dismissed RQVerifyMobileViewController")) << lines();
    const auto state = control("/sandbox/mobile?token=" + std::string(kUnconfirmedRiderToken), false);
    EXPECT_EQ(state.value("confirmed", false), true) << state.dump();
    const auto rider = control("/sandbox/riders?token=" + std::string(kUnconfirmedRiderToken), false);
    EXPECT_EQ(rider.value("ridesCreated", -1), 0) << "no ride for the refused request";

    // Confirmed, the rider's request dispatches.
    EXPECT_TRUE(requestDispatches()) << lines();
    EXPECT_EQ(control("/sandbox/riders?token=" + std::string(kUnconfirmedRiderToken), false).value("ridesCreated", -1), 1);
}

// Killed while the service holds its answer to the code (the number confirmed there), the program
// starts again as the same rider, keeping the token, on the request screen: its request
// dispatches without the code asked again, and the code went once.
TEST_F(VerificationProgramTest, KilledWhileTheCodeIsAnsweredItStartsAgainConfirmedAndRides)
{
    ASSERT_TRUE(expectLine("screen RQPanelNavigationViewController")) << lines();
    const std::string code = askedForTheCode();
    ASSERT_EQ(code.size(), 4u);
    ASSERT_TRUE(control("/sandbox/fault?type=ApiCommand%20PUT%20/clients/%7Bid%7D/confirm_mobile&kind=hold").value("ok", false));
    ASSERT_TRUE(m_program->writeLine("type " + code));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (confirmationsReceived() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(confirmationsReceived(), 1u) << lines();
    m_program->kill(SIGKILL);
    EXPECT_EQ(m_program->wait(), -SIGKILL);
    control("/sandbox/release?type=ApiCommand"); // To nobody.
    const auto state = control("/sandbox/mobile?token=" + std::string(kUnconfirmedRiderToken), false);
    EXPECT_EQ(state.value("confirmed", false), true) << state.dump();

    startProgram(false);
    ASSERT_TRUE(expectLine("status Looking")) << lines();
    EXPECT_TRUE(requestDispatches()) << lines();
    for (const auto& line : m_program->lines())
        EXPECT_NE(line, "presented RQVerifyMobileViewController");
    EXPECT_EQ(confirmationsReceived(), 1u);
    EXPECT_EQ(control("/sandbox/riders?token=" + std::string(kUnconfirmedRiderToken), false).value("ridesCreated", -1), 1);
}

} // namespace
} // namespace tavo::test
