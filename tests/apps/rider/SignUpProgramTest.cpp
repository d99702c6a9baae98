// A new rider's whole road with the program and the sandbox service as processes of their own,
// over real HTTP, every step a tap or typing of the program's script: the program starts on a new
// data directory at the welcome screen, signs up by card (the account, the profile with a photo
// from the pictures folder, the card), lands on the request screen with the new token in its
// keychain; started again it is the same rider and signs out; started once more, at the welcome
// screen, it logs in again with the password and takes a ride to its rating. Afterwards neither
// the password, nor the card number, nor the token (outside the keychain) is in any file of the
// data directory or anything the program wrote.

#include "RideSteps.h"
#include "SandboxProcess.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace tavo::test {
namespace {

constexpr const char* kNewRiderLocation = "37.7749,-122.4194";
constexpr const char* kNewRiderEmail = "new.rider@example.com";
constexpr const char* kNewRiderPassword = "never-written-9431";
constexpr const char* kNewRiderCardNumber = "4111111111111111";
constexpr const char* kNewRiderPicture = "portrait.png";

// The steps of a rider who signs up by card from the welcome screen.
const std::string kSignUpScript = std::string("screen 375x667\n")
    + "wait-tap \"welcome.register\" 15s\ntap \"welcome.register\"\nadvance 3s\n"
    // The account: e-mail, mobile and password, each return going on to the next row.
    + "wait-tap \"Email\" 5s\ntap \"Email\"\nadvance 500ms\ntype \"" + kNewRiderEmail + "\"\nkey return\nadvance 500ms\n"
    + "type \"4155550123\"\nkey return\nadvance 500ms\ntype \"" + kNewRiderPassword + "\"\nadvance 500ms\n"
    + "wait-tap \"signUp1.next\" 5s\ntap \"signUp1.next\"\n"
    // The profile: a photo from the pictures folder, then the names.
    + "wait-tap \"signUp.editPicture\" 15s\ntap \"signUp.editPicture\"\nadvance 1s\n"
    + "wait-tap \"Choose from library\" 5s\ntap \"Choose from library\"\nadvance 1s\n"
    + "wait-tap \"" + kNewRiderPicture + "\" 5s\ntap \"" + kNewRiderPicture + "\"\nadvance 2s\n"
    + "wait-tap \"First name\" 5s\ntap \"First name\"\nadvance 500ms\ntype \"Nova\"\nkey return\nadvance 500ms\n"
    + "type \"Rider\"\nkey return\nadvance 2s\n"
    // The card, field by field as the card field moves on, then done: signed up and signed in.
    + "wait-tap \"card number\" 10s\ntap \"card number\"\nadvance 500ms\ntype \"" + kNewRiderCardNumber + "\"\nadvance 500ms\n"
    + "type \"0530\"\nadvance 500ms\ntype \"737\"\nadvance 500ms\ntype \"94103\"\nadvance 500ms\n"
    + "wait-tap \"linkCard.done\" 5s\ntap \"linkCard.done\"\nwait-status Looking 30s\n"
    // The request screen explains notifications once.
    + "wait-tap \"pushNotifications.continue\" 10s\ntap \"pushNotifications.continue\"\nadvance 2s\n"
    + "wait \"set pickup location button\" 30s\nadvance 2s\n";

// Signed in at the start (the token kept), the rider signs out.
const std::string kSignOutScript = "screen 375x667\nwait-status Looking 30s\nadvance 2s\nsign-out\n"
                                   "wait-tap \"welcome.signIn\" 15s\n";

// At the welcome screen with nothing remembered: logs in with the e-mail and password typed, then
// stays a while on the request screen.
const std::string kLogInScript = std::string("screen 375x667\nwait-tap \"welcome.signIn\" 15s\ntap \"welcome.signIn\"\n")
    + "advance 3s\nwait-tap \"Email\" 5s\ntap \"Email\"\nadvance 500ms\ntype \"" + kNewRiderEmail
    + "\"\nkey return\nadvance 500ms\ntype \"" + kNewRiderPassword + "\"\nkey return\nwait-status Looking 30s\n"
    + "wait \"a view that never comes\" 3600s\n";

// Signed out at the start: logs in again with the password (the e-mail is remembered) and rides.
std::string logInAgainAndRideScript()
{
    std::string text = std::string("screen 375x667\nwait-tap \"welcome.signIn\" 15s\ntap \"welcome.signIn\"\nadvance 3s\n")
        + "wait-tap \"Password\" 5s\nread \"Email\"\ntap \"Password\"\nadvance 500ms\ntype \"" + kNewRiderPassword
        + "\"\nkey return\n";
    for (const auto& step : kRideSteps) {
        const std::string name = step.name;
        // A new rider has no organisation to pay with on the trip; the rest of the ride is the
        // request, the trip, the receipt and the rating.
        if (name == "product" || name == "destination" || name == "cancel" || name == "second request" || name == "share"
            || name == "new destination" || name == "payment")
            continue;
        text += "# " + name + "\n" + step.script + "\n";
    }
    return text;
}

std::string newRiderFileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class SignUpProgramTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The program keeps the token in a file of its data directory, never in the keyring of
        // whoever runs the tests.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The sandbox starts with a rider of its own, who is not the one signing up.
        auto sandbox = SandboxProcess::start("someone-else");
        ASSERT_TRUE(sandbox);
        m_sandbox = std::move(sandbox->process);
        m_url = sandbox->url;
        m_control = std::make_unique<httplib::Client>(m_url);

