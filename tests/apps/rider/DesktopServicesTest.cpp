#include "support/PlatformTest.h"

#include "DesktopServices.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/UrlOpening.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavo::test {

namespace {

// The desktop's xdg-utils as the opener finds them on the PATH: an xdg-mime that names a dialer
// for "tel:" links, applications for "fb:" and "itms-apps:" links and nothing for any other
// scheme, writing down what it was asked, and an xdg-open that takes anything and says what it
// was given.
class DesktopURLOpenerTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        if (const char* path = std::getenv("PATH"))
            m_path = path;
        m_tools = dataDir() / "bin";
        std::filesystem::create_directories(m_tools);
        m_asked = dataDir() / "asked.txt";
        writeTool("xdg-mime",
            "echo \"$*\" >> '" + m_asked.string() + "'\n"
            "case \"$3\" in x-scheme-handler/tel) echo dialer.desktop ;;\n"
            "  x-scheme-handler/fb) echo social.desktop ;;\n"
            "  x-scheme-handler/itms-apps) echo software-centre.desktop ;; esac\n");
        // xdg-open runs detached: it says what it was started with, one argument a line, through a
        // pipe the test reads as the lines come.
        const auto opened = dataDir() / "opened";
        ::mkfifo(opened.c_str(), 0600);
        m_opened = ::open(opened.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Held open so that the pipe never reads as ended between two starts of the opener.
        m_openedWriter = ::open(opened.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        writeTool("xdg-open", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + opened.string() + "'\n");
        setenv("PATH", m_tools.c_str(), 1);
        app::installDesktopURLOpener();
    }
    void TearDown() override
    {
        for (const int fd : { m_opened, m_openedWriter }) {
            if (fd >= 0)
                ::close(fd);
        }
        if (m_path)
            setenv("PATH", m_path->c_str(), 1);
        PlatformTest::TearDown();
    }

    void writeTool(const std::string& name, const std::string& body)
    {
        const auto file = m_tools / name;
        std::ofstream(file) << "#!/bin/sh\n" << body;
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    }
    std::string asked() const
    {
        std::ifstream in(m_asked);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // What xdg-open was started with since the last call, once it has written `lines` lines (or
    // after ten seconds without them).
    std::string opened(std::size_t lines)
    {
        std::string text;
        while (static_cast<std::size_t>(std::ranges::count(text, '\n')) < lines) {
            pollfd ready { m_opened, POLLIN, 0 };
            if (::poll(&ready, 1, 10'000) <= 0)
                break;
            char buffer[512];
            const auto got = ::read(m_opened, buffer, sizeof buffer);
            if (got > 0)
                text.append(buffer, static_cast<std::size_t>(got));
            else if (errno != EAGAIN && errno != EINTR)
                break;
        }
        return text;
    }

    std::filesystem::path m_tools;
    std::filesystem::path m_asked;
    int m_opened { -1 };
    int m_openedWriter { -1 };

private:
    std::optional<std::string> m_path;
};

TEST_F(DesktopURLOpenerTest, CallTextAndApplicationLinksGoOutOnlyWhenTheDesktopHasSomethingForThem)
{
    struct Case {
        const char* url;
        bool handedOver;
        const char* asked;
    };
    const Case cases[] = {
        { "tel:+15550199", true, "query default x-scheme-handler/tel\n" },
        { "sms:+15550199", false, "query default x-scheme-handler/sms\n" },
        // An application's page, as the about screen's social page and store rating ask for.
        { "fb://profile/1234", true, "query default x-scheme-handler/fb\n" },
        { "itms-apps://apps.tavo.com/app/id1", true, "query default x-scheme-handler/itms-apps\n" },
        // Web pages go to the browser without a question.
        { "https://www.tavo.com/cities", true, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::filesystem::remove(m_asked);
        EXPECT_EQ(platform::Application::shared().openURL(c.url), c.handedOver);
        EXPECT_EQ(asked(), c.asked);
        if (c.handedOver) {
            EXPECT_EQ(opened(1), std::string(c.url) + "\n");
        }
    }
}

TEST_F(DesktopURLOpenerTest, TheInternalBuildCanBeOpenedOnlyWhereTheDesktopHasAProgramForIt)
{
    struct Case {
        const char* url;
        bool canOpen;
    };
    // The fake desktop has programs for calls, the social app and the software centre only.
    const Case cases[] = {
        { "tavo-enterprise://", false },
        { "tel:+15550199", true },
        { "https://builds.example/nightjar", true },
        { "javascript:alert(1)", false },
        { "https://", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(platform::canOpenURL(c.url), c.canOpen);
    }
    writeTool("xdg-mime", "case \"$3\" in x-scheme-handler/tavo-enterprise) echo nightjar.desktop ;; esac\n");
    EXPECT_TRUE(platform::canOpenURL("tavo-enterprise://"));
}

TEST_F(DesktopURLOpenerTest, ADesktopThatCannotBeAskedTakesNoCalls)
{
    std::filesystem::remove(m_tools / "xdg-mime");
    EXPECT_FALSE(app::desktopHandlesScheme("tel"));
    EXPECT_FALSE(platform::Application::shared().openURL("tel:+15550199"));
    // Nor an application's page: the about screen then opens the social page in the browser.
    EXPECT_FALSE(platform::Application::shared().openURL("fb://profile/1234"));
    EXPECT_FALSE(platform::Application::shared().openURL("itms-apps://apps.tavo.com/app/id1"));
    EXPECT_TRUE(platform::Application::shared().openURL("https://www.tavo.com/cities"));
    EXPECT_EQ(opened(1), "https://www.tavo.com/cities\n");
}

TEST_F(DesktopURLOpenerTest, OnlyLinksOfTheApplicationsSchemesReachTheOpener)
{
    struct Case {
        const char* url;
        bool handedOver;
    };
    const Case cases[] = {
        { "https://www.tavo.com/fare-details?city=sf", true },
        { "http://www.tavo.com/cities", true },
        { "HTTPS://WWW.TAVO.COM/", true },
        { "mailto:support@tavo.com?subject=Trip", true },
        { "tel:+15550199", true },
        { "itms-apps://itunes.example/app/id1", true },
        { "fb://profile/1234", true },
        { "tavo-enterprise://", true },
        // What the service's fare-details link must never make the desktop open.
        { "file:///etc/passwd", false },
        { "FILE:///etc/passwd", false },
        { "smb://files.example/share", false },
        { "sftp://host/home", false },
        { "javascript:alert(1)", false },
        { "--help", false },
        { "-h", false },
        { "/etc/passwd", false },
        { "etc/passwd", false },
        { "", false },
        { "https://", false },
        { "https:///etc/passwd", false },
        { "https://www.tavo.com/a b", false },
        { "https://www.tavo.com/\n--help", false },
        { "mailto:", false },
        { " https://www.tavo.com/", false },
    };
    std::string expected;
    std::string received;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(app::desktopMayOpen(c.url), c.handedOver);
        EXPECT_EQ(platform::Application::shared().openURL(c.url), c.handedOver);
        if (c.handedOver) {
            expected += std::string(c.url) + "\n";
            received += opened(1);
        }
    }
    // A last link that goes through: whatever a refused one had started would have come first.
    ASSERT_TRUE(platform::Application::shared().openURL("https://www.tavo.com/last"));
    expected += "https://www.tavo.com/last\n";
    received += opened(1);
    // xdg-open was started only for the links let through, each as its one argument, as given.
    EXPECT_EQ(received, expected);
}

} // namespace

} // namespace tavo::test
