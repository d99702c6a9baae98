// The employee build dialog as an employee meets it over a screen: its three styles, the slide in
// that happens once, the backdrop that takes no taps, the main button that opens the build's
// address where the desktop can and hides 3 seconds later in any case, the "Not right now" count
// down, and the release notes whose links leave for the browser. Review pictures of each style at
// both phone sizes.

#include "rider/DeveloperScreens/RQEmployeeUpgradeModalView.h"

#include "rider/Messages/RQMessagePopOverBackgroundButton.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQSpinnerView.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"
#include "support/ViewTexts.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/UrlOpening.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavo::test {
namespace {

using rider::RQEmployeeUpgradeModalView;

// Only a count is kept. Each test gets its own recorder from the fixture, but a test that shows
// several dialogs in a loop shares one among them and has to set the count back itself.
class RecordingDismissals final : public rider::RQEmployeeUpgradeModalViewDelegate {
public:
    void employeeUpgradeModalViewDidDismiss(rider::RQRequestScreenDialog&) override { ++dismissals; }
    int dismissals { 0 };
};

// Every style gets both addresses, so a test can tell which one the dialog picked. The upgrade
// style replaces the download address with a different one and is the only style given a version
// and release notes. The version "3.10" is what the button is expected to show as "DOWNLOAD TAVO
// v3.10".
rider::RQEmployeeUpgradeModalValues valuesForStyle(unsigned style)
{
    rider::RQEmployeeUpgradeModalValues values;
    values.style = style;
    values.downloadURL = "https://builds.example/nightjar";
    values.redirectURL = "tavo-enterprise://";
    if (style == RQEmployeeUpgradeModalView::kStyleUpgrade) {
        values.newVersionNumber = "3.10";
        values.releaseNotesHTML = "<h3>What's new</h3><ul><li>Faster pickups.</li><li>Clearer receipts.</li></ul>"
                                  "<p><a href=\"https://notes.example/3.10\">All notes</a></p>";
        values.downloadURL = "https://builds.example/tavo";
    }
    return values;
}

// Two hooks stand in for the desktop: the checker says whether an address can be opened, the
// opener accepts whatever it is handed. Tests steer the first through `desktopOpens` and read the
// outcome from opened() and `dismissals`.
class RQEmployeeUpgradeModalViewTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        platform::Application::shared().setURLOpener([](const std::string&) { return true; });
        // The lambda captures the fixture and reads `desktopOpens` on each call, so a test may
        // change the answer between dialogs without installing the checker again.
        platform::setURLOpenChecker([this](const std::string&) { return desktopOpens; });
    }
    void TearDown() override
    {
        // The fixture lets go of its views before the base class tears down, so it holds none of
        // them past that point.
        dialog.reset();
        window.reset();
        PlatformTest::TearDown();
    }

    // The dialog over a phone-sized window, shown and settled.
    void showDialog(unsigned style, platform::Size size = platform::Screen::kSize375x667)
    {
        // The order matters: the window takes its bounds from the screen and the dialog from the
        // window, so the size must be set first. A later call replaces both members, which lets a
        // loop show one dialog after another within a test.
        platform::Screen::main().setSize(size);
        window = platform::Window::create(platform::Screen::main().bounds());
        window->makeKeyAndVisible();
        dialog = RQEmployeeUpgradeModalView::create(window->bounds(), valuesForStyle(style));
        dialog->setDelegate(dismissals);
        window->addSubview(dialog);
        dialog->showDialog();
        settle();
    }
    // The tests take 400 ms as enough for a slide to end. It is also well short of the one-second
    // steps of the count down and the three seconds of the main button, so settling alone does not
    // run those out.
    void settle()
    {
        clock().advance(std::chrono::milliseconds(400));
        runPending();
    }
    // A reference to the application's own list, which grows with each opened address. Note its
    // size first when a test opens more than one.
    const std::vector<std::string>& opened() const { return platform::Application::shared().openedURLsForTesting(); }

    bool desktopOpens { true };
    std::shared_ptr<RecordingDismissals> dismissals = std::make_shared<RecordingDismissals>();
    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQEmployeeUpgradeModalView> dialog;
};