        // The pictures folder the profile step lists, as the desktop's user directories name it.
        const auto config = dataDir() / "config";
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(pictures());
        std::ofstream(config / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures().string() << "\"\n";
        auto portrait = platform::Image::withColor(platform::Color::rgb(0.8, 0.4, 0.2), { 480, 640 });
        ASSERT_TRUE(portrait->writePng(pictures() / kNewRiderPicture));
    }

    std::filesystem::path pictures() const { return dataDir() / "Pictures"; }
    std::filesystem::path riderData() const { return dataDir() / "rider"; }
    std::filesystem::path errors() const { return dataDir() / "program-errors.txt"; }

    platform::Json control(const std::string& pathAndQuery, bool post = true)
    {
        auto result = post ? m_control->Post(pathAndQuery, "", "text/plain") : m_control->Get(pathAndQuery);
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }
    platform::Json messages() { return control("/sandbox/messages", false); }

    // Starts the program headless on the rider's data directory with the script `text`, its
    // standard error kept beside.
    std::unique_ptr<ChildProcess> startScript(const std::string& name, const std::string& text)
    {
        const auto script = dataDir() / (name + ".script");
        std::ofstream(script) << text;
        return std::make_unique<ChildProcess>(std::vector<std::string> { "/bin/sh", "-c",
            "exec \"$0\" \"$@\" 2>>'" + errors().string() + "'", "/usr/bin/env",
            "XDG_CONFIG_HOME=" + (dataDir() / "config").string(), TAVO_RIDER_PROGRAM, "--headless", "--server", m_url,
            "--data-dir", riderData().string(), "--location", kNewRiderLocation, "--script", script.string() });
    }

    // Runs the program as startScript does; its lines. The run ends with the script.
    std::vector<std::string> runScript(const std::string& name, const std::string& text)
    {
        auto program = startScript(name, text);
        EXPECT_EQ(program->wait(std::chrono::seconds(240)), 0) << name << ": " << ::testing::PrintToString(program->lines());
        return keepLines(*program);
    }

    std::vector<std::string> keepLines(ChildProcess& program)
    {
        m_written.insert(m_written.end(), program.lines().begin(), program.lines().end());
        return program.lines();
    }

    // The messages of `type` the sandbox received, in order.
    std::vector<platform::Json> received(const std::string& type)
    {
        std::vector<platform::Json> found;
        for (const auto& message : messages()) {
            if (message.value("messageType", "") == type)
                found.push_back(message);
        }
        return found;
    }

    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
    std::unique_ptr<httplib::Client> m_control;
    // Every line the program wrote to standard output.
    std::vector<std::string> m_written;
};

