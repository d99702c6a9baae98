// A guest's road with the program and the sandbox service as processes of their own, over real
// HTTP, every step a tap or typing of the program's script: from the welcome screen the guest
// rides now, asks for a ride and pays on the payment sheet; the contact form asks the name, e-mail
// and phone first; the e-mail given belongs to an account, so the service asks the guest to sign
// in; the guest says "not me" and is asked for the contact details again, the e-mail and phone
// emptied, still a guest without a token.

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

constexpr const char* kGuestLocation = "37.7749,-122.4194";
constexpr const char* kGuestRoadEmail = "taken@example.com";
constexpr const char* kGuestRoadPassword = "somebody-elses-42";

std::string backspaces(int count)
{
    std::string keys;
    for (int i = 0; i < count; ++i)
        keys += "key backspace\n";
    return keys;
}

// The guest's steps, from the welcome screen to the contact form after "not me".
const std::string kGuestScript = std::string("screen 375x667\n")
    + "wait-tap \"welcome.rideNow\" 15s\ntap \"welcome.rideNow\"\nadvance 3s\n"
    // The request screen explains notifications once.
    + "wait-tap \"pushNotifications.continue\" 15s\ntap \"pushNotifications.continue\"\nadvance 2s\n"
    + "wait-tap \"set pickup location button\" 30s\nadvance 2s\ntap \"set pickup location button\"\n"
    + "wait-tap \"confirm.request\" 10s\nadvance 1s\ntap \"confirm.request\"\n"
    + "wait-tap \"paymentSheet.pay\" 10s\nadvance 1s\ntap \"paymentSheet.pay\"\n"
    // The contact form, prefilled from the sheet: the e-mail becomes the account's.
    + "wait-tap \"addContactInfo.confirm\" 10s\nadvance 1s\nread \"addContactInfo.name\"\n"
    + "tap \"addContactInfo.email\"\nadvance 500ms\n" + backspaces(40) + "type \"" + kGuestRoadEmail + "\"\nadvance 500ms\n"
    + "tap \"addContactInfo.confirm\"\n"
    // The service knows the e-mail: sign in, or not me.
    + "wait-tap \"signInRequired.notMe\" 30s\nadvance 1s\nread \"signInRequired.email\"\n"
    + "tap \"signInRequired.notMe\"\nadvance 2s\n"
    + "wait-tap \"addContactInfo.confirm\" 10s\nadvance 1s\n"
    + "read \"addContactInfo.name\"\nread \"addContactInfo.email\"\nread \"addContactInfo.mobile\"\n";

class GuestProgramTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The program keeps what it stores in its data directory, never in the runner's keyring.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto sandbox = SandboxProcess::start("someone-else");
        ASSERT_TRUE(sandbox);
        m_sandbox = std::move(sandbox->process);
        m_url = sandbox->url;
        m_control = std::make_unique<httplib::Client>(m_url);
    }

    platform::Json control(const std::string& pathAndQuery, bool post = true)
    {
        auto result = post ? m_control->Post(pathAndQuery, "", "text/plain") : m_control->Get(pathAndQuery);
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }

    std::vector<platform::Json> received(const std::string& type)
    {
        std::vector<platform::Json> found;
        for (const auto& message : control("/sandbox/messages", false)) {
            if (message.value("messageType", "") == type)
                found.push_back(message);
        }
        return found;
    }

    std::vector<std::string> runScript(const std::string& text)
    {
        const auto script = dataDir() / "guest.script";
        std::ofstream(script) << text;
        const auto errors = dataDir() / "program-errors.txt";
        ChildProcess program({ "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>>'" + errors.string() + "'", TAVO_RIDER_PROGRAM,
            "--headless", "--server", m_url, "--data-dir", (dataDir() / "rider").string(), "--location", kGuestLocation,
            "--cloud-account", "_guest-record", "--script", script.string() });
        EXPECT_EQ(program.wait(std::chrono::seconds(120)), 0) << ::testing::PrintToString(program.lines());
        return program.lines();
    }

    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
    std::unique_ptr<httplib::Client> m_control;
};

TEST_F(GuestProgramTest, AGuestGivesContactDetailsIsAskedToSignInAndStartsOverAsSomeoneElse)
{
    ASSERT_EQ(control("/sandbox/accounts?email=" + std::string(kGuestRoadEmail) + "&password=" + kGuestRoadPassword).value("email", ""),
        kGuestRoadEmail);

    const auto lines = runScript(kGuestScript);
    const auto has = [&](const std::string& line) { return std::ranges::count(lines, line) > 0; };
    EXPECT_TRUE(has("read \"signInRequired.email\": " + std::string(kGuestRoadEmail))) << ::testing::PrintToString(lines);
    // After "not me": the name kept from the sheet, the e-mail and phone empty (their
    // placeholders drawn).
    const auto nameReads = std::ranges::count(lines, std::string("read \"addContactInfo.name\": Sandbox Rider"));
    EXPECT_EQ(nameReads, 2) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("read \"addContactInfo.email\": name@example.com")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(has("read \"addContactInfo.mobile\": Mobile number")) << ::testing::PrintToString(lines);

    // The service got one ride request, from a guest without a token, carrying the contact given;
    // no ride started and nobody signed in.
    const auto requests = received("PickupRideNow");
    ASSERT_EQ(requests.size(), 1u);
    const auto& body = requests[0]["body"];
    EXPECT_FALSE(body.contains("token"));
    const auto& client = body["extraPaymentData"]["paymentBundle"]["client"];
    EXPECT_EQ(client["emails"], platform::Json::array({ kGuestRoadEmail }));
    EXPECT_EQ(client["first_name"], "Sandbox");
    EXPECT_TRUE(received("Login").empty());
    for (const auto& ping : received("PingClient")) {
        EXPECT_FALSE(ping["body"].contains("token")) << "the guest stays a guest";
        EXPECT_EQ(ping["body"].value("isRideNow", false), true);
    }
}

} // namespace
} // namespace tavo::test
