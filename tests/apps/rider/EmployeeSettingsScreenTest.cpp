// An admin rider reaches the employee settings in the application the program runs, as a rider
// taps: the account menu, About, the yellow "Employee Settings" row; every sub-screen opens from
// there and a setting written on the screen reaches the developer store. A picture of each screen
// at both phone sizes is kept for review.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Finger.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/DeveloperScreens/RQDeveloperTableViewController.h"
#include "rider/DeveloperScreens/RQDeveloperViewController.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQLogs.h"
#include "rider/UI/RQGroupedTableView.h"
#include "rider/UI/RQTitleBar.h"

#include <filesystem>

namespace tavo::test {
namespace {

std::filesystem::path employeeSnapshots() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/DeveloperScreens/snapshots"; }

class EmployeeSettingsScreenTest : public HeadlessApplicationFixture, public ::testing::WithParamInterface<platform::Size> {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        platform::Screen::main().setSize(GetParam());
        launch();
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
        ASSERT_TRUE(sandbox.setEmployee(kToken, true));
        ASSERT_EQ(waitFor("the employee flag", [] { return rider::RQSharedRider()->isAdmin(); }), std::nullopt);
    }
    std::string sized(const char* name) const { return sizedSnapshotName(name, GetParam()); }
    void snapshot(const char* name) { expectLooksLike(*platform::Renderer::renderScreen(), employeeSnapshots(), sized(name)); }

