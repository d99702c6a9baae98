// A card added through the whole road in the program as a person runs it, against the sandbox
// service in a process of its own: account menu, payment, add, the card typed and saved. Then no
// trace of the card may be left anywhere the program writes: not in any file of its data
// directory, not in any line it printed on its standard output or error.

#include "XvfbServer.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"
#include "support/RunCommand.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace tavo::test {
namespace {

constexpr const char* kSecretsToken = "secrets-rider";
// A test card the service accepts, with values that stand out: the number, its security code and
// an expiry far enough off to be valid for years.
constexpr const char* kSecretsNumber = "378282246310005";
constexpr const char* kSecretsCode = "8426";
constexpr const char* kSecretsExpiryDigits = "1141"; // November 2041

// Every way the card could show in text: the number plain and grouped as a person reads it, the
// code and the expiry (month and year, the four-digit year) as whole numbers, not inside longer ones.
const std::vector<std::pair<std::string, std::regex>>& secretsPatterns()
{
    static const std::vector<std::pair<std::string, std::regex>> patterns {
        { "number", std::regex("378282246310005") },
        { "grouped number", std::regex("3782 822463 10005") },
        { "security code", std::regex("(^|[^0-9.])8426([^0-9]|$)") },
        { "expiry", std::regex("11 ?/ ?(20)?41") },
        { "expiry digits", std::regex("(^|[^0-9.])1141([^0-9]|$)") },
        { "expiry year", std::regex("(^|[^0-9.])2041([^0-9]|$)") },
    };
    return patterns;
}

std::vector<std::string> secretsFoundIn(const std::string& text)
{
    std::vector<std::string> found;
    for (const auto& [name, pattern] : secretsPatterns()) {
        if (std::regex_search(text, pattern))
            found.push_back(name);
    }
    return found;
}

class AddCardSecretsProgramTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        m_sandbox = std::make_unique<ChildProcess>(std::vector<std::string> { TAVO_SANDBOX_PROGRAM, "--rider", kSecretsToken });
        auto listening = m_sandbox->waitForLine([](const std::string& line) { return line.rfind("listening on ", 0) == 0; });
        ASSERT_TRUE(listening);
        m_url = listening->substr(std::string("listening on ").size());
    }

    // The card creations the service received.
    std::vector<platform::Json> cardCreations()
    {
        httplib::Client client(m_url);
        auto result = client.Get("/sandbox/messages");
        auto messages = result ? platform::Json::parse(result->body, nullptr, false) : platform::Json::array();
        std::vector<platform::Json> creations;
        for (const auto& message : messages) {
            const auto& body = message.at("body");
            if (body.is_object() && body.value("messageType", "") == "ApiCommand" && body.value("apiUrl", "") == "/payment_profiles")
                creations.push_back(body);
        }
        return creations;
    }

    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
};

TEST_F(AddCardSecretsProgramTest, ACardAddedThroughTheWholeRoadLeavesNoTraceInFilesOrLogs)
{
    const auto data = dataDir() / "rider";
    {
        std::ofstream script(dataDir() / "add-card.script");
        script << "wait-status Looking 30s\n"
                  "tap \"title bar account button\"\nwait \"accountMenu.payment\" 10s\nadvance 1s\n"
                  "tap \"accountMenu.payment\"\nwait \"cardList.addCard\" 20s\nadvance 1s\n"
                  "tap \"cardList.addCard\"\nwait \"card number\" 10s\nadvance 1s\n"
                  "tap \"card number\"\n"
                  "type \"" << kSecretsNumber << "\"\ntype \"" << kSecretsExpiryDigits << "\"\ntype \"" << kSecretsCode << "\"\n"
                  "type \"94103\"\nadvance 1s\n"
                  "tap \"addCard.save\"\n"
                  // The card may join its issuer's points programme: the offer comes first.
                  "wait \"amexOptIn.skip\" 30s\nadvance 1s\ntap \"amexOptIn.skip\"\n"
                  "wait \"cardList.addCard\" 30s\nadvance 5s\n";
    }
    const std::string environment = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u DBUS_SESSION_BUS_ADDRESS"
                                    " -u XDG_RUNTIME_DIR XDG_DATA_HOME='"
        + (dataDir() / "home").string() + "' timeout 120 ";
    const auto result = runCommand(environment + TAVO_RIDER_PROGRAM + " --headless --script '" + (dataDir() / "add-card.script").string()
        + "' --server " + m_url + " --data-dir '" + data.string() + "' --token " + kSecretsToken + " 2>&1");
    ASSERT_EQ(result.status, 0) << result.output;

    // The card reached the service, which took it: the screen went back to the payment screen.
    const auto creations = cardCreations();
    ASSERT_EQ(creations.size(), 1u) << result.output;
    EXPECT_TRUE(creations[0].at("apiParameters").value("card_number", "").starts_with("$bt4|")) << "encrypted";

    EXPECT_EQ(secretsFoundIn(result.output), std::vector<std::string> {}) << "in the program's output";
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir())) {
        if (!entry.is_regular_file() || entry.path().filename() == "add-card.script")
            continue;
        ++files;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(secretsFoundIn(bytes), std::vector<std::string> {}) << "in " << entry.path();
    }
    EXPECT_GT(files, 0u) << "the program kept its files there";
}

