// Two riders splitting one fare, each a program of its own against one sandbox service process,
// over real HTTP: rider A on a trip invites rider B by phone number; B's program shows the
// invitation over its map and B accepts (or declines) by tapping it; the service's split and every
// message it received are those of the riders' taps, and each side's screen follows within two
// pings. B's program killed mid-acceptance starts again in the split.

#include "ProgramCommands.h"
#include "SandboxProcess.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"

#include "platform/foundation/Json.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <thread>

namespace tavo::test {
namespace {

constexpr const char* kInviter = "split-rider-a";
constexpr const char* kInvitee = "split-rider-b";
constexpr const char* kInviteeNumber = "4155550123";
constexpr const char* kDeviceLocation = "37.7749,-122.4194";
// The service's ping interval for both programs: "two pings" are this long twice.
constexpr int kPingIntervalMs = 500;

class FareSplitTwoRidersProgramTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The programs keep their tokens in files of their data directories, never in the keyring
        // of whoever runs the tests.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        auto sandbox = SandboxProcess::startWithRiders({ kInviter, kInvitee });
        ASSERT_TRUE(sandbox);
        m_sandbox = std::move(sandbox->process);
        m_url = sandbox->url;
        m_control = std::make_unique<httplib::Client>(m_url);
        ASSERT_TRUE(control("/sandbox/ping-interval?ms=" + std::to_string(kPingIntervalMs)).value("ok", false));
        // B is known to the service by its number; A is not on a ride yet.
        ASSERT_TRUE(control(std::string("/sandbox/mobile?token=") + kInvitee + "&number=" + kInviteeNumber + "&country=US&confirmed=true")
                        .is_object());
    }

    platform::Json control(const std::string& pathAndQuery, bool post = true)
    {
        auto result = post ? m_control->Post(pathAndQuery, "", "text/plain") : m_control->Get(pathAndQuery);
        return result ? platform::Json::parse(result->body, nullptr, false) : platform::Json();
    }
    // The split as the service holds it for A.
    platform::Json split() { return control(std::string("/sandbox/fare-split?token=") + kInviter, false); }
    std::string inviteeStatus()
    {
        const auto held = split();
        if (!held.is_object() || !held["invitees"].is_array() || held["invitees"].empty())
            return "";
        return held["invitees"][0].value("status", "");
    }
    // Every message the service received: (token, type) without the pings, in order.
    std::vector<std::pair<std::string, std::string>> commands()
    {
        std::vector<std::pair<std::string, std::string>> sent;
        for (const auto& message : control("/sandbox/messages", false)) {
            if (message.value("messageType", "") != "PingClient")
                sent.emplace_back(message.value("token", "<none>"), message.value("messageType", ""));
        }
        return sent;
    }
    std::vector<platform::Json> bodiesOf(const std::string& type)
    {
        std::vector<platform::Json> bodies;
        for (const auto& message : control("/sandbox/messages", false)) {
            if (message.value("messageType", "") == type)
                bodies.push_back(message["body"]);
        }
        return bodies;
    }

    std::unique_ptr<ChildProcess> startRider(const std::string& token)
    {
        auto program = std::make_unique<ChildProcess>(std::vector<std::string> { TAVO_RIDER_PROGRAM, "--headless", "--server",
            m_url, "--data-dir", (dataDir() / token).string(), "--token", token, "--location", kDeviceLocation });
        EXPECT_TRUE(program->waitForLine([](const std::string& line) { return line == "status Looking"; }))
            << ::testing::PrintToString(program->lines());
        return program;
    }