    static std::shared_ptr<platform::ViewController> topScreen()
    {
        auto request = requestScreen();
        auto panel = request ? rider::rq_panelViewController(*request) : nullptr;
        auto navigation = panel ? std::dynamic_pointer_cast<platform::NavigationController>(panel->backgroundViewController()) : nullptr;
        return navigation ? navigation->topViewController() : nullptr;
    }
    void openEmployeeSettings()
    {
        ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.about\" 10s\nadvance 1s\n"
                      "tap \"accountMenu.about\"\nwait \"about.employeeSettings\" 10s\nadvance 1s\n"
                      "tap \"about.employeeSettings\"\nwait \"developer.back\" 10s\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
        settings = std::dynamic_pointer_cast<rider::RQDeveloperViewController>(topScreen());
        ASSERT_TRUE(settings);
    }
    // Drags the settings list until the row shows, then taps it. The row's cell is looked up
    // again after every drag: the list reuses cells, and one held from before a drag (or before a
    // reload of the list) may show another row by the time it is tapped.
    void tapSettingsRow(int section, int row)
    {
        const auto path = platform::IndexPath::forRow(row, section);
        auto& list = *settings->tableView()->scrollView();
        auto cell = settings->tableView()->cellForRow(path);
        ASSERT_TRUE(cell);
        for (int drags = 0; drags < 40 && !std::holds_alternative<platform::Point>(platform::Finger::touchPoint(*cell)); ++drags) {
            const bool below = cell->convertRect(cell->bounds(), &list).origin.y > list.contentOffset().y;
            ASSERT_TRUE(drag(list, { 0, below ? -150.0 : 150.0 }, clock()));
            ASSERT_EQ(run("advance 2s"), std::nullopt);
            cell = settings->tableView()->cellForRow(path);
            ASSERT_TRUE(cell);
        }
        ASSERT_EQ(settings->tableView()->indexPathForCell(*cell), path);
        ASSERT_TRUE(tap(*cell));
        ASSERT_EQ(run("advance 1s"), std::nullopt);
    }
    void tapSubScreenRow(int section, int row)
    {
        auto screen = std::dynamic_pointer_cast<rider::RQDeveloperTableViewController>(topScreen());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(tapRow(*screen->tableView(), platform::IndexPath::forRow(row, section)));
        ASSERT_EQ(run("advance 1s"), std::nullopt);
    }
    void back(const std::string& identifier)
    {
        ASSERT_EQ(run("tap \"" + identifier + "\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    }

    std::shared_ptr<rider::RQDeveloperViewController> settings;
};

TEST_P(EmployeeSettingsScreenTest, AnAdminReachesEverySubScreenFromTheAboutScreen)
{
    openEmployeeSettings();
    EXPECT_EQ(read(*settings->titleBar()->titleLabel()), "EMPLOYEE SETTINGS");
    snapshot("employee_settings");

    // A switch written through the screen reaches the store. (Not the fake ping's: the next ping
    // would then answer with a canned status, which a late ping in a loaded run turned into a
    // sign-out before the check.)
    ASSERT_FALSE(rider::RQSharedDeveloperRider()->alwaysShowDestinationTutorial().value_or(false));
    tapSettingsRow(1, 12);
    EXPECT_EQ(rider::RQSharedDeveloperRider()->alwaysShowDestinationTutorial(), true);
    tapSettingsRow(1, 12);
    EXPECT_EQ(rider::RQSharedDeveloperRider()->alwaysShowDestinationTutorial(), false);

    struct Step {
        int row;
        const char* picture;
        const char* back;
        int subRow; // A row of the sub-screen that opens a screen of its own, or -1.
        const char* subPicture;
        const char* subBack;
    };
    const Step steps[] = {
        { 1, "employee_logs", "developerLogs.back", 1, "employee_view_logs", "developerViewLogs.back" },
        { 2, "employee_identifiers", "developerIdentifiers.back", -1, nullptr, nullptr },
        { 3, "employee_analytics", "developerAnalytics.back", 3, "employee_analytics_log", "developerViewAnalyticsLogs.back" },
        { 4, "employee_localization", "developerLocalization.back", 0, "employee_languages", "developerLanguages.back" },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.picture);
        tapSettingsRow(0, step.row);
        snapshot(step.picture);
        if (step.subRow >= 0) {
            if (step.row == 1) {
                // The request log names addresses and ports that change from run to run: the
                // picture shows lines of its own, after a memory warning has emptied the log. A
                // ping answered while the screen opens (a loaded run) logs its line among them;
                // the log is then emptied and opened again. The lines are dated two minutes in,
                // whatever time the drags and waits before (more of them in a loaded run) took.
                for (int attempt = 0; attempt < 5; ++attempt) {
                    clock().setSecondsSince1970(platform::ManualClock::kStartSecondsSince1970 + 120);
                    platform::Application::shared().receiveMemoryWarning();
                    for (const char* line : { "state change from Unknown to Looking", "map engine is now Google Maps",
                             "finished downloading and saving remote localized strings for language code 'en'" })
                        rider::RQLogs::logString(line);
                    tapSubScreenRow(0, step.subRow);
                    const auto screen = topScreen();
                    ASSERT_TRUE(screen);
                    if (read(*screen->view()).find("RESPONSE") == std::string::npos)
                        break;
                    back(step.subBack);
                }
                snapshot(step.subPicture);
                back(step.subBack);
                back(step.back);
                ASSERT_EQ(topScreen(), settings);
                continue;
            }
            if (step.row == 3) {
                // Analytics logging on, through its switch, so that the log has lines to show.
                tapSubScreenRow(0, 2);
                EXPECT_TRUE(rider::RQSharedDeveloperRider()->enableAnalyticsLogging());
                // The event queue's own lines name request addresses that change from run to run.
                rider::RQAnalyticsRider::sharedInstance()->log("event user/foreground queued");
                ASSERT_EQ(run("advance 3s"), std::nullopt);
            }
            tapSubScreenRow(0, step.subRow);
            snapshot(step.subPicture);
            back(step.subBack);
        }
        back(step.back);
        ASSERT_EQ(topScreen(), settings);
    }

    // The first product's fake properties.
    tapSettingsRow(5, 0);
    ASSERT_TRUE(std::dynamic_pointer_cast<rider::RQDeveloperTableViewController>(topScreen()));
    tapSubScreenRow(1, 0); // The fake rates message on, so its rows show.
    snapshot("employee_vehicle_view_properties");
    back("developerVehicleView.back");
    EXPECT_EQ(topScreen(), settings);

    back("developer.back");
    EXPECT_EQ(run("wait \"about.employeeSettings\" 10s"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Screens, EmployeeSettingsScreenTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return info.param.width == 320 ? std::string("Small") : std::string("Standard"); });

} // namespace
} // namespace tavo::test
