// A new rider's journey through every road of the program (Journey.h), with the program, a second
// rider's program and the sandbox service as processes of their own over real HTTP, tapped and
// typed as a rider does through the program's commands: headless, and in the real X window of a
// private Xvfb server with a picture of each step (written into the build folder, "journey", and
// with TAVO_UPDATE_SNAPSHOTS=1 into tests/apps/rider/snapshots/journey). After each step the
// service's record holds exactly the messages that step sends, once each, with their bodies.
//
// And the program killed while the answer to its help ticket is on its way: started again, it is
// the same rider on the request screen, and the service holds the one ticket.

#include "Journey.h"
#include "ReviewPictures.h"
#include "SandboxProcess.h"
#include "XvfbServer.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"

#include "platform/foundation/Digest.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "sandbox/DispatchService.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace tavo::test::journey {
namespace {

using namespace std::chrono_literals;

// A rider the service knows from the start, with past trips.
constexpr const char* kSeededRider = "journey-seeded-rider";

// The service's API routes the journey calls, as they are named in its record.
constexpr const char* kApiRoutes[] = { "GET /clients/validate", "POST /user_pictures", "POST /clients_promotions",
    "PUT /clients/{id}/confirm_mobile", "PUT /clients/{id}" };

// What each step of the journey sends to the service, in order, once each (pings aside).
const std::map<std::string, std::vector<std::string>> kSentByStep {
    // The welcome screen asks where a sign-up may go instead.
    { "welcome", { "SignUpRedirect" } },
    { "sign-up-account", {} },
    { "sign-up-profile", { "ApiCommand GET /clients/validate" } },
    { "sign-up-card", {} },
    { "signed-up", { "SignUpClient", "ApiCommand POST /user_pictures" } },
    { "pickup", {} },
    { "destination-and-fare", { "SetDestination" } },
    { "promotion", { "ApiCommand POST /clients_promotions" } },
    // Refused: the number is not confirmed yet.
    { "verify-mobile", { "Pickup" } },
    { "mobile-confirmed", { "ApiCommand PUT /clients/{id}/confirm_mobile" } },
    { "dispatching", { "Pickup" } },
    { "cancelled", { "PickupCanceledClient" } },
    { "requested-again", { "Pickup" } },
    { "driver-accepted", {} },
    { "on-trip", {} },
    { "share", { "ShareYoRide" } },
    { "split-invited", { "FareSplitInvite" } },
    { "split-accepted", { "FareSplitAccept" } },
    { "trip-payment", { "SetUseCredits", "SelectPaymentProfile" } },
    { "receipt", {} },
    { "rated", { "RatingDriver" } },
    { "history", {} },
    { "message-drawer", {} },
    // The link sets the pickup, which the next pings carry.
    { "message-link", {} },
    { "help-form", {} },
    // The ticket goes to the support service, not the dispatch server.
    { "help-ticket-filed", {} },
    { "profile-edited", { "ApiCommand PUT /clients/{id}" } },
    { "logged-out", {} },
    { "logged-in", { "Login" } },
    { "history-again", {} },
};

// A message the service received, other than a ping.
struct Sent {
    std::string token;
    std::string name; // Its type; for an API command "ApiCommand METHOD ROUTE".
    platform::Json body;
};

enum class Host { Headless, Window };

void PrintTo(Host host, std::ostream* out) { *out << (host == Host::Window ? "the window" : "headless"); }

// The service, the pictures folder and the rider's program in a host.
class JourneyFixture : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        if (m_host == Host::Window) {
            m_display = XvfbServer::start();
            if (!m_display)
                GTEST_SKIP() << "Xvfb is not installed";
        }
        // The programs keep their tokens in files of their data directories, never in the keyring
        // of whoever runs the tests.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The service starts with a rider who is not the one signing up, and with the friend.
        auto sandbox = SandboxProcess::startWithRiders({ kSeededRider, kJourneyFriend });
        ASSERT_TRUE(sandbox);
        m_sandbox = std::move(sandbox->process);
        m_url = sandbox->url;
        m_control = std::make_unique<httplib::Client>(m_url);
        ASSERT_TRUE(control("/sandbox/ping-interval?ms=" + std::to_string(kJourneyPingIntervalMs)).value("ok", false));
        ASSERT_TRUE(control(std::string("/sandbox/mobile?token=") + kJourneyFriend + "&number=" + kJourneyFriendMobile
            + "&country=US&confirmed=true")
                        .value("confirmed", false));

