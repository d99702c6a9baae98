/*
 * Tests a bottom panel that stacks modules and slides up from the window's lower edge to show the
 * first few of them. The count of shown modules is the central state: taps, drags, inserts and
 * removals are checked by that count, by where the panel's top comes to rest, and by what the
 * delegate heard. Counts are read right after a change, while positions under animation are read
 * after the test clock has been moved on. A recording delegate can also refuse a module as the
 * lowest one shown.
 */
#include "rider/Request/RQCollapsableBottomPanelViewController.h"

#include "ProductPanelTestSupport.h"
#include "rider/Request/RQCollapsableBottomPanel.h"

#include "support/PlatformTest.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavo::test {
namespace {

using platform::TouchPhase;
using rider::RQCollapsableBottomPanelViewController;

// Keeps what the panel reports for later comparison and answers its one question, whether a module
// may be the lowest shown.
class PanelRecorder : public rider::RQCollapsableBottomPanelViewControllerDelegate {
public:
    void collapsableBottomPanelViewControllerDidRecieveTap(RQCollapsableBottomPanelViewController&) override { ++taps; }
    void collapsableBottomPanelViewControllerWillTranslateWithVelocity(
        RQCollapsableBottomPanelViewController&, double velocity, bool animated) override
    {
        moves.push_back({ velocity, animated });
    }
    bool collapsableBottomPanelViewControllerCanSetBottomMostModule(
        RQCollapsableBottomPanelViewController&, const platform::ViewController& module) override
    {
        // Compares addresses, so with the default null pointer no module is refused.
        return &module != refused;
    }
    void collapsableBottomPanelViewControllerNumberOfModulesShowingDidChange(RQCollapsableBottomPanelViewController& panel) override
    {
        // The count is read from the panel during the callback, so the recorded value is right
        // only if the panel updates it before telling the delegate.
        counts.push_back(panel.numberOfModulesShowing());
    }

    struct Move {
        double velocity;
        bool animated;
    };
    int taps { 0 };
    std::vector<Move> moves;
    std::vector<std::size_t> counts;
    // Does not own the module; the fixture's module list keeps it alive during the test.
    const platform::ViewController* refused { nullptr };
};

// The height of the test window. Expected panel tops are this minus the height of the shown
// modules.
constexpr double kScreenHeight = 667;

class RQCollapsableBottomPanelViewControllerTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        window = platform::Window::create();
        window->makeKeyAndVisible();
        panel = RQCollapsableBottomPanelViewController::create();
        panel->setDelegate(recorder);
        panel->view()->setFrame(window->bounds());
        window->addSubview(panel->view());
    }
    void TearDown() override
    {
        // Panel and window are released while the base fixture is still set up, the panel first.
        panel.reset();
        window.reset();
        PlatformTest::TearDown();
    }

    // Modules of these heights, `showing` of them shown.
    void stack(const std::vector<double>& heights, std::size_t showing)
    {
        modules.clear();
        for (double height : heights)
            modules.push_back(panelModule(height));
        // The modules go in before the count, because the count refers to them.
        panel->setPanelModules(modules);
        panel->setNumberOfModulesShowing(showing);
        // Drops the reports caused by this setup, so a test sees just its own. Recorded moves are
        // not dropped here; tests that read them clear them first.
        recorder->counts.clear();
    }
    // Lets every running animation end.
    void settle()
    {
        clock().advance(std::chrono::seconds(2));
        runPending();
    }
    // The panel's view sits directly in the window, so its frame is already in window coordinates.
    double panelTop() const { return panel->view()->frame().y(); }
    // A vertical drag on the first module's view, lifted with speed or after holding still.
    void dragPanel(double dy, TouchPhase end = TouchPhase::Ended, bool holdStill = false)
    {
        // Starts 20 points below the panel's top and at the middle of its 375 point width, which
        // lies within the first module for the heights used here.
        dragOnWindow(*window, clock(), { 187, panelTop() + 20 }, { 0, dy }, end, holdStill);
    }

    std::shared_ptr<platform::Window> window;
    std::shared_ptr<RQCollapsableBottomPanelViewController> panel;
    std::shared_ptr<PanelRecorder> recorder { std::make_shared<PanelRecorder>() };
    std::vector<std::shared_ptr<platform::ViewController>> modules;
};

