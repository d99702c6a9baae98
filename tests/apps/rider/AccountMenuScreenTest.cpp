// The account menu and the about screen in the application the program runs, against the
// in-process sandbox, as a rider taps through them: the avatar header with the rider's photo and
// name opens the profile, every row opens its screen and moves the request screen aside, the rows
// follow the menu footer's experiment as it stood when the menu was made, and the about screen's
// rows open the store, the social page (in the browser where the desktop has no application for
// it), the legal pages, the web site and, for employees, the employee settings.

#include "HeadlessApplicationFixture.h"

#include "support/Snapshots.h"
#include "support/SourceDir.h"
#include "support/Taps.h"

#include "platform/foundation/Application.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"

#include "rider/Developer/RQDeveloperRider.h"
#include "rider/Account/RQAvatarHeaderView.h"
#include "rider/App/RQAboutViewController.h"
#include "rider/App/RQAccountMenuScreensSeam.h"
#include "rider/DeveloperScreens/RQDeveloperViewController.h"
#include "rider/App/RQNewAccountMenuViewController.h"
#include "rider/Promotions/RQFreeRidesViewController.h"
#include "rider/Promotions/RQShareScreenViewController.h"
#include "rider/Promotions/RQShareViewController.h"
#include "rider/UI/RQButton.h"
#include "rider/App/RQPanelNavigationViewController.h"
#include "rider/App/RQPlaceholderViewController.h"
#include "rider/Developer/RQDeveloper.h"
#include "rider/Models/RQAppConfigRider.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQExperimentHelper.h"
#include "rider/Models/RQRider.h"
#include "rider/Networking/RQSupportServer.h"
#include "rider/Payment/RQPaymentViewController.h"
#include "rider/Promotions/RQPromoCodeViewController.h"
#include "rider/Request/RQRequestViewController.h"
#include "rider/Support/RQOldSupportViewController.h"
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQTitleBar.h"

#include <filesystem>

namespace tavo::test {
namespace {

// Rooted in the source tree rather than the working directory, so the comparison pictures are
// found wherever the tests are started from.
std::filesystem::path accountSnapshots() { return std::filesystem::path(TAVO_SOURCE_DIR) / "tests/rider/Account/snapshots"; }

// Every test starts from a launched application that shows the request screen. The helpers walk
// from that screen to the panel, its navigation controller and the menu on each call instead of
// keeping pointers, because closing the menu takes its navigation controller away and the next
// opening makes a new menu.
class AccountMenuScreenTest : public HeadlessApplicationFixture {
protected:
    // A fatal failure in here makes GoogleTest skip the test body, so the tests can rely on the
    // application being up and ready for a tap. The call to screenSize() reaches a derived class's
    // override, since the fixture object is fully constructed by the time SetUp() runs.
    void SetUp() override
    {
        HeadlessApplicationFixture::SetUp();
        // Comes before launch() so that the application's first layout already uses the size under
        // test.
        platform::Screen::main().setSize(screenSize());
        launch();
        // run() plays a script with one step per line and gives nullopt when it succeeded; a value
        // describes what went wrong. Both waits are needed before a test may tap the title bar.
        ASSERT_EQ(run("wait-status Looking 30s\nwait \"set pickup location button\" 30s\nadvance 2s"), std::nullopt);
    }
    virtual platform::Size screenSize() const { return platform::Screen::kSize375x667; }