        // The pictures folder the photos come from, as the desktop's user directories name it.
        std::filesystem::create_directories(config());
        std::filesystem::create_directories(pictures());
        std::ofstream(config() / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"" << pictures().string() << "\"\n";
        ASSERT_TRUE(platform::Image::withColor(platform::Color::rgb(0.8, 0.4, 0.2), { 480, 640 })->writePng(pictures() / kJourneyPortrait));
        ASSERT_TRUE(
            platform::Image::withColor(platform::Color::rgb(0.2, 0.5, 0.8), { 300, 400 })->writePng(pictures() / kJourneyReceiptPhoto));
        // The employee switch of the new help screens, which no screen sets.
        std::filesystem::create_directories(riderData());
        std::ofstream(riderData() / "UserDefaults.json") << kJourneyUserDefaults;
    }
    void TearDown() override
    {
        if (m_program) {
            m_program->kill(SIGTERM);
            m_program->wait();
        }
        PlatformTest::TearDown();
    }

    std::filesystem::path config() const { return dataDir() / "config"; }
    std::filesystem::path pictures() const { return dataDir() / "Pictures"; }
    std::filesystem::path riderData() const { return dataDir() / "rider"; }

    platform::Json control(const std::string& pathAndQuery, bool post = true)
    {
        auto result = post ? m_control->Post(pathAndQuery, "", "text/plain") : m_control->Get(pathAndQuery);
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }
    platform::Json record() { return control("/sandbox/messages", false); }

