// The old paged help in the application the program runs, against the in-process sandbox: while
// the configuration keeps the new support screens off, the account menu's support row opens it,
// the rider pages through the steps of a ride with the lens following, and the link at the foot
// hands the help pages to the desktop's browser.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include "rider/App/RQNewAccountMenuViewController.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQRider.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/Support/RQOldSupportViewController.h"
#include "rider/Support/RQSupportPageView.h"
#include "rider/UI/RQPageControlView.h"

namespace tavo::test {
namespace {

// Each test starts on the looking screen, at a size given by its parameter, and drives the running
// application with scripts of taps, waits and clock advances. Results are read from live view
// controllers, which panel() and oldSupport() look up again on every call, so they follow what is
// on screen at that moment. Switches are set through the sandbox or the shared models, and a test
// waits for their effect in those models before it opens the help. The URL opener belongs to the
// shared application object, so TearDown clears it for the next test.
class OldSupportScreenTest : public HeadlessApplicationFixture, public ::testing::WithParamInterface<platform::Size> {
protected:
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        // Set before launch(), so the application lays out its first screens at this size and is
        // not resized afterwards.
        platform::Screen::main().setSize(GetParam());
        launch();
        // A fatal failure here makes the test framework skip the test body, so no test runs
        // against a screen that never came up.
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    }
    void TearDown() override
    {
        // The opener installed by a test captures a local vector by reference. Clearing it here
        // also covers a test that an ASSERT ended early, when that vector is already gone.
        platform::Application::shared().setURLOpener({});
        HeadlessApplicationFixture::TearDown();
    }
    static std::shared_ptr<rider::RQPanelNavigationViewController> panel()
    {
        auto request = requestScreen();
        return request ? rider::rq_panelViewController(*request) : nullptr;
    }
    static std::shared_ptr<rider::RQOldSupportViewController> oldSupport()
    {
        // Null once the pages have left the screen, which is how the paged help test proves that
        // the back button worked.
        return screenShowing<rider::RQOldSupportViewController>("oldSupport.pages");
    }
    void openOldSupport()
    {
        ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.support\" 10s\nadvance 1s\n"
                      "tap \"accountMenu.support\"\nwait \"oldSupport.pages\" 10s\nadvance 1s"),
            std::nullopt)
            << ::testing::PrintToString(lines());
        ASSERT_TRUE(oldSupport());
    }
    std::string sized(const char* name) const { return sizedSnapshotName(name, GetParam()); }
};

TEST_P(OldSupportScreenTest, WhileTheNewSupportScreensAreOffSupportOpensThePagedHelp)
{
    // An employee whose service keeps the new screens off, as the configuration says.
    ASSERT_TRUE(sandbox.setEmployee(kToken, true));
    ASSERT_EQ(waitFor("the employee flag", [] { return rider::RQSharedRider()->isAdmin(); }), std::nullopt);
    // Turned on first, and awaited, so that the later wait for the old screens can only be met by
    // the service's change. An ordinary rider starts with the new screens disabled, as the second
    // test asserts, and without this step that wait would pass at once and prove nothing.
    rider::RQSharedDeveloperRider()->setEnableNewSupportScreen(true);
    ASSERT_EQ(waitFor("the new screens", [] { return !rider::RQSharedAppConfigRider()->disableNewSupportScreen(); }), std::nullopt);
    ASSERT_TRUE(sandbox.setRiderConfig("enableNewSupportScreen", false));
    ASSERT_EQ(waitFor("the old screens", [] { return rider::RQSharedAppConfigRider()->disableNewSupportScreen(); }), std::nullopt);

    openOldSupport();
    auto screen = oldSupport();
    EXPECT_TRUE(panel()->hidingForeground()) << "the request screen moved fully aside";
    EXPECT_EQ(read(*screen->requestPageView()->titleLabel()), "REQUEST");
    EXPECT_EQ(read(*screen->requestPageView()->descriptionLabel()), "Set your pickup location and request a ride.");
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), sized("old_support_request"));

    // The rider pages through; the dots and the lens follow.
    auto& pages = *screen->backgroundScrollView();
    const double pageWidth = pages.bounds().width();
    const double stripBefore = screen->zoomedContentView()->transform().tx;
    // The finger moves left by three quarters of a page, and the offset must still settle on a
    // whole one: in a view 320 wide, a drag of 240 has to end at exactly 320. The second that
    // follows gives the scroll view time to settle.
    ASSERT_TRUE(drag(pages, { -pageWidth * 0.75, 0 }, clock()));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_DOUBLE_EQ(pages.contentOffset().x, pageWidth);
    EXPECT_EQ(screen->pageControlView()->currentPage(), 1u);
    EXPECT_EQ(read(*screen->ridePageView()->titleLabel()), "RIDE");
    // Only the direction is checked: the strip moves left as the pages advance, by a distance this
    // test leaves open.
    EXPECT_LT(screen->zoomedContentView()->transform().tx, stripBefore) << "the lens's strip slid along";
    ASSERT_TRUE(drag(pages, { -pageWidth * 0.75, 0 }, clock()));
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(screen->pageControlView()->currentPage(), 2u);
    EXPECT_EQ(read(*screen->ratePageView()->titleLabel()), "RATE");
    expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), sized("old_support_rate"));

    // The link leaves through the desktop's opener.
    std::vector<std::string> opened;
    // Installed just before the tap, so the exact comparison below also proves that the link hands
    // over one address and nothing else. Returning true reports the address as opened.
    platform::Application::shared().setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    ASSERT_EQ(run("tap \"oldSupport.link\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    EXPECT_EQ(opened, (std::vector<std::string> { rider::RQOldSupportViewController::kSupportWebSiteURL }));

    // And back to the menu.
    ASSERT_EQ(run("tap \"oldSupport.back\"\nadvance 1s\nwait \"accountMenu.payment\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_FALSE(oldSupport());
}

TEST_P(OldSupportScreenTest, ARiderWithoutTheEmployeeSwitchGetsThePagedHelp)
{
    // The precondition of this test: with no employee flag and no developer switch set, the
    // configuration already keeps the new screens off.
    ASSERT_TRUE(rider::RQSharedAppConfigRider()->disableNewSupportScreen());
    openOldSupport();
}

INSTANTIATE_TEST_SUITE_P(Sizes, OldSupportScreenTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const ::testing::TestParamInfo<platform::Size>& info) {
        // Gives "w375" and "w320". Names must be unique within the suite, so a further size
        // sharing one of these widths would need its height in the name too.
        return "w" + std::to_string(static_cast<int>(info.param.width));
    });

} // namespace
} // namespace tavo::test
