// The old paged help as a rider uses it: the request page from the start and the other two once
// the screen has slid in, paging by dragging with the dots and the lens following, the dots
// stepped by a screen reader, the link to the help pages, the lens hidden in the background, and
// the link bar's fitting of its sentence.

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"

#include "rider/Analytics/RQAnalyticsRider.h"
#include "rider/Models/RQAppVersionRider.h"
#include "rider/Models/RQApplicationHooks.h"
#include "rider/Models/RQLocalization.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/Support/RQOldSupportViewController.h"
#include "rider/Support/RQSupportLinkButton.h"
#include "rider/Support/RQSupportPageView.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQNavigationController.h"
#include "rider/UI/RQTitleBar.h"
#include "rider/UI/ViewAdditions.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace tavo::test {
namespace {

using rider::RQOldSupportViewController;
using rider::RQSupportLinkButton;

// Opens the paged support screen in a window, plays a rider's drags, taps and screen-reader steps
// on it, and checks that the pages, the dots and the lens agree. open() comes first in a test that
// uses the screen, because settle(), stripShift() and zoomedCentre() read the window and screen it
// stores. Time stands still until settle() moves the test clock, so a test can look at a slide, a
// drag or a fade while it is under way. The link bar's fixture further down inherits this set-up
// but mostly builds its buttons on their own, without a window.
class RQOldSupportViewControllerTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        rider::RQInstallRiderApplicationHooks();
    }
    void TearDown() override
    {
        // open() changes the size of the main screen, which outlives the test, so after the stack
        // and the window are let go the size goes back to the one open() uses by default.
        navigation.reset();
        window.reset();
        platform::Screen::main().setSize(platform::Screen::kSize375x667);
        PlatformTest::TearDown();
    }
    // The screen pushed over the menu's plain screen in a window of the phone's `size`; slid in
    // unless told.
    std::shared_ptr<RQOldSupportViewController> open(platform::Size size = platform::Screen::kSize375x667, bool slideIn = true)
    {
        // The size is set before the window is made, because the window takes its bounds from the
        // main screen.
        platform::Screen::main().setSize(size);
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        // The plain root gives the screen something to slide over and gives Back something to
        // return to: the stack holds two controllers after the push.
        auto root = std::make_shared<platform::ViewController>();
        navigation = rider::RQNavigationController::create(root, rider::RQNavigationController::kBackgroundNone);
        navigation->setNavigationBarHidden(true);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        screen = RQOldSupportViewController::create();
        navigation->pushViewController(screen, platform::Animated::Yes);
        // This runs the queued work without moving the clock, so the push has begun but not ended.
        // A caller that passes false for `slideIn` gets the screen in exactly this state.
        runPending();
        window->layoutIfNeeded();
        if (slideIn)
            settle();
        return screen;
    }
    void settle(platform::Duration time = 1s)
    {
        // The clock moves first so that the work this makes due is there for runPending(), and the
        // layout comes last so that frames read afterwards include the results.
        clock().advance(time);
        runPending();
        window->layoutIfNeeded();
    }
    // The lens strip's place across the screen, in points.
    double stripShift() const { return -screen->zoomedContentView()->transform().tx; }
    // The middle of the lens's strip picture `page`, in the lens area's space.
    double zoomedCentre(std::size_t page) const
    {
        // The frame is in the strip's own space, so the strip's shift to the left is taken off.
        // With the numbers of the shift test below, a centre at 194.5 and a shift of 35.5 give
        // 159, one point from the 160 of a 320-point lens, which is why the checks allow a
        // difference of 1.
        const auto frame = screen->zoomedImageViews().at(page)->frame();
        return frame.midX() - stripShift();
    }
    // A text of the link bar's sentence for this test, as the service's string table would give it.
    void useLinkText(const std::string& text)
    {
        // The entry is stored under the current locale's code, and its string table is JSON text
        // inside the JSON entry, hence the dump().
        const auto code = rider::RQSharedLocalizationRider()->currentLocale();
        platform::Json entry {
            { rider::kLanguageCodeMD5Key, "0123456789abcdef0123456789abcdef" },
            { rider::kLanguageCodeStringKey, platform::Json { { "have_an_issue_visit_url", text } }.dump() },
            { rider::kLanguageCodeVersionNumberKey, rider::RQSharedAppVersionRider()->appVersion() },
        };
        platform::UserDefaults::standard().setObject(platform::Json { { code, std::move(entry) } }, rider::kLocalizedStringsFromServerKey);
        // The shared localization is dropped after the entry is stored, so the next use makes a
        // new one that can find the text. A button made before this call keeps its old sentence.
        rider::RQLocalization::destroySharedInstance();
    }

    // open() replaces these three, so a test that opens the screen twice sees the later one.
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<rider::RQNavigationController> navigation;
    std::shared_ptr<RQOldSupportViewController> screen;
};