TEST_F(RQEmployeeUpgradeModalViewTest, EachStyleSaysWhatItOffers)
{
    struct Case {
        unsigned style;
        const char* text;
        const char* button;
    };
    const Case cases[] = {
        { RQEmployeeUpgradeModalView::kStyleGetInternalApp, "Going forward, you'll see two separate app icons", "DOWNLOAD NIGHTJAR" },
        { RQEmployeeUpgradeModalView::kStyleOpenInternalApp, "We need you testing the Nightjar app right now.", "OPEN NIGHTJAR" },
        { RQEmployeeUpgradeModalView::kStyleUpgrade, "You're using an outdated version of the Tavo app.", "DOWNLOAD TAVO v3.10" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        showDialog(c.style);
        const auto texts = labelTexts(*dialog->dialogView());
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), "HEY TAVO TEAM!");
        // The cases hold just the opening words of the body text, hence the comparison by
        // beginning and the search through all labels.
        EXPECT_TRUE(std::ranges::any_of(texts, [&](const std::string& t) { return t.starts_with(c.text); }))
            << ::testing::PrintToString(texts);
        EXPECT_EQ(read(*dialog->downloadButton()), c.button);
        EXPECT_EQ(read(*dialog->hideButton()), "Not right now");
        // Comparing two booleans checks both directions: the notes exist for the upgrade style and
        // are absent for the other two.
        EXPECT_EQ(dialog->releaseNotesWebView() != nullptr, c.style == RQEmployeeUpgradeModalView::kStyleUpgrade);
    }
}

TEST_F(RQEmployeeUpgradeModalViewTest, ShowingTwiceSlidesInOnceAndTheBackdropTakesNoTaps)
{
    showDialog(RQEmployeeUpgradeModalView::kStyleOpenInternalApp);
    const auto restingY = dialog->dialogView()->frame().origin.y;
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_FALSE(dialog->backgroundButton()->isHidden());
    EXPECT_DOUBLE_EQ(dialog->backgroundButton()->alpha(), 1);

    dialog->showDialog();
    EXPECT_EQ(dialog->dialogView()->frame().origin.y, restingY) << "no second slide from the bottom";

    // A tap on the dimmed map above the dialog lands on the backdrop, which does nothing.
    const platform::Point above { 20, 20 };
    // Proves that the point really falls on the backdrop. Without it, a touch that missed
    // everything would also leave the dialog showing and the test would pass for the wrong reason.
    ASSERT_EQ(window->hitTest(above, nullptr).get(), dialog->backgroundButton().get());
    platform::Window::sendScreenTouch(1, platform::TouchPhase::Began, above);
    platform::Window::sendScreenTouch(1, platform::TouchPhase::Ended, above);
    settle();
    // Five seconds outlast both the three-second hide and the whole count down, so a delayed hide
    // started by the tap would have happened before the checks.
    clock().advance(std::chrono::seconds(5));
    runPending();
    EXPECT_TRUE(dialog->isShowing());
    EXPECT_EQ(dismissals->dismissals, 0);
}

TEST_F(RQEmployeeUpgradeModalViewTest, TheMainButtonOpensTheAddressOfItsStyleAndHidesThreeSecondsLater)
{
    struct Case {
        unsigned style;
        bool desktopOpens;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        { RQEmployeeUpgradeModalView::kStyleGetInternalApp, true, { "https://builds.example/nightjar" } },
        { RQEmployeeUpgradeModalView::kStyleOpenInternalApp, true, { "tavo-enterprise://" } },
        { RQEmployeeUpgradeModalView::kStyleUpgrade, true, { "https://builds.example/tavo" } },
        // A desktop that cannot open it: only the hiding.
        { RQEmployeeUpgradeModalView::kStyleOpenInternalApp, false, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.opened));
        desktopOpens = c.desktopOpens;
        // The recorder is shared by the four cases, and each expects exactly one dismissal.
        dismissals->dismissals = 0;
        showDialog(c.style);
        const auto openedBefore = opened().size();
        ASSERT_TRUE(tap(*dialog->downloadButton()));
        EXPECT_EQ(std::vector<std::string>(opened().begin() + static_cast<std::ptrdiff_t>(openedBefore), opened().end()), c.opened);
        // 2900 ms and then 100 ms bracket the delay: still showing just before 3000 ms, hidden
        // once it is reached.
        clock().advance(std::chrono::milliseconds(2900));
        runPending();
        EXPECT_TRUE(dialog->isShowing()) << "not before 3 seconds";
        clock().advance(std::chrono::milliseconds(100));
        runPending();
        EXPECT_FALSE(dialog->isShowing());
        // The dialog already counts as not showing when the hide begins. The delegate's count and
        // the final position are checked after the slide has had time to finish.
        settle();
        EXPECT_EQ(dismissals->dismissals, 1);
        EXPECT_GE(dialog->dialogView()->frame().origin.y, dialog->bounds().size.height) << "slid below the bottom edge";
    }
}

