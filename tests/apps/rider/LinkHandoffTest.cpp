/*
 * Checks how a link given to a second start reaches the instance already running, over a Unix
 * socket whose place follows from the data directory. Most tests work inside this process: a
 * listener is opened on a socket in the test's directory, links are handed to it, and runUntil
 * waits for the callback to have them. The last two start the real program and compare what it
 * writes. A listener takes links only as long as its object lives, and the two program starts meet
 * only when they share both the data directory and the runtime directory.
 */
#include "LinkHandoff.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
#include "support/Programs.h"
#include "support/RunCommand.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavo::test {

using app::LinkHandoff;

class LinkHandoffTest : public PlatformTest {
protected:
    void TearDown() override
    {
        // The environment belongs to the whole process, so a later test would otherwise look for
        // sockets in this test's directory.
        unsetenv("XDG_RUNTIME_DIR");
        PlatformTest::TearDown();
    }

    // Used by the in-process tests; the real program works out its own path.
    std::filesystem::path socket() const { return dataDir() / "link.sock"; }
    // Both starts of the program get this directory, since the socket's name depends on it.
    std::filesystem::path appData() const { return dataDir() / "app"; }

    // The program headless on its data directory with `link`, its socket in a runtime directory
    // of the test's, where later starts look for it.
    std::unique_ptr<ChildProcess> startProgram(const std::string& link)
    {
        // The child inherits these variables, so they have to be set before it is created. They
        // stay set afterwards, which is how startAgain comes to look in the same runtime
        // directory.
        auto runtime = dataDir() / "runtime";
        std::filesystem::create_directories(runtime);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        return std::make_unique<ChildProcess>(
            std::vector<std::string> { TAVO_RIDER_PROGRAM, "--headless", "--data-dir", appData().string(), link });
    }
    // A later start with `link`, without a display; what it writes to standard error as well.
    CommandResult startAgain(const std::string& link) const
    {
        // The command goes through a shell: the single quotes keep the & and ? of a link from
        // being interpreted, so neither the link nor the path may contain a single quote itself.
        return runCommand(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + TAVO_RIDER_PROGRAM + " --data-dir '"
            + appData().string() + "' '" + link + "' 2>&1");
    }
};

TEST_F(LinkHandoffTest, SocketLivesInTheRuntimeDirectoryNamedAfterTheDataDirectory)
{
    auto first = LinkHandoff::socketPath("/home/r/data-a", std::filesystem::path("/run/user/1000"));
    auto second = LinkHandoff::socketPath("/home/r/data-b", std::filesystem::path("/run/user/1000"));
    EXPECT_EQ(first.parent_path(), "/run/user/1000");
    EXPECT_NE(first, second);
    // A trailing slash must not matter, or the same directory written in two ways would give two
    // instances that never find each other.
    EXPECT_EQ(first, LinkHandoff::socketPath("/home/r/data-a/", std::filesystem::path("/run/user/1000")));
    // With no runtime directory the socket goes into the data directory, where a fixed name is
    // enough.
    EXPECT_EQ(LinkHandoff::socketPath("/home/r/data-a", std::nullopt), "/home/r/data-a/link.sock");
}

