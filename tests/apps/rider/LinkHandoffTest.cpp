#include "LinkHandoff.h"

#include "support/ChildProcess.h"
#include "support/PlatformTest.h"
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
    std::filesystem::path socket() const { return dataDir() / "link.sock"; }
};

TEST_F(LinkHandoffTest, SocketLivesInTheRuntimeDirectoryNamedAfterTheDataDirectory)
{
    auto first = LinkHandoff::socketPath("/home/r/data-a", std::filesystem::path("/run/user/1000"));
    auto second = LinkHandoff::socketPath("/home/r/data-b", std::filesystem::path("/run/user/1000"));
    EXPECT_EQ(first.parent_path(), "/run/user/1000");
    EXPECT_NE(first, second);
    EXPECT_EQ(first, LinkHandoff::socketPath("/home/r/data-a/", std::filesystem::path("/run/user/1000")));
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
    auto listener = LinkHandoff::listen(socket(), [&](std::string link) { received.push_back(std::move(link)); });
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(std::filesystem::status(socket()).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    EXPECT_TRUE(LinkHandoff::handToRunningInstance(socket(), "tavo://?a=ap&p=A%3D%3D"));
    EXPECT_FALSE(LinkHandoff::handToRunningInstance(socket(), "not a link"));
    EXPECT_TRUE(LinkHandoff::handToRunningInstance(socket(), "tavo://?a=l"));
    ASSERT_TRUE(runUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received, (std::vector<std::string> { "tavo://?a=ap&p=A%3D%3D", "tavo://?a=l" }));

    std::string error;
    EXPECT_EQ(LinkHandoff::listen(socket(), [](std::string) { }, &error), nullptr);
    EXPECT_NE(error.find("another instance"), std::string::npos) << error;

    listener.reset();
    EXPECT_FALSE(std::filesystem::exists(socket()));
    EXPECT_FALSE(LinkHandoff::handToRunningInstance(socket(), "tavo://?a=l"));
}

TEST_F(LinkHandoffTest, SocketLeftByAKilledInstanceIsReplaced)
{
    // A bound socket that nobody listens at, as a killed instance leaves it.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", socket().c_str());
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
    auto runtime = dataDir() / "runtime";
    std::filesystem::create_directories(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    auto appData = dataDir() / "app";
    ChildProcess running({ TAVO_RIDER_PROGRAM, "--headless", "--data-dir", appData.string(), "tavo://?action=launch" });
    ASSERT_TRUE(running.waitForLine([](const std::string& line) { return line == "link: tavo://?action=launch"; }));

    auto second = runCommand(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + TAVO_RIDER_PROGRAM + " --data-dir '"
        + appData.string() + "' 'tavo://?a=sp&pickup=my_location' 2>&1");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.output, "tavo-rider: handed the link to the running instance\n");
    EXPECT_TRUE(running.waitForLine([](const std::string& line) { return line == "link: tavo://?a=sp&pickup=my_location"; }));
}

} // namespace tavo::test