// Looks at the screen twice around one settle(): with the clock still standing there is one page
// and one lens picture, and after the slide there are three of each.
TEST_F(RQOldSupportViewControllerTest, ShowsTheRequestPageAtOnceAndTheOtherTwoOnceSlidIn)
{
    open(platform::Screen::kSize375x667, false);
    ASSERT_TRUE(screen->requestPageView());
    EXPECT_FALSE(screen->ridePageView()) << "still sliding in";
    EXPECT_EQ(screen->zoomedImageViews().size(), 1u);
    EXPECT_EQ(read(*screen->requestPageView()->titleLabel()), "REQUEST");
    EXPECT_EQ(read(*screen->titleBar()->titleLabel()), "SUPPORT");
    ASSERT_TRUE(screen->requestPageView()->imageView()->image());

    settle();
    ASSERT_TRUE(screen->ridePageView());
    ASSERT_TRUE(screen->ratePageView());
    EXPECT_EQ(screen->zoomedImageViews().size(), 3u);
    // The pages stand side by side, so page n starts at n times the scroll view's width: at 375
    // points the ride page starts at 375 and the rate page at 750.
    const double pageWidth = screen->backgroundScrollView()->bounds().width();
    EXPECT_EQ(screen->ridePageView()->frame().x(), pageWidth);
    EXPECT_EQ(screen->ratePageView()->frame().x(), 2 * pageWidth);
    // Each page shows the grey picture, the lens the colour one of the same screen.
    const auto grey = screen->ridePageView()->imageView()->image();
    const auto colour = screen->zoomedImageViews()[1]->image();
    ASSERT_TRUE(grey && colour);
    EXPECT_EQ(grey->size(), colour->size());
}

// Pages forward twice and back once at both phone sizes. The offset, the dot, the texts and the
// lens strip are compared after settle(), when the paging has come to rest.
TEST_F(RQOldSupportViewControllerTest, DraggingPagesMovesTheDotsAndTheLensFollows)
{
    for (const auto size : { platform::Screen::kSize375x667, platform::Screen::kSize320x568 }) {
        SCOPED_TRACE(size.width);
        open(size);
        const auto& pages = *screen->backgroundScrollView();
        const double pageWidth = pages.bounds().width();
        // The lens centre is in the lens area's own space, the same space zoomedCentre() answers
        // in, so the two can be compared directly.
        const double lensCentre = screen->zoomedContainerView()->bounds().width() / 2;
        EXPECT_EQ(screen->pageControlView()->currentPage(), 0u);
        EXPECT_NEAR(zoomedCentre(0), lensCentre, 1) << "the request picture stands under the lens";

        for (std::size_t page = 1; page <= 2; ++page) {
            // Three quarters of a page, 281.25 points of 375, is past the half, so letting go
            // carries on to the next page instead of falling back.
            ASSERT_TRUE(drag(pages, { -pageWidth * 0.75, 0 }, clock()));
            settle();
            EXPECT_DOUBLE_EQ(pages.contentOffset().x, page * pageWidth) << "paging settles on a whole page";
            EXPECT_EQ(screen->pageControlView()->currentPage(), page);
            const auto& shown = page == 1 ? screen->ridePageView() : screen->ratePageView();
            EXPECT_EQ(read(*shown->titleLabel()), page == 1 ? "RIDE" : "RATE");
            EXPECT_EQ(read(*shown->descriptionLabel()),
                page == 1 ? "Track your driver on the map as they arrive." : "Rate your driver after every trip.");
            // The strip moves in whole device pixels, the page's picture near the lens centre.
            const double scale = platform::Screen::main().scale();
            // A shift that is whole in pixels stays unchanged by rounding after it is multiplied
            // by the scale: 426.5 points at scale 2 are 853 pixels.
            EXPECT_DOUBLE_EQ(std::round(stripShift() * scale), stripShift() * scale);
            // The distance from the lens centre is held to one point on the narrow screen alone;
            // on the wide one the later pages are checked for whole pixels.
            if (size.width == 320) {
                EXPECT_NEAR(zoomedCentre(page), lensCentre, 1);
            }
        }
        // Dragging the other way from the last page lands on the middle one, so the dot has to go
        // from 2 to 1.
        ASSERT_TRUE(drag(pages, { pageWidth * 0.75, 0 }, clock()));
        settle();
        EXPECT_EQ(screen->pageControlView()->currentPage(), 1u) << "and back";
        navigation.reset();
    }
}

