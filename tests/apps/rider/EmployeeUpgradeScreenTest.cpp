// The employee build check in the application the program runs, against the in-process sandbox:
// an admin rider whose branch the service says is out of date sees the upgrade dialog over the
// looking screen after the first processed ping, and "Not right now" counts it away; a branch
// told to run the internal build offers to open it where the desktop has it and to download it
// where it has not; a rider who is no employee never asks; and the check asks once per stay in
// the foreground.

#include "HeadlessApplicationFixture.h"

#include "rider/DeveloperScreens/RQEmployeeUpgradeModalView.h"
#include "rider/UI/RQButton.h"
#include "rider/Networking/RQLogs.h"
#include "sandbox/DispatchService.h"
#include "sandbox/SandboxUpgrades.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/UrlOpening.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQEmployeeUpgradeModalView;

class EmployeeUpgradeScreenTest : public HeadlessApplicationFixture {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
    }
    // How many version lookups the sandbox received.
    std::size_t lookups() const
    {
        const auto messages = sandbox.messages();
        return static_cast<std::size_t>(std::ranges::count_if(messages, [](const sandbox::LoggedMessage& m) {
            return m.messageType == "ApiCommand" && m.body.find("/upgrades/lookup_upgrade") != std::string::npos;
        }));
    }
    std::optional<std::string> launchToLooking()
    {
        launch();
        return run("wait-status Looking 30s\nadvance 1s");
    }
    static std::shared_ptr<RQEmployeeUpgradeModalView> dialog()
    {
        for (auto view = platform::Accessibility::findOnScreen(RQEmployeeUpgradeModalView::kDownloadAccessibilityIdentifier); view;
             view = view->superview()) {
            if (auto found = std::dynamic_pointer_cast<RQEmployeeUpgradeModalView>(view))
                return found;
        }
        return nullptr;
    }
};

TEST_F(EmployeeUpgradeScreenTest, AnOutOfDateEmployeeBuildShowsTheUpgradeDialogAndNotRightNowCountsItAway)
{
    ASSERT_TRUE(sandbox.setEmployee(kToken, true));
    sandbox.service().setUpgradeLookup("main", "upgrade");
    ASSERT_EQ(launchToLooking(), std::nullopt) << ::testing::PrintToString(lines());
    ASSERT_EQ(run("wait \"employeeUpgrade.download\" 15s\nadvance 1s"), std::nullopt)
        << "lookups " << lookups() << "\n" << rider::RQLogs::logs();
    auto shown = dialog();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->style(), RQEmployeeUpgradeModalView::kStyleUpgrade);
    EXPECT_EQ(read(*shown->downloadButton()), std::string("DOWNLOAD TAVO v") + sandbox::kSandboxUpgradeVersionDisplay);
    EXPECT_EQ(lookups(), 1u);

    ASSERT_EQ(run("tap \"employeeUpgrade.hide\"\nadvance 4s"), std::nullopt);
    EXPECT_FALSE(platform::Accessibility::findOnScreen(RQEmployeeUpgradeModalView::kDownloadAccessibilityIdentifier));

    // Later pings of the same stay do not ask again; a new stay in the foreground does.
    ASSERT_EQ(run("advance 10s"), std::nullopt);
    EXPECT_EQ(lookups(), 1u);
    platform::Application::shared().enterBackground();
    platform::Application::shared().becomeActive();
    ASSERT_EQ(waitFor("a second lookup", [&] { return lookups() == 2u; }), std::nullopt);
}

TEST_F(EmployeeUpgradeScreenTest, TheInternalChannelIsOpenedWhereInstalledAndDownloadedWhereNot)
{
    struct Case {
        bool installed;
        const char* button;
        const char* opened;
    };
    for (const auto& c : { Case { false, "DOWNLOAD NIGHTJAR", "/downloads/nightjar" }, Case { true, "OPEN NIGHTJAR", "tavo-enterprise://" } }) {
        SCOPED_TRACE(c.button);
        platform::setURLOpenChecker([installed = c.installed](const std::string& url) {
            return url.starts_with("http") || (installed && url.starts_with("tavo-enterprise:"));
        });
        ASSERT_TRUE(sandbox.setEmployee(kToken, true));
        sandbox.service().setUpgradeLookup("main", "internal");
        if (!delegate)
            ASSERT_EQ(launchToLooking(), std::nullopt);
        else {
            platform::Application::shared().enterBackground();
            platform::Application::shared().becomeActive();
        }
        ASSERT_EQ(run("wait \"employeeUpgrade.download\" 15s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
        auto shown = dialog();
        ASSERT_TRUE(shown);
        EXPECT_EQ(read(*shown->downloadButton()), c.button);
        const auto openedBefore = platform::Application::shared().openedURLsForTesting().size();
        ASSERT_EQ(run("tap \"employeeUpgrade.download\"\nadvance 4s"), std::nullopt);
        const auto& opened = platform::Application::shared().openedURLsForTesting();
        ASSERT_EQ(opened.size(), openedBefore + 1);
        EXPECT_NE(opened.back().find(c.opened), std::string::npos) << opened.back();
        EXPECT_FALSE(platform::Accessibility::findOnScreen(RQEmployeeUpgradeModalView::kDownloadAccessibilityIdentifier))
            << "hidden 3 seconds after the tap";
    }
}

TEST_F(EmployeeUpgradeScreenTest, ARiderWhoIsNoEmployeeNeverAsks)
{
    sandbox.service().setUpgradeLookup("main", "upgrade");
    ASSERT_EQ(launchToLooking(), std::nullopt);
    ASSERT_EQ(run("advance 12s"), std::nullopt);
    EXPECT_EQ(lookups(), 0u);
    EXPECT_FALSE(platform::Accessibility::findOnScreen(RQEmployeeUpgradeModalView::kDownloadAccessibilityIdentifier));
}

} // namespace
} // namespace tavo::test