    // Null while there is no request screen, which the helpers below pass on instead of
    // dereferencing.
    static std::shared_ptr<rider::RQPanelNavigationViewController> panel()
    {
        auto request = requestScreen();
        return request ? rider::rq_panelViewController(*request) : nullptr;
    }
    // Also null while the menu is closed: the panel then has no navigation controller in the
    // background. Tests use that to see that the menu is really gone.
    static std::shared_ptr<platform::NavigationController> menuNavigation()
    {
        auto shown = panel();
        return shown ? std::dynamic_pointer_cast<platform::NavigationController>(shown->backgroundViewController()) : nullptr;
    }
    // With nothing pushed this is the menu itself, so comparing it with menu() tells whether the
    // rider is back at the rows.
    static std::shared_ptr<platform::ViewController> topScreen()
    {
        auto navigation = menuNavigation();
        return navigation ? navigation->topViewController() : nullptr;
    }
    // Taken from the bottom of the stack, not the top, so the menu is still found while another
    // screen covers it.
    static std::shared_ptr<rider::RQNewAccountMenuViewController> menu()
    {
        auto navigation = menuNavigation();
        return navigation && !navigation->viewControllers().empty()
            ? std::dynamic_pointer_cast<rider::RQNewAccountMenuViewController>(navigation->viewControllers().front())
            : nullptr;
    }
    // The name a stand-in on top of the menu's stack shows; empty for a real screen.
    static std::string placeholderOnTop()
    {
        auto placeholder = std::dynamic_pointer_cast<rider::RQPlaceholderViewController>(topScreen());
        return placeholder ? read(*placeholder->nameLabel()) : std::string();
    }
    // Expects the menu to be closed and the title bar's account button within reach. The
    // assertions return only from this helper, as ASSERT macros do, so the test calling it runs on
    // after a failure.
    void openMenu()
    {
        ASSERT_EQ(run("tap \"title bar account button\"\nwait \"accountMenu.payment\" 10s\nadvance 1s"), std::nullopt)
            << ::testing::PrintToString(lines());
        ASSERT_TRUE(menu());
    }
    // Closes by way of the "Get a Tavo" row, so the menu itself must be on top: a test that has
    // pushed a screen has to go back first.
    void closeMenu()
    {
        ASSERT_EQ(run("tap \"accountMenu.getTavo\"\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
        ASSERT_FALSE(panel()->isShowingMenu());
    }
    // The captions the menu's list shows, section by section.
    static std::vector<std::string> menuCaptions()
    {
        std::vector<std::string> captions;
        auto list = menu()->collectionView();
        // The rows are spread over two sections; walking them in order gives one flat list from
        // top to bottom.
        for (int section = 0; section < 2; ++section) {
            for (int item = 0; item < list->numberOfItemsInSection(section); ++item) {
                auto cell = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(
                    list->collectionView()->cellForItem(platform::IndexPath { section, item }));
                // A row without a cell yields a marker instead of a crash, so a failed comparison
                // shows which row was out of view.
                captions.push_back(cell ? read(*cell->textLabel()) : "(not on screen)");
            }
        }
        return captions;
    }
    // Lets the pings carry a change of the rider until `reached` holds.
    void waitForRider(const std::string& what, const std::function<bool()>& reached)
    {
        ASSERT_EQ(waitFor(what, reached), std::nullopt) << ::testing::PrintToString(lines());
    }
    // The sandbox serves the pictures itself, so the address has to be built from its base URL at
    // run time: "ann.png" becomes the base URL followed by "/images/people/ann.png".
    std::string pictureAddress(const std::string& name) const { return sandbox.baseUrl() + "/images/people/" + name; }
};

// Repeats its tests for each screen size. The size enters through screenSize(), which SetUp() asks
// for before launching, and sized() keeps the snapshots of the sizes apart.
class AccountMenuSizesTest : public AccountMenuScreenTest, public ::testing::WithParamInterface<platform::Size> {
protected:
    platform::Size screenSize() const override { return GetParam(); }
    std::string sized(const char* name) const { return sizedSnapshotName(name, GetParam()); }
};

TEST_P(AccountMenuSizesTest, TheMenuShowsTheRidersPhotoAndNameAboveItsRowsAndLeadsToTheAboutScreen)
{
    // Set before the menu opens and then waited for, so that the header is made for a rider who
    // already has a photo address.
    ASSERT_TRUE(sandbox.setPicture(kToken, pictureAddress("ann.png")));
    waitForRider("the rider's photo", [] { return rider::RQSharedRider()->pictureURL().value_or("").ends_with("ann.png"); });
    openMenu();
    auto header = menu()->avatarHeaderView();
    // The header shows the "avatar" image until the photo has loaded, so any other image counts as
    // the photo's arrival. Without this wait the snapshot could catch the avatar.
    ASSERT_EQ(waitFor("the photo", [&] { return header->imageView()->image() != platform::Image::named("avatar"); }), std::nullopt);
    ASSERT_EQ(run("advance 1s"), std::nullopt);
    EXPECT_EQ(read(*header->label()), "Ann Sandbox");
    EXPECT_EQ(header->accessibilityLabel(), "Profile");
    EXPECT_EQ(header->accessibilityHint(), "Opens your profile");
    EXPECT_EQ(menuCaptions(), (std::vector<std::string> { "GET A TAVO", "PAYMENT", "PROMOTIONS", "FREE RIDES", "SUPPORT", "ABOUT" }));
    // The request screen's title strip stays in view below the menu.
    EXPECT_TRUE(panel()->isShowingMenu());
    // An open menu and a request screen moved aside are separate states: here the menu shows while
    // the foreground still counts as visible. Only the screens that push it fully aside turn
    // hidingForeground() true.
    EXPECT_FALSE(panel()->hidingForeground());
    expectLooksLike(*platform::Renderer::renderScreen(), accountSnapshots(), sized("account_menu"));

    ASSERT_EQ(run("tap \"accountMenu.about\"\nwait \"about.rateUs\" 10s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    auto about = std::dynamic_pointer_cast<rider::RQAboutViewController>(topScreen());
    ASSERT_TRUE(about);
    EXPECT_EQ(about->titleBar()->title(), "ABOUT");
    EXPECT_FALSE(panel()->hidingForeground()) << "the request screen's strip is back under the about screen";
    auto rate = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(platform::Accessibility::findOnScreen("about.rateUs"));
    ASSERT_TRUE(rate);
    EXPECT_EQ(read(*rate->textLabel()), "Rate us");
    // Compared with the application's own version object, so a new version number needs no change
    // here. The snapshot below does show the caption, though.
    EXPECT_EQ(read(*rate->infoTextLabel()), "v" + rider::RQSharedAppVersionRider()->appVersion());
    expectLooksLike(*platform::Renderer::renderScreen(), accountSnapshots(), sized("about"));

    ASSERT_EQ(run("tap \"about.back\"\nwait \"accountMenu.payment\" 10s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(topScreen(), menu());
}

// The last argument names each run by its width: 320 becomes "Small" and everything else
// "Standard". A third size needs a name of its own, because GoogleTest refuses duplicate names
// within a suite.
INSTANTIATE_TEST_SUITE_P(Screens, AccountMenuSizesTest,
    ::testing::Values(platform::Screen::kSize375x667, platform::Screen::kSize320x568),
    [](const auto& info) { return info.param.width == 320 ? std::string("Small") : std::string("Standard"); });

// One menu serves all the cases, so each round has to end back on the menu before the next row can
// be tapped.
TEST_F(AccountMenuScreenTest, EveryRowOpensItsScreenWithTheRequestScreenAsideAndBackBringsItBack)
{
    struct Case {
        const char* row;
        // The stand-in's name, or none for the row's real screen.
        const char* placeholder;
        // Identifier of the opened screen's back button. It does three jobs: its appearance shows
        // that the screen has arrived, it selects the expected class below, and tapping it returns
        // to the menu.
        const char* back;
    };
    const Case cases[] = {
        { "accountMenu.payment", nullptr, "payment.back" },
        { "accountMenu.promotions", nullptr, "promotions.back" },
        { "accountMenu.freeRides", nullptr, "share.back" },
        // The service leaves the older help screens on unless an employee chooses otherwise.
        { "accountMenu.support", nullptr, "oldSupport.back" },
    };
    openMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_EQ(run(std::string("tap \"") + c.row + "\"\nadvance 1s\nwait \"" + c.back + "\" 10s\nadvance 1s"), std::nullopt)
            << ::testing::PrintToString(lines());
        // Checked before the class, so that a tap which opened nothing is reported as such.
        ASSERT_NE(topScreen(), menu());
        if (c.placeholder)
            EXPECT_EQ(placeholderOnTop(), std::string(c.placeholder) + " (placeholder)");
        else if (std::string_view(c.back) == "oldSupport.back")
            EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQOldSupportViewController>(topScreen()));
        else if (std::string_view(c.back) == "share.back")
            EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQShareViewController>(topScreen()));
        else
            EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQPaymentViewController>(topScreen())
                || std::dynamic_pointer_cast<rider::RQPromoCodeViewController>(topScreen()));
        EXPECT_TRUE(panel()->hidingForeground()) << "the request screen moved fully aside";

        // Waiting for a menu row again makes sure that the way back has finished before the stack
        // and the panel are looked at.
        ASSERT_EQ(run(std::string("tap \"") + c.back + "\"\nadvance 1s\nwait \"accountMenu.payment\" 10s\nadvance 1s"), std::nullopt)
            << ::testing::PrintToString(lines());
        EXPECT_EQ(topScreen(), menu());
        EXPECT_FALSE(panel()->hidingForeground()) << "the request screen's strip is back";
    }

    // "Get a Tavo" only closes the menu: nothing is pushed.
    const auto stackBefore = menuNavigation()->viewControllers().size();
    // The stack's size is read before this call because menuNavigation() gives null afterwards. A
    // size of 1 means that only the menu was left on it, so the four round trips above left no
    // screen behind.
    closeMenu();
    EXPECT_EQ(menuNavigation(), nullptr) << "the menu went with its closing";
    EXPECT_EQ(stackBefore, 1u);
}

TEST_F(AccountMenuScreenTest, TheMenuLightensTheStatusBarAndTellsAScreenReaderWhereItsRowsAre)
{
    // Drops what the launch has posted, so that the last notification examined below comes from
    // opening the menu.
    platform::Accessibility::clearPostedNotifications();
    openMenu();
    EXPECT_EQ(platform::StatusBar::shared().style(), platform::StatusBarStyle::LightContent);
    const auto posted = platform::Accessibility::postedNotifications();
    // Has to be fatal, since back() on an empty list is undefined.
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().notification, platform::AccessibilityNotification::ScreenChanged);
    // The notification holds its element weakly, hence the lock(). It points at the list of rows,
    // not at the avatar header above it.
    EXPECT_EQ(posted.back().element.lock(), menu()->collectionView());

    // A screen pushed over it has the dark status bar of its white title bar.
    ASSERT_EQ(run("tap \"accountMenu.promotions\"\nadvance 1s\nwait \"promotions.back\" 10s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(platform::StatusBar::shared().style(), platform::StatusBarStyle::Default);
    ASSERT_EQ(run("tap \"promotions.back\"\nadvance 1s\nwait \"accountMenu.payment\" 10s\nadvance 1s"), std::nullopt);
    // The light style has to return on the way back as well, so setting it just once when the menu
    // is made would not be enough.
    EXPECT_EQ(platform::StatusBar::shared().style(), platform::StatusBarStyle::LightContent);
}

TEST_F(AccountMenuScreenTest, WithTheNewSupportScreenSupportOpensItForTheRiderWhereTheRiderIs)
{
    // An employee's setting lets the service's switch choose the new support screen.
    ASSERT_TRUE(sandbox.setEmployee(kToken, true));
    waitForRider("the employee flag", [] { return rider::RQSharedRider()->isAdmin(); });
    rider::RQDeveloper::sharedInstance()->setEnableNewSupportScreen(true);
    waitForRider("the new support screen", [] { return !rider::RQSharedAppConfigRider()->disableNewSupportScreen(); });
    std::shared_ptr<rider::RQSupportServer> server;
    // The factory keeps the server it was given for the checks below and returns null, upon which
    // a placeholder carrying the screen's name is pushed. It writes to a local variable by
    // reference, so it must not be called once the test has ended.
    rider::RQAccountMenuScreensSeam::shared().makeSupportViewController = [&](std::shared_ptr<rider::RQSupportServer> given) {
        server = std::move(given);
        return std::shared_ptr<platform::ViewController>();
    };

    openMenu();
    ASSERT_EQ(run("tap \"accountMenu.support\"\nadvance 1s\nwait \"placeholder.back\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_EQ(placeholderOnTop(), "RQSupportViewController (placeholder)");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->userType(), "client");
    // The very same shared credentials object is expected, not one with equal contents.
    EXPECT_EQ(server->user(), rider::RQPersonWithCredentials::sharedInstance());
    EXPECT_TRUE(panel()->hidingForeground());
}

TEST_F(AccountMenuScreenTest, TheAvatarHeaderOpensTheProfileWhichLeadsToTheTripHistory)
{
    // The profile's trip history row belongs to the new support screens, an employee's switch.
    ASSERT_TRUE(sandbox.setEmployee(kToken, true));
    waitForRider("the employee flag", [] { return rider::RQSharedRider()->isAdmin(); });
    // Switched on only after the employee flag has arrived, and waited for before the menu opens,
    // because the trip history row depends on it.
    rider::RQSharedDeveloperRider()->setEnableNewSupportScreen(true);
    ASSERT_EQ(waitFor("the new support screens", [] { return !rider::RQSharedAppConfigRider()->disableNewSupportScreen(); }),
        std::nullopt);
    openMenu();
    ASSERT_EQ(run("tap \"accountMenu.profile\"\nwait \"profile.tripHistory\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    EXPECT_NE(topScreen(), menu());
    EXPECT_TRUE(panel()->hidingForeground()) << "the request screen moved fully aside";
    ASSERT_EQ(run("tap \"profile.tripHistory\"\nwait \"tripHistory.list\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    // Going one screen deeper must not bring the request screen's strip back.
    EXPECT_TRUE(panel()->hidingForeground());
}

TEST_F(AccountMenuScreenTest, TheRowsFollowTheFooterExperimentAsItStoodWhenTheMenuWasMade)
{
    openMenu();
    // Counts the primary rows only; menuCaptions() lists six because it covers both sections.
    EXPECT_EQ(menu()->primaryMenuRows().size(), 4u);
    // The experiment arrives while the menu is open: the open menu keeps its rows.
    ASSERT_TRUE(sandbox.setExperiment(kToken, "rider_growth_share_menu_button", 1));
    // From here on the helper already answers yes, so the six captions checked next can only come
    // from what the menu took over when it was made.
    waitForRider("the experiment", [] { return rider::RQExperimentHelper::shouldShowAccountMenuFooter(); });
    EXPECT_EQ(menuCaptions(), (std::vector<std::string> { "GET A TAVO", "PAYMENT", "PROMOTIONS", "FREE RIDES", "SUPPORT", "ABOUT" }));
    closeMenu();

    // The next menu has no free rides row; the control group keeps it.
    openMenu();
    EXPECT_EQ(menuCaptions(), (std::vector<std::string> { "GET A TAVO", "PAYMENT", "PROMOTIONS", "SUPPORT", "ABOUT" }));
    // Looked up by identifier too, so a free rides row under another caption would be noticed.
    EXPECT_FALSE(platform::Accessibility::findOnScreen("accountMenu.freeRides"));
    closeMenu();
    // Group 1 shows the footer and group 0 is the control group. Moving the rider back shows that
    // the choice is made afresh for each menu.
    ASSERT_TRUE(sandbox.setExperiment(kToken, "rider_growth_share_menu_button", 0));
    waitForRider("the control group", [] { return !rider::RQExperimentHelper::shouldShowAccountMenuFooter(); });
    openMenu();
    EXPECT_TRUE(platform::Accessibility::findOnScreen("accountMenu.freeRides"));
}

// Both sizes: the footer lays its text and button out for the width it is made in.
TEST_P(AccountMenuSizesTest, TheFooterCountsTheFreeRidesAndGetMoreOpensTheInvitationScreen)
{
    // The experiment has to arrive before the menu is opened, since a menu made earlier would have
    // no footer.
    ASSERT_TRUE(sandbox.setExperiment(kToken, "rider_growth_share_menu_button", 1));
    waitForRider("the experiment", [] { return rider::RQExperimentHelper::shouldShowAccountMenuFooter(); });
    openMenu();
    auto footer = menu()->footerView();
    ASSERT_TRUE(footer);
    const auto& balances = rider::RQSharedRider()->tripBalances();
    // A rider without balances counts as having none. The caption has a singular form for exactly
    // one: 0 gives "YOU HAVE 0 FREE RIDES", 1 gives "YOU HAVE A FREE RIDE" and 2 gives "YOU HAVE 2
    // FREE RIDES".
    const auto count = balances ? balances->size() : 0;
    EXPECT_EQ(footer->tripsBalanceCount(), static_cast<long>(count));
    EXPECT_EQ(read(*footer->textLabel()), count == 1 ? "YOU HAVE A FREE RIDE" : "YOU HAVE " + std::to_string(count) + " FREE RIDES");
    expectLooksLike(*platform::Renderer::renderScreen(), accountSnapshots(), sized("account_menu_footer"));

    // The invitation screen comes under a title bar of its own, the only one on screen.
    ASSERT_TRUE(tavo::test::tap(*footer->button()));
    ASSERT_EQ(run("advance 1s\nwait \"shareScreen.emailInvite\" 10s\nadvance 1s"), std::nullopt) << ::testing::PrintToString(lines());
    auto freeRides = std::dynamic_pointer_cast<rider::RQFreeRidesViewController>(topScreen());
    ASSERT_TRUE(freeRides);
    EXPECT_EQ(read(*freeRides->titleBar()->titleLabel()), "FREE RIDES");
    const auto& invitation = freeRides->shareScreenViewController();
    ASSERT_TRUE(invitation);
    EXPECT_TRUE(invitation->titleBar()->isHidden()) << "no second title bar under the free rides one";
    // The hidden title bar must leave no gap: the share view fills the invitation's whole view,
    // which itself starts right below the outer title bar.
    EXPECT_EQ(invitation->shareView()->frame(), invitation->view()->bounds());
    EXPECT_EQ(invitation->view()->frame().minY(), rider::RQTitleBar::height());
    // The social networks' list, and back through both screens to the menu.
    ASSERT_EQ(run("tap \"shareScreen.socialMedia\"\nadvance 1s\nwait \"shareSocial.facebook\" 10s\nadvance 1s"), std::nullopt)
        << ::testing::PrintToString(lines());
    ASSERT_EQ(run("tap \"shareSocial.back\"\nadvance 1s\nwait \"freeRides.back\" 10s\nadvance 1s"), std::nullopt);
    // The same object as before, not merely another screen of its class: going back uncovers the
    // existing one.
    EXPECT_EQ(topScreen(), freeRides);
    ASSERT_EQ(run("tap \"freeRides.back\"\nadvance 1s\nwait \"accountMenu.payment\" 10s\nadvance 1s"), std::nullopt);
    EXPECT_EQ(topScreen(), menu());
}

// Goes through no picture, the service's default picture and a picture of the rider's own; only
// the last may replace the avatar.
TEST_F(AccountMenuScreenTest, TheHeaderKeepsTheAvatarWithoutAPictureOrWithTheDefaultOne)
{
    const std::optional<std::string> pictures[] = { std::nullopt, pictureAddress("default.png"), pictureAddress("ann.png") };
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.value_or("(none)"));
        ASSERT_TRUE(sandbox.setPicture(kToken, picture));
        // A missing address and an empty one compare as equal, which lets the same condition serve
        // the case without a picture.
        waitForRider("the picture", [&] { return rider::RQSharedRider()->pictureURL().value_or("") == picture.value_or(""); });
        openMenu();
        const auto avatar = platform::Image::named("avatar");
        auto header = menu()->avatarHeaderView();
        if (picture && !picture->ends_with("default.png")) {
            ASSERT_EQ(waitFor("the photo", [&] { return header->imageView()->image() != avatar; }), std::nullopt);
        } else {
            // There is no event to wait for when nothing should change, so a picture loaded by
            // mistake gets two seconds to show up before the check.
            ASSERT_EQ(run("advance 2s"), std::nullopt);
            EXPECT_EQ(header->imageView()->image(), avatar);
        }
        // Makes the next round's menu, and with it the header, a new one that starts from the
        // avatar again.
        closeMenu();
    }
}

TEST_F(AccountMenuScreenTest, TheAboutRowsOpenTheStoreTheSocialPageAndTheWebSite)
{
    struct Case {
        const char* row;
        // Whether the desktop has an application for the social network's links.
        bool socialApplication;
        // The addresses in the order they are tried, including those the desktop turned down.
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        { "about.rateUs", false, { "itms-apps://apps.tavo.com/app/id990123456" } },
        { "about.likeUs", true, { "fb://profile/190214583" } },
        { "about.likeUs", false, { "fb://profile/190214583", "https://www.facebook.com/tavo" } },
        { "about.webSite", false, { "https://www.tavo.com" } },
    };
    openMenu();
    ASSERT_EQ(run("tap \"accountMenu.about\"\nwait \"about.rateUs\" 10s\nadvance 1s"), std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " " << c.socialApplication);
        std::vector<std::string> opened;
        // Stands in for the desktop: it records every address and its result says whether the
        // address could be opened. For "about.likeUs" without an application the "fb:" address is
        // refused, so the web address follows and two are recorded; with one, the first succeeds
        // and the list ends there.
        platform::Application::shared().setURLOpener([&](const std::string& url) {
            opened.push_back(url);
            return c.socialApplication || !url.starts_with("fb:");
        });
        ASSERT_EQ(run(std::string("tap \"") + c.row + "\"\nadvance 1s"), std::nullopt);
        EXPECT_EQ(opened, c.opened);
        EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQAboutViewController>(topScreen())) << "the about screen stays";
    }
    // The opener refers to variables of a single loop round, so it must not outlive the loop.
    platform::Application::shared().setURLOpener({});
    auto site = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(platform::Accessibility::findOnScreen("about.webSite"));
    ASSERT_TRUE(site);
    EXPECT_EQ(read(*site->textLabel()), "tavo.com");
}

TEST_F(AccountMenuScreenTest, TheLegalPagesAreThoseThatApplyToTheRider)
{
    // Where no regional notices apply.
    rider::RQAccountMenuScreensSeam::shared().otherNoticesShouldShow = [] { return false; };
    std::vector<unsigned> asked;
    // Records which pages were asked for; the null result brings up the placeholder that the
    // script below waits for.
    rider::RQAccountMenuScreensSeam::shared().makeLegalViewController = [&](unsigned infoType) {
        asked.push_back(infoType);
        return std::shared_ptr<platform::ViewController>();
    };
    openMenu();
    ASSERT_EQ(run("tap \"accountMenu.about\"\nwait \"about.legal\" 10s\nadvance 1s\n"
                  "tap \"about.legal\"\nadvance 1s\nwait \"placeholder.back\" 10s\nadvance 1s"),
        std::nullopt);
    EXPECT_EQ(placeholderOnTop(), "RQLegalViewController (placeholder)");
    EXPECT_EQ(asked, (std::vector<unsigned> { 15 }));

    // Where the regional notices apply they are offered as well.
    rider::RQAccountMenuScreensSeam::shared().otherNoticesShouldShow = [] { return true; };
    // Goes back only as far as the same about screen, so the second answer shows that the notices
    // are asked about at each tap and not remembered from the first.
    ASSERT_EQ(run("tap \"placeholder.back\"\nadvance 1s\nwait \"about.legal\" 10s\nadvance 1s\ntap \"about.legal\"\nadvance 1s"),
        std::nullopt);
    // The second request is the first plus one more bit: 31 is 15 + 16. The list has both entries
    // because it collects across the two taps.
    EXPECT_EQ(asked, (std::vector<unsigned> { 15, 31 }));
}

// Looks at the about screen twice, before and after the rider becomes an employee, with a new menu
// and about screen in between: four rows first, then a fifth.
TEST_F(AccountMenuScreenTest, AnEmployeeHasTheEmployeeSettingsRowInYellow)
{
    openMenu();
    ASSERT_EQ(run("tap \"accountMenu.about\"\nwait \"about.rateUs\" 10s\nadvance 1s"), std::nullopt);
    auto about = std::dynamic_pointer_cast<rider::RQAboutViewController>(topScreen());
    ASSERT_TRUE(about);
    EXPECT_EQ(about->collectionView()->numberOfItemsInSection(0), 4);
    EXPECT_FALSE(platform::Accessibility::findOnScreen("about.employeeSettings"));
    // The "Get a Tavo" row that closeMenu() taps is on the menu, so the about screen has to go
    // first.
    ASSERT_EQ(run("tap \"about.back\"\nadvance 1s"), std::nullopt);
    closeMenu();

    ASSERT_TRUE(sandbox.setEmployee(kToken, true));
    waitForRider("the employee flag", [] { return rider::RQSharedRider()->isAdmin(); });
    openMenu();
    ASSERT_EQ(run("tap \"accountMenu.about\"\nwait \"about.employeeSettings\" 10s\nadvance 1s"), std::nullopt);
    // The earlier pointer still refers to the first about screen, so it is replaced before the
    // rows are counted again.
    about = std::dynamic_pointer_cast<rider::RQAboutViewController>(topScreen());
    ASSERT_TRUE(about);
    EXPECT_EQ(about->collectionView()->numberOfItemsInSection(0), 5);
    auto settings = std::dynamic_pointer_cast<rider::RQCollectionViewCell>(
        platform::Accessibility::findOnScreen("about.employeeSettings"));
    ASSERT_TRUE(settings);
    EXPECT_EQ(read(*settings->textLabel()), "Employee Settings");
    EXPECT_EQ(settings->textLabel()->textColor(), rider::RQColor::tavoEmployeeYellowColor());
    ASSERT_EQ(run("tap \"about.employeeSettings\"\nadvance 1s\nwait \"developer.back\" 10s"), std::nullopt);
    EXPECT_TRUE(std::dynamic_pointer_cast<rider::RQDeveloperViewController>(topScreen()));
}

} // namespace
} // namespace tavo::test