TEST_F(RQCollapsableBottomPanelViewControllerTest, StacksTheModulesAndShowsTheFirstOnesAboveTheBottomEdge)
{
    stack({ 43, 80, 213 }, 2);
    auto& view = *panel->bottomPanel();
    view.layoutIfNeeded();
    EXPECT_EQ(modules[0]->view()->frame(), (platform::Rect { 0, 0, 375, 43 }));
    EXPECT_EQ(modules[1]->view()->frame(), (platform::Rect { 0, 43, 375, 80 }));
    // Module tops are running sums of the heights before them: 43 + 80 = 123, and the padding
    // below starts at 123 + 213 = 336.
    EXPECT_EQ(modules[2]->view()->frame(), (platform::Rect { 0, 123, 375, 213 }));
    EXPECT_EQ(view.dropShadow()->frame(), (platform::Rect { 0, -4, 375, 4 }));
    EXPECT_EQ(view.paddingView()->frame(), (platform::Rect { 0, 336, 375, 800 }));
    // Two modules show, 43 + 80 = 123 points, so the top is at 667 - 123 = 544.
    EXPECT_DOUBLE_EQ(panelTop(), kScreenHeight - 123);

    // An offset moves its own module only.
    view.setPanelModuleHeightOffset(-43, 1);
    view.layoutIfNeeded();
    EXPECT_DOUBLE_EQ(modules[1]->view()->frame().y(), 0);
    EXPECT_DOUBLE_EQ(modules[2]->view()->frame().y(), 123);
    view.clearOffsets();

    // A count of zero puts the top at the window's lower edge, out of sight.
    for (std::size_t showing : { 0u, 1u, 3u }) {
        panel->setNumberOfModulesShowing(showing);
        EXPECT_DOUBLE_EQ(panelTop(), kScreenHeight - panel->heightOfModules(showing));
    }
    EXPECT_EQ(panel->bottomMostModule(), modules[2]);
    panel->setNumberOfModulesShowing(0);
    EXPECT_EQ(panel->bottomMostModule(), nullptr);
    // Naming a module shows everything down to it, so index 1 means a count of two.
    panel->setBottomMostModule(modules[1], false);
    EXPECT_EQ(panel->numberOfModulesShowing(), 2u);
    panel->setBottomMostModule(panelModule(10), false);
    EXPECT_EQ(panel->numberOfModulesShowing(), 2u) << "a module not in the panel is ignored";
}