    // The rider's program in the chosen host on the rider's data directory: at the welcome
    // screen of a new one, or signed in with `token`.
    void startProgram(const std::optional<std::string>& token = std::nullopt)
    {
        std::vector<std::string> arguments { "/usr/bin/env", "XDG_CONFIG_HOME=" + config().string() };
        // On a display, the desktop's libraries would start a session bus of their own for the
        // address book; the rider's desktop here has none, as headless.
        if (m_host == Host::Window)
            arguments.insert(arguments.end(), { "DISPLAY=" + m_display->display(), "SDL_VIDEODRIVER=x11",
                "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (dataDir() / "no-session-bus").string() });
        arguments.insert(arguments.end(), { TAVO_RIDER_PROGRAM, m_host == Host::Window ? "--commands" : "--headless",
            "--server", m_url, "--support", m_url + "/support", "--data-dir", riderData().string(), "--location",
            kJourneyDeviceLocation });
        if (token)
            arguments.insert(arguments.end(), { "--token", *token });
        if (m_host == Host::Window)
            arguments.insert(arguments.end(), { "--tiles", m_url + "/tiles/{z}/{x}/{y}.png", "--routing", m_url });
        m_program = std::make_unique<ChildProcess>(arguments);
    }

    // The messages other than pings of the service's record `all` after its first `from`.
    static std::vector<Sent> sentAfter(const platform::Json& all, std::size_t from)
    {
        std::vector<Sent> sent;
        for (std::size_t i = from; i < all.size(); ++i) {
            const auto& message = all[i];
            auto name = message.value("messageType", "");
            if (name == "PingClient")
                continue;
            if (name == "ApiCommand") {
                const auto method = message["body"].value("apiMethod", "");
                const auto url = message["body"].value("apiUrl", "");
                const auto path = url.substr(0, url.find('?'));
                std::string route = path;
                for (const std::string_view known : kApiRoutes) {
                    const auto space = known.find(' ');
                    std::string id;
                    if (known.substr(0, space) == method && sandbox::apiRouteMatches(known.substr(space + 1), path, id))
                        route = std::string(known.substr(space + 1));
                }
                name += " " + method + " " + route;
            }
            sent.push_back({ message["token"].is_string() ? message["token"].get<std::string>() : "", name, message["body"] });
        }
        return sent;
    }
    static const Sent& only(const std::vector<Sent>& sent, const std::string& name)
    {
        static const Sent none;
        const auto found = std::ranges::find(sent, name, &Sent::name);
        return found == sent.end() ? none : *found;
    }

    std::size_t ticketsFiled()
    {
        const auto tickets = control("/sandbox/support/tickets", false);
        return tickets.is_array() ? tickets.size() : 0;
    }

    Host m_host { Host::Headless };
    std::unique_ptr<XvfbServer> m_display;
    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
    std::unique_ptr<httplib::Client> m_control;
    std::unique_ptr<ChildProcess> m_program;
};

class JourneyProgramTest : public JourneyFixture, public ::testing::WithParamInterface<Host> {
protected:
    void SetUp() override
    {
        m_host = GetParam();
        JourneyFixture::SetUp();
        m_shots = dataDir() / "shots";
        std::filesystem::create_directories(m_shots);
    }
    void TearDown() override
    {
        // Also from a journey that failed, for a look at where it stood.
        if (m_host == Host::Window)
            keepPicturesForReview(m_written, "journey");
        JourneyFixture::TearDown();
    }

    // A step has ended: what the service received during it is what the step sends, once each,
    // with its bodies; in the window, its picture.
    void checkStep(const std::string& step, Journey& journey)
    {
        ASSERT_TRUE(kSentByStep.contains(step)) << step;
        const auto& expected = kSentByStep.at(step);
        // A message on its way (a picture's upload after the sign-up) is the step's, not the
        // next one's: the record is read again until it holds as many as the step sends.
        platform::Json all;
        std::vector<Sent> sent;
        const auto deadline = std::chrono::steady_clock::now() + 15s;
        for (;;) {
            all = record();
            sent = sentAfter(all, m_stepRecord);
            if (sent.size() >= expected.size() || std::chrono::steady_clock::now() > deadline)
                break;
            std::this_thread::sleep_for(100ms);
        }
        m_stepRecord = all.size();
        std::vector<std::string> names;
        for (const auto& message : sent)
            names.push_back(message.name);
        EXPECT_EQ(names, expected) << step;
        checkBodies(step, sent, journey);
        if (m_host == Host::Window) {
            char number[8];
            std::snprintf(number, sizeof number, "%02d-", ++m_shotNumber);
            const auto path = m_shots / (number + step + ".png");
            ASSERT_TRUE(m_program->writeLine("snapshot " + path.string()));
            ASSERT_TRUE(m_program->waitForLine([&](const std::string& line) { return line.starts_with("snapshot " + path.string()); }))
                << step;
            m_written.push_back(path);
        }
    }

    void checkBodies(const std::string& step, const std::vector<Sent>& sent, Journey& journey)
    {
        if (step == "sign-up-profile") {
            EXPECT_EQ(only(sent, "ApiCommand GET /clients/validate").body["apiParameters"].value("email", ""), kJourneyEmail);
        } else if (step == "signed-up") {
            const auto& form = only(sent, "SignUpClient").body;
            EXPECT_EQ(form.value("email", ""), kJourneyEmail);
            EXPECT_EQ(form.value("firstName", ""), "Nova");
            EXPECT_EQ(form.value("lastName", ""), "Rider");
            EXPECT_FALSE(form.value("cardNumber", "").empty());
            EXPECT_EQ(form.value("cardNumber", "").find("4111"), std::string::npos) << "the number goes encrypted";
            EXPECT_NE(journey.token(), kSeededRider);
            EXPECT_EQ(only(sent, "ApiCommand POST /user_pictures").token, journey.token());
        } else if (step == "destination-and-fare") {
            const auto& estimate = only(sent, "SetDestination").body;
            EXPECT_TRUE(estimate.value("performFareEstimate", false));
            m_destination = estimate["destination"];
            EXPECT_EQ(m_destination.value("title", ""), "Ferry Building");
        } else if (step == "promotion") {
            EXPECT_EQ(only(sent, "ApiCommand POST /clients_promotions").body["apiParameters"].value("code", ""), kJourneyCode);
        } else if (step == "mobile-confirmed") {
            EXPECT_FALSE(only(sent, "ApiCommand PUT /clients/{id}/confirm_mobile")
                             .body["apiParameters"]
                             .value("mobile_token", "")
                             .empty());
            EXPECT_TRUE(control("/sandbox/mobile?token=" + journey.token(), false).value("confirmed", false));
        } else if (step == "dispatching" || step == "requested-again") {
            const auto& request = only(sent, "Pickup").body;
            EXPECT_EQ(request.value("vehicleViewId", 0), 3);
            EXPECT_EQ(request["destination"], m_destination);
        } else if (step == "share") {
            EXPECT_EQ(only(sent, "ShareYoRide").token, journey.token());
        } else if (step == "split-invited") {
            EXPECT_EQ(only(sent, "FareSplitInvite").body["invitees"], platform::Json::array({ kJourneyFriendMobile }));
        } else if (step == "split-accepted") {
            EXPECT_EQ(only(sent, "FareSplitAccept").token, kJourneyFriend);
            EXPECT_FALSE(only(sent, "FareSplitAccept").body["extraPaymentData"].value("paymentProfileId", "").empty());
            const auto split = control("/sandbox/fare-split?token=" + journey.token(), false);
            ASSERT_TRUE(split["invitees"].is_array() && split["invitees"].size() == 1u) << split.dump();
            EXPECT_EQ(split["invitees"][0].value("status", ""), "Accepted");
        } else if (step == "trip-payment") {
            EXPECT_TRUE(only(sent, "SelectPaymentProfile").body["extraPaymentData"].value("paymentProfileId", "").starts_with("org-"));
        } else if (step == "rated") {
            EXPECT_EQ(only(sent, "RatingDriver").body.value("rating", 0), 5);
            m_tripId = only(sent, "RatingDriver").body.value("tripId", "");
            EXPECT_FALSE(m_tripId.empty());
        } else if (step == "message-link") {
            const auto all = record();
            EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const platform::Json& message) {
                return message.value("messageType", "") == "PingClient" && message["body"].dump().find("37.7786") != std::string::npos;
            })) << "the pings carry the stadium's gate as the pickup";
        } else if (step == "help-ticket-filed") {
            const auto tickets = control("/sandbox/support/tickets", false);
            ASSERT_TRUE(tickets.is_array() && tickets.size() == 1u) << tickets.dump().substr(0, 2000);
            const auto& ticket = tickets[0]["body"];
            EXPECT_EQ(ticket.value("trip_id", ""), m_tripId);
            EXPECT_EQ(ticket.value("token", ""), journey.token());
            EXPECT_EQ(ticket["components"].value("fk-details", ""), kJourneyTicketText);
            ASSERT_TRUE(tickets[0]["photos"]["fk-receipt"].is_array());
            EXPECT_EQ(tickets[0]["photos"]["fk-receipt"].size(), 1u);
        } else if (step == "profile-edited") {
            EXPECT_EQ(control("/sandbox/profile?token=" + journey.token(), false).value("firstName", ""), "Zoe");
        } else if (step == "logged-out") {
            std::ifstream keychain(riderData() / "keychain.json");
            const std::string kept((std::istreambuf_iterator<char>(keychain)), std::istreambuf_iterator<char>());
            EXPECT_EQ(kept.find(platform::base64Encode(journey.token())), std::string::npos) << "the token left the keychain";
        } else if (step == "logged-in") {
            EXPECT_EQ(only(sent, "Login").body.value("email", ""), kJourneyEmail);
            EXPECT_NE(only(sent, "Login").body.value("password", ""), kJourneyPassword) << "only the digest goes";
            EXPECT_EQ(journey.lastPingToken(), journey.token()) << "the same rider";
        }
    }

    std::size_t m_stepRecord { 0 };
    platform::Json m_destination;
    std::string m_tripId;
    int m_shotNumber { 0 };
    std::filesystem::path m_shots;
    std::vector<std::filesystem::path> m_written;
};