TEST_F(LinkHandoffTest, AcceptableLinks)
{
    struct Case {
        std::string link;
        bool acceptable;
    };
    const std::vector<Case> cases {
        { "tavo://?action=launch", true },
        { "directions://?from=current&to=1,2", true },
        { "", false },
        { "no-scheme", false },
        { ":empty-scheme", false },
        { "tavo://?a=l\nsecond line", false },
        { "tavo://?p=" + std::string(LinkHandoff::kMaxLinkLength, 'x'), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinkHandoff::isAcceptableLink(c.link), c.acceptable) << c.link.substr(0, 40);
}

TEST_F(LinkHandoffTest, LinkReachesTheListeningInstance)
{
    std::vector<std::string> received;
    // The callback refers to received, which is declared first and so outlives the listener.
    auto listener = LinkHandoff::listen(socket(), [&](std::string link) { received.push_back(std::move(link)); });
    ASSERT_NE(listener, nullptr);
    // Exactly mode 0600: other users of the machine can neither read nor write the socket.
    EXPECT_EQ(std::filesystem::status(socket()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The escapes in the first link must arrive as they were sent, not decoded. The second text is
    // turned down, so three calls make two deliveries.
    EXPECT_TRUE(LinkHandoff::handToRunningInstance(socket(), "tavo://?a=ap&p=A%3D%3D"));
    EXPECT_FALSE(LinkHandoff::handToRunningInstance(socket(), "not a link"));
    EXPECT_TRUE(LinkHandoff::handToRunningInstance(socket(), "tavo://?a=l"));
    ASSERT_TRUE(runUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<std::string> { "tavo://?a=ap&p=A%3D%3D", "tavo://?a=l" }));

    std::string error;
    // A second listener on a live socket gets null and a reason, and must not take the place of
    // the first.
    EXPECT_EQ(LinkHandoff::listen(socket(), [](std::string) { }, &error), nullptr);
    EXPECT_NE(error.find("another instance"), std::string::npos) << error;

    // Destroying the listener removes its socket file, after which handing over fails and a start
    // knows that it is alone.
    listener.reset();
    EXPECT_FALSE(std::filesystem::exists(socket()));
    EXPECT_FALSE(LinkHandoff::handToRunningInstance(socket(), "tavo://?a=l"));
}

// Writes `text` to the socket as another program might, and returns what the listener answers.
std::string sendRaw(const std::filesystem::path& socket, const std::string& text)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // snprintf always ends the path with a zero, but cuts one longer than sun_path, so the test's
    // directory has to stay short.
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socket.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return "no connection";
    // The listener may close before it has read an overlong text. MSG_NOSIGNAL turns the resulting
    // SIGPIPE, which would end the test program, into an error that is ignored here.
    [[maybe_unused]] auto sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[64];
    // Reads until the listener closes or an error occurs, so an answer in pieces comes back whole
    // and a refusal comes back as an empty string.
    for (ssize_t got; (got = ::recv(fd, buffer, sizeof(buffer), 0)) > 0;)
        answer.append(buffer, std::size_t(got));
    ::close(fd);
    return answer;
}

TEST_F(LinkHandoffTest, ATextPastTheLengthLimitIsRefusedWholeNotTakenForItsBeginning)
{
    std::vector<std::string> received;
    auto listener = LinkHandoff::listen(socket(), [&](std::string link) { received.push_back(std::move(link)); });
    ASSERT_NE(listener, nullptr);
    // A link that fits, then line ends past the limit, then more text: no link of ours.
    const std::string link = "https://" + std::string(LinkHandoff::kMaxLinkLength - 100, 'a');
    // The link is 8 + kMaxLinkLength - 100 characters, 92 under the limit; 2000 line ends and the
    // x bring the text to 1909 over it. Cutting it at the limit would leave a valid link, which is
    // the mistake this guards against.
    EXPECT_EQ(sendRaw(socket(), link + std::string(2000, '\n') + "x"), "");
    EXPECT_EQ(sendRaw(socket(), link + "\n"), "ok\n");
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
    // Only the second sending was delivered, so nothing of the refused text got through.
    EXPECT_EQ(received, std::vector<std::string> { link });
}

TEST_F(LinkHandoffTest, SocketLeftByAKilledInstanceIsReplaced)
{
    // A bound socket that nobody listens at, as a killed instance leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socket().c_str());
    // bind creates the file and close does not remove it. Binding to an existing path fails, so
    // listen has to clear the leftover away first.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    EXPECT_FALSE(LinkHandoff::handToRunningInstance(socket(), "tavo://?a=l"));

    std::vector<std::string> received;
    auto listener = LinkHandoff::listen(socket(), [&](std::string link) { received.push_back(std::move(link)); });
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(LinkHandoff::handToRunningInstance(socket(), "tavo://?a=l"));
    ASSERT_TRUE(runUntil([&] { return received.size() == 1; }));
}

TEST_F(LinkHandoffTest, SecondStartHandsItsLinkToTheRunningProgram)
{
    auto running = startProgram("tavo://?action=launch");
    // Waits until the first start has written its own link, so that the second does not race it to
    // become the running instance.
    ASSERT_TRUE(running->waitForLine([](const std::string& line) { return line == "link: tavo://?action=launch"; }));

    auto second = startAgain("tavo://?a=sp&pickup=my_location");
    EXPECT_EQ(second.status, 0) << second.output;
    // The second start has no display, and this line is its whole output: it hands the link over
    // and leaves before it needs one.
    EXPECT_EQ(second.output, "tavo-rider: handed the link to the running instance\n");
    EXPECT_TRUE(running->waitForLine([](const std::string& line) { return line == "link: tavo://?a=sp&pickup=my_location"; }));
}

// Headless, a link that the program cannot tell what to do with says so, whether it came with the
// start or from a later one; a link it knows is only written, to be acted on by the panel.
TEST_F(LinkHandoffTest, TheProgramSaysWhichLinksItDoesNotUnderstand)
{
    auto running = startProgram("tavo://?action=teleport");
    ASSERT_TRUE(running->waitForLine([](const std::string& line) { return line == "link: tavo://?action=teleport"; }));

    struct Case {
        const char* link;
        const char* why; // Null: understood.
    };
    // The capitals in TAVO and A make no difference. Where both action and a are given, the
    // complaint names the value of action.
    const Case cases[] = {
        { "tavo://?action=applypromo", "no promotion code (promo=CODE)" },
        { "https://example.com/?action=launch", "not a tavo:// link" },
        { "TAVO://?A=SP&pickup=my_location", nullptr },
        { "tavo://?a=ap&p=SPRING", nullptr },
        { "directions://?from=current&to=52.5163,13.3777", nullptr },
        { "tavo://?action=frobnicate&a=launch", "unknown action \"frobnicate\" (launch, applypromo or setpickup)" },
        { "tavo://", nullptr },
    };
    // The running program's output is compared from its beginning, so the link it was started with
    // comes first, together with its complaint.
    std::vector<std::string> expected { "link: tavo://?action=teleport",
        "link not understood: unknown action \"teleport\" (launch, applypromo or setpickup)" };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        auto handed = startAgain(c.link);
        EXPECT_EQ(handed.status, 0) << handed.output;
        expected.push_back(std::string("link: ") + c.link);
        if (c.why)
            expected.push_back(std::string("link not understood: ") + c.why);
    }
    // The last case is an understood link with no complaint to follow, so once its line is there,
    // the earlier ones are too.
    ASSERT_TRUE(running->waitForLine([](const std::string& line) { return line == "link: tavo://"; }));
    std::vector<std::string> links;
    // The prefix takes in both "link: " and "link not understood: " and skips other output. That
    // leaves 12 lines: 2 from the start, 7 links and 3 complaints, which must also be in order.
    for (const auto& line : running->lines())
        if (line.starts_with("link"))
            links.push_back(line);
    EXPECT_EQ(links, expected);
}

} // namespace tavo::test