// In order, each after the one before.
::testing::AssertionResult wroteTheseInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected)
{
    auto at = lines.begin();
    for (const auto& line : expected) {
        at = std::find(at, lines.end(), line);
        if (at == lines.end())
            return ::testing::AssertionFailure() << "no \"" << line << "\" in order in " << ::testing::PrintToString(lines);
    }
    return ::testing::AssertionSuccess();
}

TEST_F(SignUpProgramTest, ANewRiderSignsUpByCardLogsOutLogsInAgainAndRides)
{
    ASSERT_TRUE(control("/sandbox/auto?pings=2").value("ok", false));

    // Signing up, from a new data directory.
    const auto signUp = runScript("sign-up", kSignUpScript);
    ASSERT_FALSE(signUp.empty());
    EXPECT_EQ(signUp.front(), "screen RQWelcomeVideoViewController");
    EXPECT_TRUE(wroteTheseInOrder(signUp,
        { "screen RQWelcomeVideoViewController", "screen RQCreateAccountViewController", "status Looking",
            "screen RQPanelNavigationViewController" }));
    const auto signUps = received("SignUpClient");
    ASSERT_EQ(signUps.size(), 1u);
    const auto& form = signUps[0]["body"];
    EXPECT_EQ(form.value("email", ""), kNewRiderEmail);
    EXPECT_EQ(form.value("firstName", ""), "Nova");
    EXPECT_EQ(form.value("lastName", ""), "Rider");
    EXPECT_FALSE(form.value("cardNumber", "").empty());
    EXPECT_NE(form.value("cardNumber", ""), kNewRiderCardNumber) << "the number goes encrypted";
    // The new rider's token, as every message after the sign-up carries it.
    const auto pings = received("PingClient");
    ASSERT_FALSE(pings.empty());
    const std::string token = pings.back().value("token", "");
    ASSERT_FALSE(token.empty());
    EXPECT_NE(token, "someone-else");
    const auto keychain = newRiderFileText(riderData() / "keychain.json");
    EXPECT_NE(keychain.find(platform::base64Encode(token)), std::string::npos) << "the token is in the keychain";
    bool photoUploaded = false;
    for (const auto& command : received("ApiCommand"))
        photoUploaded = photoUploaded || command["body"].value("apiUrl", "") == "/user_pictures";
    EXPECT_TRUE(photoUploaded) << "the photo picked in the profile step";

    // Started again: the same rider, who signs out; the keychain no longer holds the token.
    const auto signOut = runScript("sign-out", kSignOutScript);
    EXPECT_TRUE(wroteTheseInOrder(signOut,
        { "status Looking", "screen RQPanelNavigationViewController", "signed out (userInitiated)",
            "screen RQWelcomeVideoViewController" }));
    EXPECT_EQ(newRiderFileText(riderData() / "keychain.json").find(platform::base64Encode(token)), std::string::npos);

    // Started again, at the welcome screen: logs in with the password and rides.
    const auto again = runScript("log-in-and-ride", logInAgainAndRideScript());
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front(), "screen RQWelcomeVideoViewController");
    EXPECT_TRUE(wroteTheseInOrder(again,
        { "screen RQWelcomeVideoViewController", "screen RQLoginViewController",
            std::string("read \"Email\": ") + kNewRiderEmail, "screen RQPanelNavigationViewController",
            "state change from Looking to Dispatching", "state change from Dispatching to WaitingForPickup",
            "state change from WaitingForPickup to OnTrip", "state change from OnTrip to Looking",
            "presented RQReceiptViewController" }));
    const auto logins = received("Login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["body"].value("email", ""), kNewRiderEmail);
    EXPECT_NE(logins[0]["body"].value("password", ""), kNewRiderPassword) << "only the digest goes";
    const auto ratings = received("RatingDriver");
    ASSERT_EQ(ratings.size(), 1u);
    EXPECT_EQ(ratings[0].value("token", ""), token) << "the same rider, signed in again";
    EXPECT_EQ(ratings[0]["body"].value("rating", 0), 5);
    EXPECT_NE(newRiderFileText(riderData() / "keychain.json").find(platform::base64Encode(token)), std::string::npos);

    // What the program left behind: the token only in the keychain, the password and the card
    // number nowhere.
    const std::vector<std::pair<std::string, std::string>> secrets {
        { "the password", kNewRiderPassword },
        { "the card number", kNewRiderCardNumber },
        { "the card number as shown", "4111 1111 1111 1111" },
        { "the token", token },
        { "the token as the keychain keeps it", platform::base64Encode(token) },
    };
    std::vector<std::filesystem::path> files { errors() };
    for (const auto& entry : std::filesystem::recursive_directory_iterator(riderData())) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    ASSERT_GT(files.size(), 2u);
    for (const auto& [what, secret] : secrets) {
        SCOPED_TRACE(what);
        const bool isToken = secret == token || secret == platform::base64Encode(token);
        for (const auto& file : files) {
            if (isToken && file.filename() == "keychain.json")
                continue;
            EXPECT_EQ(newRiderFileText(file).find(secret), std::string::npos) << file;
        }
        for (const auto& line : m_written)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

// Killed while the service holds its answer to "SignUpClient" (the account made there, its token
// not yet received), the program starts again at the welcome screen without a token; logging in
// finds the one account the sign-up made. Killed once signed in, it starts again as the same
// rider. "SignUpClient" went once and "Login" once: no second account.
TEST_F(SignUpProgramTest, KilledMidSignUpOrOnceSignedInItStartsOnTheRightScreenWithOneAccount)
{
    using namespace std::chrono_literals;
    ASSERT_TRUE(control("/sandbox/fault?type=SignUpClient&kind=hold").value("ok", false));
    // The program gives the held answer up after 8 s on its clock, which its script lets run no
    // faster than real time while an answer is under way: the kill comes long before.
    auto signingUp = startScript("sign-up", kSignUpScript);
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    while (received("SignUpClient").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(received("SignUpClient").size(), 1u) << ::testing::PrintToString(signingUp->lines());
    signingUp->kill(SIGKILL);
    EXPECT_EQ(signingUp->wait(), -SIGKILL) << "killed while the answer was held: " << ::testing::PrintToString(signingUp->lines());
    keepLines(*signingUp);
    const auto keychainAfterKill = newRiderFileText(riderData() / "keychain.json");
    // The held answer goes to nobody.
    control("/sandbox/release?type=SignUpClient");

    // Started again: the welcome screen, and a log-in with the new account's password.
    auto loggingIn = startScript("log-in", kLogInScript);
    ASSERT_TRUE(loggingIn->waitForLine([](const std::string& line) { return line == "status Looking"; }, 120s))
        << ::testing::PrintToString(loggingIn->lines());
    loggingIn->kill(SIGKILL);
    EXPECT_EQ(loggingIn->wait(), -SIGKILL);
    const auto loggedIn = keepLines(*loggingIn);
    ASSERT_FALSE(loggedIn.empty());
    EXPECT_EQ(loggedIn.front(), "screen RQWelcomeVideoViewController");
    ASSERT_EQ(received("Login").size(), 1u);

    // Killed once signed in, started again: the same rider, without a sign-in, pinging with the
    // token of the account the sign-up made.
    const auto again = runScript("signed-in", "screen 375x667\nwait-status Looking 30s\n");
    ASSERT_FALSE(again.empty());
    EXPECT_NE(again.front(), "screen RQWelcomeVideoViewController");
    EXPECT_TRUE(wroteTheseInOrder(again, { "status Looking" }));
    const auto pings = received("PingClient");
    ASSERT_FALSE(pings.empty());
    const std::string token = pings.back().value("token", "");
    ASSERT_FALSE(token.empty());
    EXPECT_NE(token, "someone-else");
    EXPECT_EQ(keychainAfterKill.find(platform::base64Encode(token)), std::string::npos)
        << "no token before the sign-up's answer came";
    EXPECT_EQ(control("/sandbox/profile?token=" + token, false).value("firstName", ""), "Nova")
        << "the rider the sign-up made";
    EXPECT_EQ(received("SignUpClient").size(), 1u);
    EXPECT_EQ(received("Login").size(), 1u);
}

} // namespace
} // namespace tavo::test