TEST_P(JourneyProgramTest, ANewRiderTakesEveryRoadAndTheServiceHearsEachStepOnce)
{
    m_stepRecord = record().size();
    startProgram();
    std::unique_ptr<Journey> journey;
    journey = std::make_unique<Journey>(*m_program, m_url,
        Journey::Hooks {
            .step = [&](const std::string& step) { checkStep(step, *journey); },
            .startFriend =
                [&] {
                    auto program = std::make_unique<ChildProcess>(std::vector<std::string> { TAVO_RIDER_PROGRAM, "--headless",
                        "--server", m_url, "--data-dir", (dataDir() / kJourneyFriend).string(), "--token", kJourneyFriend,
                        "--location", kJourneyDeviceLocation });
                    return Journey::wrote(*program, "status Looking", 0) ? std::move(program) : nullptr;
                },
        });
    ASSERT_EQ(journey->take(), std::nullopt);
    EXPECT_EQ(journey->historyCardAgain(), journey->historyCard()) << "the same history after logging in again";

    // One account, two rides (one cancelled), one rating; the friend in the split once.
    const auto summary = control("/sandbox/riders?token=" + journey->token(), false);
    EXPECT_EQ(summary.value("ridesCreated", -1), 2);
    EXPECT_EQ(summary.value("state", ""), "LOOKING");
    if (auto* friendProgram = journey->friendProgram()) {
        friendProgram->kill(SIGTERM);
        EXPECT_EQ(friendProgram->wait(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, JourneyProgramTest, ::testing::Values(Host::Headless, Host::Window),
    [](const ::testing::TestParamInfo<Host>& info) { return info.param == Host::Window ? "Window" : "Headless"; });

// Killed while the answer to its help ticket is on its way (the service has filed the ticket),
// the program starts again on the same data directory as the same rider on the request screen,
// and the service holds that one ticket: nothing was sent again.
class TicketKillProgramTest : public JourneyFixture { };

TEST_F(TicketKillProgramTest, KilledWhileTheTicketIsAnsweredItStartsAgainSignedInWithOneTicket)
{
    ASSERT_TRUE(control(std::string("/sandbox/employee?token=") + kSeededRider).value("ok", false));
    startProgram(kSeededRider);
    ASSERT_TRUE(Journey::wrote(*m_program, "status Looking", 0));
    ASSERT_EQ(Journey::fillATicket(*m_program), std::nullopt) << Journey::lastLines(*m_program);
    ASSERT_TRUE(control("/sandbox/fault?type=/support/tickets&kind=hold").value("ok", false));
    ASSERT_TRUE(Journey::act(*m_program, "tap supportForm.submit", "tapped "));
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (ticketsFiled() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    ASSERT_EQ(ticketsFiled(), 1u);
    m_program->kill(SIGKILL);
    EXPECT_EQ(m_program->wait(), -SIGKILL);
    // The held answer goes to nobody.
    control("/sandbox/release?type=/support/tickets");

    // Started again without being told the token: it kept it.
    const auto before = record().size();
    startProgram();
    ASSERT_TRUE(Journey::wrote(*m_program, "status Looking", 0));
    ASSERT_TRUE(Journey::wrote(*m_program, "screen RQPanelNavigationViewController", 0));
    EXPECT_TRUE(Journey::read(*m_program, "set pickup location button")) << Journey::lastLines(*m_program);
    // A few pings later, all with the same token, the service still holds the one ticket.
    std::vector<std::string> tokens;
    const auto pingsDeadline = std::chrono::steady_clock::now() + 30s;
    while (tokens.size() < 3 && std::chrono::steady_clock::now() < pingsDeadline) {
        std::this_thread::sleep_for(50ms);
        tokens.clear();
        const auto all = record();
        for (std::size_t i = before; i < all.size(); ++i) {
            if (all[i].value("messageType", "") == "PingClient")
                tokens.push_back(all[i]["token"].is_string() ? all[i]["token"].get<std::string>() : "<none>");
        }
    }
    ASSERT_GE(tokens.size(), 3u);
    EXPECT_TRUE(std::ranges::all_of(tokens, [](const std::string& token) { return token == kSeededRider; }))
        << ::testing::PrintToString(tokens);
    EXPECT_EQ(ticketsFiled(), 1u);
}

} // namespace
} // namespace tavo::test::journey