    static std::optional<std::string> act(ChildProcess& program, const std::string& command, const std::string& done,
        std::chrono::seconds limit = std::chrono::seconds(30))
    {
        return giveUntilTaken(program, command, done, limit);
    }
    static std::optional<std::string> tap(ChildProcess& program, const std::string& view)
    {
        return act(program, "tap " + view, "tapped ");
    }
    // What is drawn of `view` once it shows.
    static std::string read(ChildProcess& program, const std::string& view)
    {
        const std::string prefix = "read \"" + view + "\": ";
        const auto line = act(program, "read " + view, prefix);
        return line ? line->substr(prefix.size()) : "<not on the screen>";
    }
    // Whether `view` is gone from the screen within `limit`, giving up early after a look taken
    // once `lastLook` said so.
    static bool goesAway(ChildProcess& program, const std::string& view, std::chrono::milliseconds limit,
        const std::function<bool()>& lastLook = [] { return false; })
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            const bool last = lastLook();
            if (!program.writeLine("read " + view))
                return false;
            const auto outcome = program.waitForLine(
                [&](const std::string& line) { return line.starts_with("read \"" + view + "\"") || line.starts_with("not done"); });
            if (outcome && outcome->starts_with("not done"))
                return true;
            if (last)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // How many pings the rider with `token` sent after the service received its first `type`
    // message; none when it has received no such message.
    int pingsAfter(const std::string& type, const std::string& token)
    {
        int pings = 0;
        bool after = false;
        for (const auto& message : control("/sandbox/messages", false)) {
            const auto messageType = message.value("messageType", "");
            after = after || messageType == type;
            pings += after && messageType == "PingClient" && message.value("token", "") == token;
        }
        return pings;
    }
    // Whether `view` is gone from `program`'s screen before the rider with `token` has sent
    // `pings` pings after the service received `type`. Counted in pings rather than in time, so
    // that a loaded machine does not stand for a slow client.
    bool goesAwayWithinPings(ChildProcess& program, const std::string& view, const std::string& type, const std::string& token, int pings)
    {
        return goesAway(program, view, std::chrono::seconds(60), [&] { return pingsAfter(type, token) >= pings; });
    }
    // What is drawn of `view` once it satisfies `wanted`, within `limit`; the last read otherwise.
    static std::string readUntil(ChildProcess& program, const std::string& view, const std::function<bool(const std::string&)>& wanted,
        std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string text;
        do {
            text = read(program, view);
            if (wanted(text))
                return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return text;
    }
    static bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    // Two pings of either program, and the time a command takes to come back.
    static constexpr std::chrono::milliseconds kTwoPings { 2 * kPingIntervalMs + 1000 };

    static bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // A requests a ride, which the service takes straight on to the trip.
    void putInviterOnATrip(ChildProcess& inviter)
    {
        ASSERT_TRUE(inviter.writeLine("request"));
        ASSERT_TRUE(inviter.waitForLine([](const std::string& line) { return line == "answered Pickup: OK"; }))
            << ::testing::PrintToString(inviter.lines());
        control(std::string("/sandbox/advance?token=") + kInviter + "&to=ON_TRIP");
        ASSERT_TRUE(inviter.waitForLine([](const std::string& line) { return line.ends_with("to OnTrip"); }))
            << ::testing::PrintToString(inviter.lines());
    }

    // A invites B's number from the trip: the trip actions' split button, B's number typed into
    // the contact picker's search (the program's session has no address book service, so the
    // picker offers typed numbers only), and the picker's done button; the outcome lists B as
    // invited.
    void inviteInvitee(ChildProcess& inviter)
    {
        ASSERT_TRUE(tap(inviter, "driverCard.tripActions")) << ::testing::PrintToString(inviter.lines());
        ASSERT_TRUE(tap(inviter, "tripActions.splitFare")) << ::testing::PrintToString(inviter.lines());
        // The picker asks for the address book first; once it hears there is none it asks for a
        // number only. Typing before that would have the typed number made into a token at once.
        ASSERT_NE(read(inviter, "Enter a mobile number"), "<not on the screen>") << ::testing::PrintToString(inviter.lines());
        ASSERT_TRUE(tap(inviter, "addressBook.search")) << ::testing::PrintToString(inviter.lines());
        ASSERT_TRUE(act(inviter, std::string("type ") + kInviteeNumber, "typed ")) << ::testing::PrintToString(inviter.lines());
        ASSERT_TRUE(tap(inviter, "addressBook.addTypedNumber")) << ::testing::PrintToString(inviter.lines());
        ASSERT_TRUE(tap(inviter, "addressBook.done")) << ::testing::PrintToString(inviter.lines());
        EXPECT_NE(read(inviter, "INVITED"), "<not on the screen>") << ::testing::PrintToString(inviter.lines());
        ASSERT_TRUE(waitFor([&] { return inviteeStatus() == "Pending"; }, std::chrono::seconds(10))) << split().dump();
        const auto invitations = bodiesOf("FareSplitInvite");
        ASSERT_EQ(invitations.size(), 1u);
        ASSERT_TRUE(invitations[0]["invitees"].is_array() && invitations[0]["invitees"].size() == 1u) << invitations[0].dump();
        EXPECT_NE(invitations[0]["invitees"][0].get<std::string>().find("555"), std::string::npos) << invitations[0].dump();
        ASSERT_TRUE(tap(inviter, "DONE")) << ::testing::PrintToString(inviter.lines());
    }

    // B's program shows the invitation over its map, naming A.
    void expectTheInvitationOnB(ChildProcess& invitee)
    {
        EXPECT_EQ(read(invitee, "fareSplitAnswer.title"), "SPLIT FARE?") << ::testing::PrintToString(invitee.lines());
        EXPECT_EQ(read(invitee, "fareSplitAnswer.inviter"), "WITH ANN SANDBOX");
        EXPECT_EQ(read(invitee, "fareSplitAnswer.secondaryText"), "$1.00 fee to split");
    }

    // Both riders' programs, A on a trip having invited B, and B shown the invitation.
    void startInvitedPair()
    {
        m_inviter = startRider(kInviter);
        m_invitee = startRider(kInvitee);
        ASSERT_NO_FATAL_FAILURE(putInviterOnATrip(*m_inviter));
        ASSERT_NO_FATAL_FAILURE(inviteInvitee(*m_inviter));
        expectTheInvitationOnB(*m_invitee);
    }
    // Both programs end cleanly when told to.
    void endPrograms()
    {
        for (auto* program : { m_inviter.get(), m_invitee.get() }) {
            program->kill(SIGTERM);
            EXPECT_EQ(program->wait(), 0);
        }
    }

    std::unique_ptr<ChildProcess> m_inviter;
    std::unique_ptr<ChildProcess> m_invitee;
    std::unique_ptr<ChildProcess> m_sandbox;
    std::string m_url;
    std::unique_ptr<httplib::Client> m_control;
};

TEST_F(FareSplitTwoRidersProgramTest, TheInvitedRiderAcceptsOnItsOwnScreenAndTheServiceSplitsTheFare)
{
    ASSERT_NO_FATAL_FAILURE(startInvitedPair());
    auto& invitee = m_invitee;

    ASSERT_TRUE(tap(*invitee, "fareSplitAnswer.accept"));
    ASSERT_TRUE(waitFor([&] { return inviteeStatus() == "Accepted"; }, std::chrono::seconds(20))) << split().dump();
    // The dialog slides away once the service has taken the answer.
    EXPECT_TRUE(goesAway(*invitee, "fareSplitAnswer.accept", std::chrono::milliseconds(4 * kPingIntervalMs + 2000)));

    const auto accepts = bodiesOf("FareSplitAccept");
    ASSERT_EQ(accepts.size(), 1u);
    EXPECT_EQ(accepts[0].value("token", ""), kInvitee);
    EXPECT_EQ(accepts[0].value("useCredits", false), true);
    const auto profile = accepts[0]["extraPaymentData"].value("paymentProfileId", "");
    EXPECT_FALSE(profile.empty());
    EXPECT_EQ(split()["invitees"][0].value("paymentProfileId", ""), profile);
    EXPECT_EQ(commands(),
        (std::vector<std::pair<std::string, std::string>> {
            { kInviter, "Pickup" }, { kInviter, "FareSplitInvite" }, { kInvitee, "FareSplitAccept" } }));

    // A's drawer counts B among the splitters, A being the other, within two pings.
    EXPECT_EQ(readUntil(*m_inviter, "fareSplitDrawer.bar", [](const std::string& bar) { return bar == "SPLITTING WITH 2 FRIENDS"; }, kTwoPings),
        "SPLITTING WITH 2 FRIENDS");

    endPrograms();
}

TEST_F(FareSplitTwoRidersProgramTest, TheInvitedRiderDeclinesAndTheInviterHearsWithinTwoPings)
{
    ASSERT_NO_FATAL_FAILURE(startInvitedPair());
    auto& invitee = m_invitee;

    ASSERT_TRUE(tap(*invitee, "fareSplitAnswer.decline"));
    ASSERT_TRUE(waitFor([&] { return inviteeStatus() == "Declined"; }, std::chrono::seconds(20))) << split().dump();
    EXPECT_TRUE(goesAway(*invitee, "fareSplitAnswer.decline", std::chrono::milliseconds(2000)));
    EXPECT_TRUE(bodiesOf("FareSplitAccept").empty());
    EXPECT_EQ(commands(),
        (std::vector<std::pair<std::string, std::string>> {
            { kInviter, "Pickup" }, { kInviter, "FareSplitInvite" }, { kInvitee, "FareSplitDecline" } }));
    // A's drawer moves B among those not splitting within two pings.
    ASSERT_TRUE(tap(*m_inviter, "fareSplitDrawer.bar")) << ::testing::PrintToString(m_inviter->lines());
    const auto list = readUntil(*m_inviter, "fareSplitDrawer.list",
        [](const std::string& text) { return contains(text, "NOT SPLITTING") && contains(text, "Declined"); }, kTwoPings);
    EXPECT_TRUE(contains(list, "NOT SPLITTING") && contains(list, "Declined")) << list;

    endPrograms();
}

TEST_F(FareSplitTwoRidersProgramTest, TheInviterWithdrawsAndTheInvitationLeavesTheInvitedRiderWithinTwoPings)
{
    ASSERT_NO_FATAL_FAILURE(startInvitedPair());
    auto& invitee = m_invitee;

    // A takes B out with the remove button of B's row in A's drawer, asked again in place.
    ASSERT_TRUE(tap(*m_inviter, "fareSplitDrawer.bar")) << ::testing::PrintToString(m_inviter->lines());
    ASSERT_TRUE(tap(*m_inviter, "fareSplitRow.remove")) << ::testing::PrintToString(m_inviter->lines());
    ASSERT_TRUE(tap(*m_inviter, "fareSplitRow.confirmRemove")) << ::testing::PrintToString(m_inviter->lines());
    ASSERT_TRUE(waitFor([&] { return bodiesOf("FareSplitUninvite").size() == 1; }, std::chrono::seconds(10)));
    EXPECT_EQ(bodiesOf("FareSplitUninvite")[0].value("token", ""), kInviter);
    // The first two of B's pings after the withdrawal answer without the invitation; by the time
    // B sends its fourth, the second answer has been read and the dialog has had a ping's time to
    // slide away.
    EXPECT_TRUE(goesAwayWithinPings(*invitee, "fareSplitAnswer.accept", "FareSplitUninvite", kInvitee, 4))
        << "B's invitation goes within two pings";
    EXPECT_TRUE(bodiesOf("FareSplitAccept").empty());
    EXPECT_TRUE(bodiesOf("FareSplitDecline").empty());

    endPrograms();
}

// B's program killed while the service holds its answer to B's acceptance (the split taken there)
// and started again: the invitation is not offered again, A's drawer counts B, and B accepted once.
TEST_F(FareSplitTwoRidersProgramTest, TheInvitedRiderKilledWhileItsAcceptanceIsAnsweredStartsAgainInTheSplit)
{
    ASSERT_NO_FATAL_FAILURE(startInvitedPair());
    ASSERT_TRUE(control("/sandbox/fault?type=FareSplitAccept&kind=hold").value("ok", false));
    ASSERT_TRUE(tap(*m_invitee, "fareSplitAnswer.accept"));
    ASSERT_TRUE(waitFor([&] { return bodiesOf("FareSplitAccept").size() == 1; }, std::chrono::seconds(20)));
    m_invitee->kill(SIGKILL);
    EXPECT_EQ(m_invitee->wait(), -SIGKILL);
    control("/sandbox/release?type=FareSplitAccept"); // To nobody.
    EXPECT_EQ(inviteeStatus(), "Accepted") << split().dump();

    m_invitee = startRider(kInvitee);
    // Three pings after the restart, B's screen offers no invitation.
    ASSERT_TRUE(waitFor([&] { return pingsAfter("FareSplitAccept", kInvitee) >= 4; }, std::chrono::seconds(30)));
    EXPECT_TRUE(goesAway(*m_invitee, "fareSplitAnswer.accept", std::chrono::seconds(5), [] { return true; }))
        << "the invitation offered again: " << ::testing::PrintToString(m_invitee->lines());
    EXPECT_EQ(readUntil(*m_inviter, "fareSplitDrawer.bar", [](const std::string& bar) { return bar == "SPLITTING WITH 2 FRIENDS"; }, kTwoPings),
        "SPLITTING WITH 2 FRIENDS");
    EXPECT_EQ(commands(),
        (std::vector<std::pair<std::string, std::string>> {
            { kInviter, "Pickup" }, { kInviter, "FareSplitInvite" }, { kInvitee, "FareSplitAccept" } }));

    endPrograms();
}

} // namespace
} // namespace tavo::test