// Samples the offset and the dot during one slow drag, since after the finger lifts the paging has
// moved on and the turning point can no longer be seen.
TEST_F(RQOldSupportViewControllerTest, TheDotsTurnOnceTheFingerHasPassedHalfAPage)
{
    open();
    auto& pages = *screen->backgroundScrollView();
    const double pageWidth = pages.bounds().width();
    const double y = pages.bounds().height() / 2;
    // The finger moves 0.8 of a page to the left in small steps; the dots follow as it goes.
    std::vector<platform::Point> path;
    // Seventeen points from 0.9 of the width down to 0.1, each a twentieth of a page apart: 0.9 -
    // 16 * 0.05 = 0.1.
    for (int step = 0; step <= 16; ++step)
        path.push_back({ pageWidth * 0.9 - step * pageWidth * 0.05, y });
    std::vector<std::pair<double, std::size_t>> seen;
    // The callback runs as the drag goes along and notes offset and dot together, so that each
    // pair belongs to the same moment.
    ASSERT_TRUE(drag(pages, path, [&] { seen.emplace_back(pages.contentOffset().x, screen->pageControlView()->currentPage()); }));
    bool sawFirst = false;
    bool sawSecond = false;
    for (const auto& [offset, dot] : seen) {
        SCOPED_TRACE(offset);
        // Half a page belongs to the second dot: on a 375-point page an offset of 187 still shows
        // dot 0, and 187.5 shows dot 1.
        EXPECT_EQ(dot, offset < pageWidth / 2 ? 0u : 1u);
        // Samples from before the pages moved do not count for the first dot. Without these two
        // flags the loop would also pass with no samples, or with samples from one side of the
        // half.
        sawFirst = sawFirst || (offset > 0 && dot == 0);
        sawSecond = sawSecond || dot == 1;
    }
    EXPECT_TRUE(sawFirst && sawSecond);
}

TEST_F(RQOldSupportViewControllerTest, AScreenReaderStepsThroughThePagesAndHearsOnlyTheChosenOne)
{
    open();
    // Opening the screen may post notifications of its own, so the list is emptied to leave those
    // that the steps cause.
    platform::Accessibility::clearPostedNotifications();
    auto& dots = *screen->pageControlView();
    // The two steps follow each other with no settle() between them. The second has to count on
    // from the first although the pages may not have moved yet, and the end is two page widths
    // along.
    dots.accessibilityIncrement();
    dots.accessibilityIncrement();
    settle();
    EXPECT_DOUBLE_EQ(screen->backgroundScrollView()->contentOffset().x, 2 * screen->backgroundScrollView()->bounds().width());
    // Pages out of sight are still in the view tree, so they have to be hidden from the screen
    // reader, or it would read all three.
    EXPECT_TRUE(screen->requestPageView()->accessibilityElementsHidden());
    EXPECT_TRUE(screen->ridePageView()->accessibilityElementsHidden());
    EXPECT_FALSE(screen->ratePageView()->accessibilityElementsHidden());
    const auto posted = platform::Accessibility::postedNotifications();
    // The list must have an entry before back() is called on it.
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().notification, platform::AccessibilityNotification::LayoutChanged);
}