// One release moves the panel by at most one module, and a downward release never hides the first.
TEST_F(RQCollapsableBottomPanelViewControllerTest, AReleaseMovesByOneModuleAtMost)
{
    struct Case {
        const char* what;
        std::size_t modules;
        std::size_t showing;
        double dy;
        bool holdStill;
        std::size_t after;
    };
    const Case cases[] = {
        { "an upward flick shows one more", 2, 1, -150, false, 2 },
        { "past the last module it snaps back", 2, 2, -150, false, 2 },
        { "a downward flick hides one", 3, 3, 150, false, 2 },
        { "never the first module", 2, 1, 150, false, 1 },
        { "a release without speed snaps back", 3, 1, -200, true, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Modules are 100 points high, so a drag of 150 covers more than one of them and would
        // tempt a purely distance-based rule to go further.
        stack(std::vector<double>(c.modules, 100), c.showing);
        recorder->moves.clear();
        dragPanel(c.dy, TouchPhase::Ended, c.holdStill);
        EXPECT_EQ(panel->numberOfModulesShowing(), c.after);
        ASSERT_FALSE(recorder->moves.empty());
        EXPECT_TRUE(recorder->moves.back().animated) << "the settle is animated and announced";
        // Exactly one report per release, even when the panel snaps back and the count has not
        // changed.
        EXPECT_EQ(recorder->counts, std::vector<std::size_t> { c.after });
        settle();
        // The count is settled at release but the position needs the animation to end. Two modules
        // rest at 667 - 200 = 467.
        EXPECT_DOUBLE_EQ(panelTop(), kScreenHeight - 100.0 * static_cast<double>(c.after));
    }
}

TEST_F(RQCollapsableBottomPanelViewControllerTest, TheFingerCarriesThePanelAndACancelledDragSnapsBack)
{
    stack({ 80, 213 }, 1);
    const double resting = panelTop();
    recorder->moves.clear();
    // Ends on a move, so the finger is still down and the panel follows it from 587 to 527.
    dragPanel(-60, TouchPhase::Moved);
    EXPECT_DOUBLE_EQ(panelTop(), resting - 60) << "one to one with the finger";
    ASSERT_FALSE(recorder->moves.empty());
    EXPECT_FALSE(recorder->moves.back().animated);
    // Moves under the finger are reported as not animated, with a velocity of 1.
    EXPECT_EQ(recorder->moves.back().velocity, 1);

    // A pan the system takes away must not leave the panel between two modules.
    window->sendTouch(0, TouchPhase::Cancelled, { 187, resting - 40 });
    EXPECT_EQ(panel->numberOfModulesShowing(), 1u);
    settle();
    EXPECT_DOUBLE_EQ(panelTop(), resting);
}

TEST_F(RQCollapsableBottomPanelViewControllerTest, ARefusedLowestModuleKeepsTheCountAndStillTellsTheDelegate)
{
    stack({ 43, 80, 213 }, 2);
    recorder->refused = modules[2].get();
    // Showing three would make the refused module the lowest, so the count stays at two. The
    // delegate is still told, with the unchanged count.
    panel->setNumberOfModulesShowing(3, true);
    EXPECT_EQ(panel->numberOfModulesShowing(), 2u);
    EXPECT_EQ(recorder->counts, std::vector<std::size_t> { 2 });
}

// The modules that showed before an insert or a removal still show after it, however it is made.
TEST_F(RQCollapsableBottomPanelViewControllerTest, InsertsAndRemovalsKeepTheShownModulesShown)
{
    struct Case {
        const char* what;
        std::size_t showing;
        bool insert;
        std::size_t index; // where to insert, or which module to remove
        bool animated;
        bool duringAnotherAnimation;
        // An insert at an index below the count raises it by one, and one at the count or beyond
        // leaves it. A removal lowers it just when the removed module was showing. An index past
        // the end, such as 5 with three modules, still adds a module.
        std::size_t after;
    };
    const Case cases[] = {
        { "insert above the lowest shown", 1, true, 0, true, false, 2 },
        { "insert at the count stays hidden", 1, true, 1, true, false, 1 },
        { "insert far below", 1, true, 5, true, false, 1 },
        { "insert above while another runs", 1, true, 0, true, true, 2 },
        { "insert without animation", 1, true, 0, false, false, 2 },
        { "remove a shown one", 2, false, 0, true, false, 1 },
        { "remove the first hidden one", 2, false, 2, true, false, 2 },
        { "remove a shown one at once", 2, false, 1, false, false, 1 },
        { "remove a shown one while another runs", 2, false, 0, true, true, 1 },
        { "remove a hidden one at once", 1, false, 2, false, false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stack({ 43, 80, 213 }, c.showing);
        if (c.duringAnotherAnimation) {
            // Starts an animation at index 3, below the shown modules, so the shown count does not
            // change and the earlier modules keep their indices.
            panel->insertModule(panelModule(30), 3, true);
            ASSERT_TRUE(panel->animating());
        }
        // Taken after the extra insert, so the size check below measures just the change under
        // test.
        const std::size_t moduleCount = panel->panelModules().size();
        if (c.insert)
            panel->insertModule(panelModule(50), c.index, c.animated);
        else
            panel->removeModule(modules[c.index], c.animated);
        // The count must be right at once and still right after settling, so callers need not wait
        // for the animation.
        EXPECT_EQ(panel->numberOfModulesShowing(), c.after);
        settle();
        EXPECT_FALSE(panel->animating());
        EXPECT_EQ(panel->numberOfModulesShowing(), c.after);
        // The -1 is converted to an unsigned value and the sum wraps round, so 3 gives 2 as
        // intended.
        EXPECT_EQ(panel->panelModules().size(), moduleCount + (c.insert ? 1 : -1));
        EXPECT_LE(panel->numberOfModulesShowing(), panel->panelModules().size());
        EXPECT_DOUBLE_EQ(panelTop(), kScreenHeight - panel->heightOfModules(c.after)) << "resting where the count says";
        panel->bottomPanel()->layoutIfNeeded();
        // Offsets may move modules during an animation, but at rest they must be back at zero or
        // the modules would sit away from their stacked places.
        for (std::size_t i = 0; i < panel->panelModules().size(); ++i)
            EXPECT_DOUBLE_EQ(panel->bottomPanel()->panelModuleHeightOffset(i), 0);
    }
}

TEST_F(RQCollapsableBottomPanelViewControllerTest, AnInsertedModuleGrowsThePanelUpwardAndFadesIn)
{
    stack({ 80, 213 }, 1);
    // Measured in the window, because the module's place within the panel is about to change.
    const double sliderTop = modules[0]->view()->convertRect(modules[0]->view()->bounds(), window.get()).y();
    auto row = panelModule(43);
    panel->insertModule(row, 0, true);
    // The view's alpha already has its final value; the fade exists just as an animation on the
    // layer.
    EXPECT_EQ(row->view()->alpha(), 1) << "fading in";
    ASSERT_NE(row->view()->layer()->animationForKey("opacity"), nullptr);
    settle();
    // The panel's top rises from 587 to 544, and the old module now sits 43 points below it, at
    // 587 again.
    EXPECT_DOUBLE_EQ(modules[0]->view()->convertRect(modules[0]->view()->bounds(), window.get()).y(), sliderTop)
        << "the module below stays where it was";
    EXPECT_DOUBLE_EQ(panelTop(), kScreenHeight - 123);
}

TEST_F(RQCollapsableBottomPanelViewControllerTest, ATapIsReportedButNotWhileThePanelSprings)
{
    stack({ 80, 213 }, 1);
    window->tap({ 187, panelTop() + 20 });
    clock().advance(std::chrono::milliseconds(400));
    runPending();
    EXPECT_EQ(recorder->taps, 1);

    panel->setNumberOfModulesShowing(2, true);
    // The recognizer is switched off for the length of the spring and must come back afterwards,
    // or later taps would be lost.
    EXPECT_FALSE(panel->tapGestureRecognizer()->isEnabled());
    settle();
    EXPECT_TRUE(panel->tapGestureRecognizer()->isEnabled());

    // A drag is never also a tap.
    dragPanel(-150);
    settle();
    EXPECT_EQ(recorder->taps, 1);
}

// A tap on a module's control is the control's: it acts and the panel hears no tap. A tap beside
// it, on the module itself or on a control that only holds others and tells of a changed value
// (a row of options, say), is still the panel's.
TEST_F(RQCollapsableBottomPanelViewControllerTest, ATapOnAModulesControlIsTheControlsAlone)
{
    stack({ 80, 213 }, 1);
    // A control that listens for value changes alone and fills the module, so a tap beside the
    // button lands on a control without being meant for it.
    auto row = platform::Control::create({ 0, 0, 375, 80 });
    int changes = 0;
    row->addTarget(nullptr, [&changes](platform::Control&) { ++changes; }, platform::ControlEvent::ValueChanged);
    modules[0]->view()->addSubview(row);
    auto button = platform::Button::create();
    button->setFrame({ 20, 20, 100, 40 });
    int pressed = 0;
    button->addTarget(nullptr, [&pressed](platform::Control&) { ++pressed; }, platform::ControlEvent::TouchUpInside);
    row->addSubview(button);

    struct Case {
        const char* where;
        platform::Point at;
        // Running totals, as the counters are not reset between cases: the second case expects the
        // one earlier press and no new one.
        int pressed;
        int panelTaps;
    };
    // The button's middle, 50 by 20 in its own 100 by 40 bounds, is converted to window
    // coordinates; the second point is on the same row but to the right of the button.
    const Case cases[] = {
        { "on the button", button->convertPoint({ 50, 20 }, nullptr), 1, 0 },
        { "on the row beside the button", { 300, panelTop() + 40 }, 1, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        window->tap(c.at);
        clock().advance(std::chrono::milliseconds(400));
        runPending();
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(recorder->taps, c.panelTaps);
    }
    // Neither tap may be turned into a value change on the row.
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace tavo::test