TEST_F(RQEmployeeUpgradeModalViewTest, NotRightNowCountsDownFromThreeAndHides)
{
    showDialog(RQEmployeeUpgradeModalView::kStyleGetInternalApp);
    ASSERT_TRUE(tap(*dialog->hideButton()));
    // The first title is read straight after the tap, before the clock moves, so counting starts
    // at 3 and not one second later.
    std::vector<std::string> titles { read(*dialog->hideButton()) };
    for (int second = 0; second < 2; ++second) {
        // A second tap while counting does not start again.
        if (second == 1) {
            // Were the count restarted here, the title after the next second would be "Hiding in
            // 2..." again and the comparison below would fail.
            ASSERT_TRUE(tap(*dialog->hideButton()));
        }
        clock().advance(std::chrono::seconds(1));
        runPending();
        titles.push_back(read(*dialog->hideButton()));
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "Hiding in 3...", "Hiding in 2...", "Hiding in 1..." }));
    EXPECT_TRUE(dialog->isShowing());
    clock().advance(std::chrono::seconds(1));
    runPending();
    // The last step's title goes with the dialog as it slides away.
    EXPECT_EQ(dialog->hideButton()->currentTitle(), "Hiding in 0...");
    EXPECT_FALSE(dialog->isShowing());
    settle();
    EXPECT_EQ(dismissals->dismissals, 1);
    // This style has a download address and the desktop would open it, so an empty list shows that
    // putting the dialog off opens nothing.
    EXPECT_TRUE(opened().empty());
}

TEST_F(RQEmployeeUpgradeModalViewTest, TheReleaseNotesLoadAndTheirLinksLeaveForTheBrowser)
{
    showDialog(RQEmployeeUpgradeModalView::kStyleUpgrade);
    ASSERT_TRUE(runUntil([&] { return dialog->releaseNotesSpinner() == nullptr; })) << "the spinner goes once the notes are in";
    auto notes = dialog->releaseNotesWebView();
    // The label is the link's text in the notes' HTML, so it can be found only once the notes have
    // loaded.
    const auto link = platform::Accessibility::findByLabel(*notes, "All notes");
    ASSERT_TRUE(link);
    ASSERT_TRUE(tap(*link));
    runPending();
    EXPECT_EQ(opened(), (std::vector<std::string> { "https://notes.example/3.10" }));
    EXPECT_TRUE(dialog->isShowing());
}

TEST_F(RQEmployeeUpgradeModalViewTest, ReviewPicturesOfEachStyleAtBothSizes)
{
    const std::pair<unsigned, const char*> styles[] = {
        { RQEmployeeUpgradeModalView::kStyleGetInternalApp, "employee_upgrade_get" },
        { RQEmployeeUpgradeModalView::kStyleOpenInternalApp, "employee_upgrade_open" },
        { RQEmployeeUpgradeModalView::kStyleUpgrade, "employee_upgrade_upgrade" },
    };
    const std::pair<platform::Size, const char*> sizes[] = {
        { platform::Screen::kSize375x667, "375x667" },
        { platform::Screen::kSize320x568, "320x568" },
    };
    for (const auto& [style, name] : styles) {
        for (const auto& [size, sizeName] : sizes) {
            SCOPED_TRACE(std::string(name) + " " + sizeName);
            showDialog(style, size);
            if (style == RQEmployeeUpgradeModalView::kStyleUpgrade) {
                // Without the wait the picture could catch the spinner in place of the notes.
                ASSERT_TRUE(runUntil([&] { return dialog->releaseNotesSpinner() == nullptr; }));
            }
            window->layoutIfNeeded();
            // Style and size make up the file name, for example
            // "employee_upgrade_get_375x667.png", so three styles at two sizes give six pictures.
            expectLooksLike(*platform::Renderer::renderView(*window), snapshotsBeside(__FILE__),
                std::string(name) + "_" + sizeName + ".png");
            dialog->removeFromSuperview();
        }
    }
}

} // namespace
} // namespace tavo::test
