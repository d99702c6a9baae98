// An employee points the program at another dispatch server from the employee settings, with the
// program and two sandbox services as processes of their own: the program ends itself once the
// server is chosen, and started again on the same data directory it talks to the chosen server.

#include "SandboxProcess.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <cstdlib>
#include <fstream>

namespace tavo::test {
namespace {

constexpr const char* kEmployeeToken = "employee-rider";

class EmployeeTestServerProgramTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        for (auto* service : { &m_production, &m_test }) {
            auto started = SandboxProcess::start(kEmployeeToken);
            ASSERT_TRUE(started);
            *service = std::move(*started);
            // An employee on both, so the overrides keep applying once the program has moved.
            httplib::Client control(service->url);
            auto made = control.Post("/sandbox/employee?token=" + std::string(kEmployeeToken), "", "text/plain");
            ASSERT_TRUE(made && made->status == 200);
        }
    }

    // Runs the program headless against the first service with the script `text`; its exit status.
    std::optional<int> runScript(const std::string& name, const std::string& text, std::vector<std::string>& lines)
    {
        const auto script = dataDir() / (name + ".script");
        std::ofstream(script) << text;
        ChildProcess program({ TAVO_RIDER_PROGRAM, "--headless", "--server", m_production.url, "--token", kEmployeeToken,
            "--data-dir", (dataDir() / "rider").string(), "--location", "37.7749,-122.4194", "--script", script.string() });
        auto status = program.wait(std::chrono::seconds(120));
        lines = program.lines();
        return status;
    }

    static int pingsAt(const SandboxProcess& service)
    {
        httplib::Client control(service.url);
        auto answer = control.Get("/sandbox/messages");
        if (!answer)
            return -1;
        const auto messages = platform::Json::parse(answer->body, nullptr, false);
        int pings = 0;
        for (const auto& message : messages.is_array() ? messages : platform::Json::array()) {
            if (message.value("messageType", "") == "PingClient")
                ++pings;
        }
        return pings;
    }

    SandboxProcess m_production;
    SandboxProcess m_test;
};

TEST_F(EmployeeTestServerProgramTest, AChosenServerIsUsedAfterTheProgramEndsAndStartsAgain)
{
    // The employee picks the test service in the server dialog and confirms the restart.
    const std::string choose = std::string("screen 375x667\nwait-status Looking 30s\nadvance 2s\n")
        + "wait-tap \"title bar account button\" 15s\ntap \"title bar account button\"\nadvance 1s\n"
        + "wait-tap \"accountMenu.about\" 10s\ntap \"accountMenu.about\"\nadvance 1s\n"
        + "wait-tap \"about.employeeSettings\" 10s\ntap \"about.employeeSettings\"\nadvance 1s\n"
        + "wait-tap \"developer.1.0\" 10s\ntap \"developer.1.0\"\nadvance 1s\n"
        + "wait-tap \"Server Name\" 10s\ntap \"Server Name\"\ntype \"" + m_test.url + "\"\n"
        + "tap \"Set\"\nadvance 1s\nwait-tap \"OK\" 10s\ntap \"OK\"\nadvance 1s\n"
        // The program ends here; a step after it would fail the script.
        + "advance 5s\nread \"never reached\"\n";
    std::vector<std::string> lines;
    EXPECT_EQ(runScript("choose", choose, lines), 0) << ::testing::PrintToString(lines);
    const int testPingsBefore = pingsAt(m_test);
    EXPECT_EQ(testPingsBefore, 0);

    const std::string again = "screen 375x667\nwait-status Looking 30s\nadvance 12s\n";
    EXPECT_EQ(runScript("again", again, lines), 0) << ::testing::PrintToString(lines);
    EXPECT_GT(pingsAt(m_test), 0) << "the chosen server gets the pings";
}

} // namespace
} // namespace tavo::test
