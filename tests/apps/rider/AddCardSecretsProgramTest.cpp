// A card added through the whole road in the program as a person runs it, against the sandbox
// service in a process of its own: account menu, payment, add, the card typed and saved. Then no
// trace of the card may be left anywhere the program writes: not in any file of its data
// directory, not in any line it printed on its standard output or error.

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

} // namespace
} // namespace tavo::test