TEST_F(RQOldSupportViewControllerTest, TheLinkOpensTheHelpPagesOverAnEncryptedConnection)
{
    open();
    std::vector<std::string> opened;
    // Takes the place of the system's opener, so the tap opens no browser, and reports success to
    // the button.
    platform::Application::shared().setURLOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    // Three labels as drawn; a screen reader hears the sentence whole.
    EXPECT_EQ(read(*screen->supportLinkButton()), "HAVE AN ISSUE? VISIT, OUR HELP PAGES, .");
    EXPECT_EQ(screen->supportLinkButton()->accessibilityLabel(), "Have an issue? Visit our help pages.");
    ASSERT_TRUE(tap(*screen->supportLinkButton()));
    settle();
    // The whole list is compared, so a second opening from the same tap would fail as well.
    EXPECT_EQ(opened, (std::vector<std::string> { "https://support.tavo.com" }));
    // The opener refers to the local `opened`, so it is removed before that vector goes out of
    // scope.
    platform::Application::shared().setURLOpener({});
}

TEST_F(RQOldSupportViewControllerTest, TheLensHidesWhileTheApplicationIsInTheBackground)
{
    open();
    // The rider minimises the program's window and restores it, as the desktop host reports.
    auto& application = platform::Application::shared();
    // There is no settle() after either change: the lens has to be hidden and shown again by the
    // time the call returns.
    application.enterBackground();
    EXPECT_TRUE(screen->zoomedContainerView()->isHidden());
    application.becomeActive();
    EXPECT_FALSE(screen->zoomedContainerView()->isHidden());
}

TEST_F(RQOldSupportViewControllerTest, BackPopsTheScreen)
{
    open();
    ASSERT_EQ(navigation->viewControllers().size(), 2u);
    ASSERT_TRUE(tap("oldSupport.back"));
    // The pop is given time to finish before the stack is counted; what remains is the plain root.
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

TEST_F(RQOldSupportViewControllerTest, LooksLikeThePicturesAtBothSizes)
{
    for (const auto size : { platform::Screen::kSize375x667, platform::Screen::kSize320x568 }) {
        open(size);
        char name[64];
        // %g writes a whole number without decimals, so 375 by 667 gives
        // "old_support_375x667.png". The longest name here has 28 characters and fits the buffer
        // well.
        std::snprintf(name, sizeof name, "old_support_%gx%g.png", size.width, size.height);
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), name);
        // The second page, with the lens on the ride.
        ASSERT_TRUE(drag(*screen->backgroundScrollView(), { -size.width * 0.75, 0 }, clock()));
        // The picture is taken once the paging has stopped; a frame from the middle of the drag
        // would not match the stored one.
        settle();
        std::snprintf(name, sizeof name, "old_support_ride_%gx%g.png", size.width, size.height);
        expectLooksLike(*platform::Renderer::renderScreen(), snapshotsBeside(__FILE__), name);
        navigation.reset();
    }
}

// Works out the strip's shift from plain numbers, without a screen. The middle of the visible
// page, as a share of the three-page content, is carried over to the 1173-point strip, and half a
// page is taken off: at offset 320 that is 480 / 960 * 1173 - 160 = 426.5.
TEST_F(RQOldSupportViewControllerTest, TheLensStripShiftsByThePageCentreInWholePixels)
{
    const struct {
        double scale, offset, page, expected;
    } cases[] = {
        // The request picture's centre (44 + 301 / 2) lies under a 320-point lens's centre.
        { 2, 0, 320, 35.5 },
        { 2, 320, 320, 426.5 },
        { 2, 640, 320, 817.5 },
        // At scale 3 the shift is rounded to a third of a point.
        { 3, 0, 375, (std::round(3 * (187.5 / 1125 * 1173 - 187.5))) / 3 },
        { 1, 0, 375, std::round(187.5 / 1125 * 1173 - 187.5) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " " << c.offset << " " << c.page);
        EXPECT_DOUBLE_EQ(RQOldSupportViewController::zoomedContentShift(c.scale, c.offset, c.page, 3 * c.page, 1173, c.page),
            c.expected);
    }
    // With a content width of 0 the share would be a division by zero, so the shift has to be a
    // plain 0 until the pages exist.
    EXPECT_EQ(RQOldSupportViewController::zoomedContentShift(2, 0, 0, 0, 1173, 320), 0) << "no pages yet";
}