// The same card typed through the ride commands of each host, the headless one and the window on a
// private X server: what the program writes for each "type" names no digit of the card.
class TypedCardEchoTest : public AddCardSecretsProgramTest, public ::testing::WithParamInterface<const char*> {
protected:
    // Sends `command` until the program takes it (its line starts with `done`), again while it
    // says "not done": the screen may still be coming up.
    bool act(ChildProcess& program, const std::string& command, const std::string& done)
    {
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (!program.writeLine(command))
                return false;
            const auto outcome = program.waitForLine(
                [&](const std::string& line) { return line.starts_with(done) || line.starts_with("not done"); });
            if (!outcome)
                return false;
            if (outcome->starts_with(done))
                return true;
            // Lets the program run on before the next try: its next status line, or a short while.
            program.waitForLine([](const std::string& line) { return line.starts_with("status "); },
                std::chrono::milliseconds(100));
        }
        return false;
    }
};

TEST_P(TypedCardEchoTest, TheCardTypedByCommandIsNeverWrittenOut)
{
    const std::string host = GetParam();
    std::unique_ptr<XvfbServer> display;
    std::vector<std::string> arguments { "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", "/usr/bin/env", "-u", "WAYLAND_DISPLAY",
        "-u", "DBUS_SESSION_BUS_ADDRESS" };
    if (host == "window") {
        display = XvfbServer::start();
        if (!display)
            GTEST_SKIP() << "Xvfb is not installed";
        arguments.insert(arguments.end(), { "DISPLAY=" + display->display(), "SDL_VIDEODRIVER=x11" });
    } else {
        arguments.insert(arguments.end(), { "-u", "DISPLAY", "-u", "SDL_VIDEODRIVER" });
    }
    arguments.push_back("XDG_DATA_HOME=" + (dataDir() / "home").string());
    arguments.push_back(TAVO_RIDER_PROGRAM);
    arguments.push_back(host == "window" ? "--commands" : "--headless");
    arguments.insert(arguments.end(), { "--server", m_url, "--data-dir", (dataDir() / "rider").string(), "--token", kSecretsToken });
    ChildProcess program(arguments);
    ASSERT_TRUE(program.waitForLine([](const std::string& line) { return line.starts_with("status Looking"); }))
        << ::testing::PrintToString(program.lines());
    for (const char* view : { "title bar account button", "accountMenu.payment", "cardList.addCard", "card number" })
        ASSERT_TRUE(act(program, std::string("tap ") + view, "tapped ")) << view << ::testing::PrintToString(program.lines());
    for (const char* typed : { kSecretsNumber, kSecretsExpiryDigits, kSecretsCode, "94103" })
        ASSERT_TRUE(act(program, std::string("type ") + typed, "typed ")) << ::testing::PrintToString(program.lines());
    ASSERT_TRUE(act(program, "tap addCard.save", "tapped ")) << ::testing::PrintToString(program.lines());
    ASSERT_TRUE(act(program, "tap amexOptIn.skip", "tapped ")) << ::testing::PrintToString(program.lines());
    ASSERT_TRUE(act(program, "tap cardList.addCard", "tapped ")) << "back on the payment screen"
                                                               << ::testing::PrintToString(program.lines());
    ASSERT_TRUE(program.writeLine("quit"));
    EXPECT_EQ(program.wait(), 0);
    ASSERT_EQ(cardCreations().size(), 1u) << "the card was taken";

    std::string output;
    for (const auto& line : program.lines())
        output += line + "\n";
    EXPECT_NE(output.find("typed 15 characters (not shown)"), std::string::npos) << output;
    EXPECT_EQ(secretsFoundIn(output), std::vector<std::string> {}) << output;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dataDir())) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(secretsFoundIn(bytes), std::vector<std::string> {}) << "in " << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, TypedCardEchoTest, ::testing::Values("headless", "window"));

} // namespace
} // namespace tavo::test
