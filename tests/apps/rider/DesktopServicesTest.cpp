#include "support/PlatformTest.h"

#include "DesktopServices.h"

#include "platform/foundation/Application.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace tavo::test {

namespace {

// The desktop's xdg-utils as the opener finds them on the PATH: an xdg-mime that names a dialer
// for "tel:" links and nothing for any other scheme, writing down what it was asked, and an
// xdg-open that takes anything.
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
            "case \"$3\" in x-scheme-handler/tel) echo dialer.desktop ;; esac\n");
        writeTool("xdg-open", "exit 0\n");
        setenv("PATH", m_tools.c_str(), 1);
        app::installDesktopURLOpener();
    }
    void TearDown() override
    {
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

    std::filesystem::path m_tools;
    std::filesystem::path m_asked;

private:
    std::optional<std::string> m_path;
};

TEST_F(DesktopURLOpenerTest, CallAndTextLinksGoOutOnlyWhenTheDesktopHasSomethingForThem)
{
    struct Case {
        const char* url;
        bool handedOver;
        const char* asked;
    };
    const Case cases[] = {
        { "tel:+15550199", true, "query default x-scheme-handler/tel\n" },
        { "sms:+15550199", false, "query default x-scheme-handler/sms\n" },
        // Web pages go to the browser without a question.
        { "https://www.tavo.com/cities", true, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::filesystem::remove(m_asked);
        EXPECT_EQ(platform::Application::shared().openURL(c.url), c.handedOver);
        EXPECT_EQ(asked(), c.asked);
    }
}

TEST_F(DesktopURLOpenerTest, ADesktopThatCannotBeAskedTakesNoCalls)
{
    std::filesystem::remove(m_tools / "xdg-mime");
    EXPECT_FALSE(app::desktopHandlesScheme("tel"));
    EXPECT_FALSE(platform::Application::shared().openURL("tel:+15550199"));
    EXPECT_TRUE(platform::Application::shared().openURL("https://www.tavo.com/cities"));
}

} // namespace

} // namespace tavo::test