// Inherits the set-up and helpers of the screen's fixture, useLinkText() and open() among them;
// the screen's own tests are not run again for this class.
class RQSupportLinkButtonTest : public RQOldSupportViewControllerTest {
protected:
    // The one-line width the sentence needs at `size`, as a button wide enough lays it out.
    double oneLineWidth(double size)
    {
        // At 2000 points the button's width does not limit the sentence, so the labels take the
        // width their text needs.
        auto probe = RQSupportLinkButton::create({ 0, 0, 2000, 37 });
        probe->_attemptLayoutUsingFontSize(size, false);
        // On one line the three labels stand end to end, so their widths add up to the width of
        // the sentence.
        return rider::width(*probe->prefixLabel()) + rider::width(*probe->linkLabel()) + rider::width(*probe->postfixLabel());
    }
};

TEST_F(RQSupportLinkButtonTest, TakesTheLargestSizeThatFitsOnOneLineElseTwoLines)
{
    const double at11 = oneLineWidth(11);
    const double at10 = oneLineWidth(10);
    const double at9 = oneLineWidth(9);
    // The sizes must differ in width, or one button width would suit two of them and the cases
    // could not tell which was chosen.
    ASSERT_GT(at11, at10);
    ASSERT_GT(at10, at9);
    // The widths are measured, not written down, and count 10 points beside the text. If the
    // sentence took 200.4 points at size 9, a button of 211 would hold it, while the last case's
    // 209 falls short of 210.4.
    const struct {
        double width;
        double size;
        bool multiline;
    } cases[] = {
        { std::ceil(at11) + 10, 11, false },
        { std::ceil(at10) + 10, 10, false },
        { std::ceil(at9) + 10, 9, false },
        // Too narrow for one line at any size: two lines from 11 down.
        { std::floor(at9) + 9, 11, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto shared = RQSupportLinkButton::create({ 0, 0, c.width, 37 });
        auto& button = *shared;
        EXPECT_EQ(button.fontSize(), c.size);
        EXPECT_EQ(button.isMultiline(), c.multiline);
        EXPECT_EQ(button.linkLabel()->text(), "OUR HELP PAGES");
        if (c.multiline) {
            EXPECT_GT(rider::y(*button.linkLabel()), rider::y(*button.prefixLabel())) << "the link on the second line";
        } else {
            // On one line the link starts exactly where the prefix ends, with no gap.
            EXPECT_EQ(rider::x(*button.linkLabel()), rider::right(*button.prefixLabel()));
        }
    }
}

TEST_F(RQSupportLinkButtonTest, ASentenceWithoutMarkersIsAllPrefix)
{
    // The text is stored before the button is created, because the button takes its sentence when
    // it is made.
    useLinkText("Questions? Write to us.");
    auto shared = RQSupportLinkButton::create({ 0, 0, 375, 37 });
    auto& button = *shared;
    // The label shows capitals while the screen reader's text keeps the sentence as written. The
    // link and postfix labels are empty, not absent.
    EXPECT_EQ(button.prefixLabel()->text(), "QUESTIONS? WRITE TO US.");
    EXPECT_EQ(button.linkLabel()->text(), "");
    EXPECT_EQ(button.postfixLabel()->text(), "");
    EXPECT_EQ(button.accessibilityLabel(), "Questions? Write to us.");
}

TEST_F(RQSupportLinkButtonTest, PressingLightsAtOnceAndReleasingFadesOverAFifthOfASecond)
{
    open();
    auto& link = *screen->supportLinkButton();
    EXPECT_EQ(link.backgroundColor(), rider::RQColor::tavoBlack100());
    // The checks inside the callback run while the finger is down; those after the call see the
    // button released. An empty result means the tap went through.
    ASSERT_EQ(platform::Finger::tap(link, [&] {
        EXPECT_EQ(link.backgroundColor(), rider::RQColor::tavoAccentBlue100());
        EXPECT_FALSE(link.layer()->animationForKey("backgroundColor")) << "pressing shows at once";
        EXPECT_TRUE(link.linkLabel()->isHighlighted());
    }),
        std::nullopt);
    // The background already has its final colour while the fade is still running on the layer.
    // There is no settle() before this point, since it would let the 200 ms run out and the
    // animation would be gone.
    EXPECT_EQ(link.backgroundColor(), rider::RQColor::tavoBlack100());
    const auto fade = link.layer()->animationForKey("backgroundColor");
    ASSERT_TRUE(fade) << "releasing fades";
    EXPECT_EQ(fade->duration(), std::chrono::duration_cast<platform::Duration>(200ms));
}

} // namespace
} // namespace tavo::test
