/*
 * Checks a title bar's layout, title and logo animations, copying, resetting, delegate calls and
 * looks. The fixture adds bars to a test window and lays them out at once, so frames can be read
 * straight away. Fades are followed by stepping the test clock and reading the presentation layer,
 * because the model values already hold the end state while a fade runs. Taps go in as window
 * points, which equal the bar's own points as the bar lies at the window's origin.
 */
#include "rider/UI/RQTitleBar.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ControlState::Disabled;
using platform::ControlState::Highlighted;
using platform::ControlState::Normal;
using rider::RQTitleBar;
using namespace std::chrono_literals;

// Overrides just the right button's operation, so a tap on the left button meets a delegate that
// has nothing of its own for it. The bars are kept as addresses, to compare which bar sent the
// tap.
class RightOnlyDelegate : public rider::RQTitleBarDelegate {
public:
    std::vector<const RQTitleBar*> rightTaps;
    void rightTitleBarButtonTouchUpInside(RQTitleBar& bar) override { rightTaps.push_back(&bar); }
};

class RQTitleBarTest : public tavo::test::KitWindowTest {
protected:
    // The layout is forced here because the tests read the frames of the bar's parts without
    // waiting for a layout pass. Bars added in one test lie on top of each other.
    std::shared_ptr<RQTitleBar> addBar(double width = 320)
    {
        auto bar = RQTitleBar::create({ 0, 0, width, 10 });
        window().addSubview(bar);
        window().layoutIfNeeded();
        return bar;
    }

    // The opacity on screen at this moment of a fade. The view's own alpha would give the final
    // value as soon as the animation is set up.
    static double shownAlpha(const platform::View& view) { return view.layer()->presentationLayer()->opacity(); }
};

TEST_F(RQTitleBarTest, ANewBarIsEmptyAndKeepsTheLayoutOfItsFirstWidth)
{
    auto bar = addBar();
    EXPECT_EQ(bar->frame(), platform::Rect(0, 0, 320, 64)) << "the height is always the bar's own";
    EXPECT_EQ(bar->backgroundSchema(), RQTitleBar::kBackgroundSchemaPicture);
    EXPECT_TRUE(bar->layer()->contents()) << "the background picture";
    EXPECT_TRUE(bar->title().empty());
    EXPECT_FALSE(bar->showTavoLogo());
    EXPECT_TRUE(bar->delegate().expired());
    // A new bar's buttons exist from the start and are enabled; alpha 0 is what hides them.
    for (const auto& button : { bar->leftButton(), bar->rightButton() }) {
        EXPECT_EQ(button->style(), RQTitleBar::kButtonStyle);
        EXPECT_EQ(button->alpha(), 0);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_FALSE(button->titleForState(Normal));
    }
    EXPECT_EQ(bar->alignmentRectInsets().top, 20);

    // Stretched later: the parts stay where the first width put them, the bottom line follows.
    bar->setFrame({ 0, 0, 400, 64 });
    // The bottom line takes the new width in this layout pass, but the buttons, title and
    // partsWidth() do not change with it.
    window().layoutIfNeeded();
    EXPECT_EQ(bar->leftButton()->frame(), platform::Rect(0, 20, 60, 44));
    // The button still ends at the first width: 320 - 60 = 260, although the bar is now 400 wide.
    EXPECT_EQ(bar->rightButton()->frame(), platform::Rect(260, 20, 60, 44));
    EXPECT_EQ(bar->titleLabel()->frame().x(), 64);
    // The title keeps 64 points free on both sides: 320 - 2 * 64 = 192.
    EXPECT_EQ(bar->titleLabel()->frame().width(), 192);
    // The line is the bar's first subview, and it starts at y 64, just below the bar's own bounds.
    const auto& line = bar->subviews().front();
    EXPECT_EQ(line->frame(), platform::Rect(0, 64, 400, RQTitleBar::shadowHeight()));
    EXPECT_EQ(bar->partsWidth(), 320);

    // Laid out anew for the stretched width, as a screen does for its view's width.
    bar->layOutPartsForWidth(400);
    // Now the parts follow: the right button moves to 400 - 60 = 340 and the title widens to 400 -
    // 128 = 272.
    EXPECT_EQ(bar->partsWidth(), 400);
    EXPECT_EQ(bar->leftButton()->frame(), platform::Rect(0, 20, 60, 44));
    EXPECT_EQ(bar->rightButton()->frame(), platform::Rect(340, 20, 60, 44));
    EXPECT_EQ(bar->titleLabel()->frame().width(), 272);
}

TEST_F(RQTitleBarTest, ItsPartsAreLaidOutByTheWidthItIsMadeWith)
{
    // One sheet holds both bars, one below the other with 8 points after each, so a single picture
    // shows the two widths. The sheet is as wide as the wider bar.
    auto sheet = platform::View::create({ 0, 0, 414, 2 * (RQTitleBar::height() + 8) });
    sheet->setBackgroundColor(rider::RQColor::tavoGrey40());
    double y = 0;
    for (double width : { 320.0, 414.0 }) {
        SCOPED_TRACE(width);
        auto bar = RQTitleBar::create({ 0, y, width, 0 });
        sheet->addSubview(bar);
        sheet->layoutIfNeeded();
        EXPECT_EQ(bar->leftButton()->frame(), platform::Rect(0, 20, 60, 44));
        EXPECT_EQ(bar->rightButton()->frame(), platform::Rect(width - 60, 20, 60, 44)) << "at the right edge";
        const platform::Rect title = bar->titleLabel()->frame();
        EXPECT_EQ(title.x(), 64);
        EXPECT_EQ(title.width(), width - 128) << "centred between the buttons";
        // The logo is found by its place in the list, straight after the bottom line, so a change
        // in the order of the bar's subviews breaks this check.
        const platform::Rect logo = bar->subviews()[1]->frame();
        ASSERT_GT(logo.width(), 0) << "the logo picture";
        EXPECT_NEAR(logo.midX(), width / 2, 0.5) << "centred";
        // The middle of the space from y 20 to y 64 is (64 + 20) / 2 = 42.
        EXPECT_NEAR(logo.midY(), (RQTitleBar::height() + 20) / 2, 0.5) << "in the middle below the status bar";
        EXPECT_EQ(bar->subviews().front()->frame().width(), width) << "the bottom line";

        // Shows logo and buttons for the picture only after the frames have been checked.
        bar->setShowTavoLogo(true, false);
        bar->leftButton()->setTitle("BACK", Normal);
        bar->setLeftButtonVisible(true);
        bar->rightButton()->setTitle("DONE", Normal);
        bar->setRightButtonVisible(true);
        y += RQTitleBar::height() + 8;
    }
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*sheet), snapshotFolder(), "titlebar_widths.png");
}

TEST_F(RQTitleBarTest, AnAnimatedTitleChangeFadesTheOldTitleOutBeforeTheNewOneIn)
{
    auto bar = addBar();
    bar->setTitle("Payment", false);
    bar->setTitle("Receipt", true);
    EXPECT_EQ(bar->title(), "Receipt") << "at once";
    EXPECT_EQ(bar->titleLabel()->text(), "Receipt");

    // During the change a second label carries the old title while titleLabel() already has the
    // new text. It is found as the label among the subviews that is not the bar's own title label.
    const auto fake = std::find_if(bar->subviews().begin(), bar->subviews().end(), [&](const auto& view) {
        auto label = std::dynamic_pointer_cast<platform::Label>(view);
        return label && label != bar->titleLabel();
    });
    ASSERT_NE(fake, bar->subviews().end());
    const auto& oldTitle = **fake;
    EXPECT_EQ(std::dynamic_pointer_cast<platform::Label>(*fake)->text(), "Payment");

    // Shown alpha of the old and the new title after each step of the clock, as [low, high].
    struct Moment {
        const char* when;
        // Counted from the row before, so the steps of 150, 300 and 200 ms land at 150, 450 and
        // 650 ms.
        platform::Duration step;
        // Bounds of 0.05 and 0.95 show that a fade is under way without tying the test to its
        // exact curve; equal bounds ask for an exact value.
        double oldLow, oldHigh, newLow, newHigh;
    };
    const Moment moments[] = {
        { "0.15 s: the old title fading out, the new one waiting", 150ms, 0.05, 0.95, 0, 0 },
        { "0.45 s: the old title gone, the new one fading in", 300ms, 0, 0, 0.05, 0.95 },
        { "0.65 s: done", 200ms, 0, 0, 1, 1 },
    };
    for (const auto& m : moments) {
        clock().advance(m.step);
        EXPECT_GE(shownAlpha(oldTitle), m.oldLow) << m.when;
        EXPECT_LE(shownAlpha(oldTitle), m.oldHigh) << m.when;
        EXPECT_GE(shownAlpha(*bar->titleLabel()), m.newLow) << m.when;
        EXPECT_LE(shownAlpha(*bar->titleLabel()), m.newHigh) << m.when;
    }
}

TEST_F(RQTitleBarTest, AQuickSecondTitleChangeKeepsItsOwnFadeOut)
{
    auto bar = addBar();
    bar->setTitle("Payment", false);
    bar->setTitle("Receipt", true);
    clock().advance(200ms);
    // Comes 200 ms into the first change, while that one's steps are still pending. These must not
    // bring in the title that now waits for its own turn.
    bar->setTitle("Help", true);
    clock().advance(200ms); // the first change's fade-in would be due now
    EXPECT_EQ(shownAlpha(*bar->titleLabel()), 0) << "the new title waits for the old one to fade out";
    // This is 700 ms after the second change, later than the 650 ms by which an animated change is
    // done.
    clock().advance(500ms);
    EXPECT_EQ(shownAlpha(*bar->titleLabel()), 1);
    EXPECT_EQ(bar->titleLabel()->text(), "Help");
}

TEST_F(RQTitleBarTest, TheLogoFadesInBesideTheTitle)
{
    auto bar = addBar();
    bar->setTitle("Payment", false);
    bar->setShowTavoLogo(true, true);
    EXPECT_TRUE(bar->showTavoLogo());
    clock().advance(300ms);
    // The logo is recognised as the first subview whose layer holds a picture. The bar's
    // background picture is on the bar's own layer, so the search does not come across it.
    auto logo = std::find_if(bar->subviews().begin(), bar->subviews().end(),
        [](const auto& view) { return view->layer()->contents() != nullptr; });
    ASSERT_NE(logo, bar->subviews().end());
    EXPECT_EQ(shownAlpha(**logo), 1);
    EXPECT_EQ(shownAlpha(*bar->titleLabel()), 1) << "the title is left as it is";
    EXPECT_EQ(bar->title(), "Payment");
}

TEST_F(RQTitleBarTest, ImitatingCopiesButtonsTitleAndLogoButNotTheSchema)
{
    // The model gets values for several control states, not just Normal, since a copy of the
    // normal state alone would pass for most titles but lose the highlighted and disabled looks.
    auto model = addBar();
    auto right = model->rightButton();
    right->setTitle("Done", Normal);
    right->setTitle("Done!", Highlighted);
    right->setTitleColor(rider::RQColor::redColor(), Disabled);
    right->setBackgroundImage(platform::Image::named("titlebar_icon_down"), Highlighted);
    right->setEnabled(false);
    model->setRightButtonVisible(true);
    model->leftButton()->setTitle("Back", Normal);
    model->setTitle("Receipt", false);
    model->setShowTavoLogo(true, false);

    auto bar = addBar();
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    // Shown beforehand, so that the check on alpha 0 below proves that the hidden state is copied
    // too and is not just left over.
    bar->setLeftButtonVisible(true);
    bar->imitate(model.get());
    EXPECT_EQ(bar->rightButton()->alpha(), 1);
    EXPECT_FALSE(bar->rightButton()->isEnabled());
    EXPECT_EQ(bar->rightButton()->titleForState(Normal), "Done");
    EXPECT_EQ(bar->rightButton()->titleForState(Highlighted), "Done!");
    EXPECT_EQ(bar->rightButton()->titleColorForState(Disabled), rider::RQColor::redColor());
    EXPECT_EQ(bar->rightButton()->backgroundImageForState(Highlighted), right->backgroundImageForState(Highlighted));
    EXPECT_EQ(bar->leftButton()->titleForState(Normal), "Back");
    EXPECT_EQ(bar->leftButton()->alpha(), 0) << "the model's left button is hidden";
    EXPECT_EQ(bar->title(), "Receipt");
    EXPECT_TRUE(bar->showTavoLogo());
    EXPECT_EQ(bar->backgroundSchema(), RQTitleBar::kBackgroundSchemaWhite);

    // Imitating nothing leaves the bar as it was, here with the title copied before.
    bar->imitate(nullptr);
    EXPECT_EQ(bar->title(), "Receipt");
}

TEST_F(RQTitleBarTest, ResetReturnsTheButtonsToTheBarsStyleAndKeepsTheSchema)
{
    auto bar = addBar();
    auto delegate = std::make_shared<RightOnlyDelegate>();
    bar->setDelegate(delegate);
    bar->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    // The button is held across the reset, so the checks below look at the same object that was
    // changed.
    auto right = bar->rightButton();
    right->setStyle(3);
    right->setTitle("Send", Normal);
    right->setTitle("Send", Disabled);
    right->setEnabled(false);
    right->setAccessibilityLabel("Send the message");
    bar->setRightButtonVisible(true);
    bar->setTitle("Messages", false);
    bar->setShowTavoLogo(true, false);
    // Up to here the values that reset() has to put back are moved away from those of a new bar;
    // otherwise the checks would pass without it doing anything.
    bar->setHidden(true);

    bar->reset();
    EXPECT_EQ(right->style(), RQTitleBar::kButtonStyle);
    EXPECT_EQ(right->alpha(), 0);
    EXPECT_FALSE(bar->rightButtonVisible());
    EXPECT_TRUE(right->isEnabled());
    EXPECT_FALSE(right->titleForState(Normal));
    EXPECT_FALSE(right->titleForState(Disabled));
    EXPECT_EQ(right->accessibilityLabel(), "");
    EXPECT_TRUE(bar->title().empty());
    EXPECT_FALSE(bar->showTavoLogo());
    EXPECT_FALSE(bar->isHidden());
    // The local pointer still keeps the delegate alive, so an expired one here means that the bar
    // itself has let go of it.
    EXPECT_TRUE(bar->delegate().expired());
    EXPECT_EQ(bar->backgroundSchema(), RQTitleBar::kBackgroundSchemaWhite);
}

TEST_F(RQTitleBarTest, TapsReachOnlyTheDelegateOperationsThatAreThere)
{
    auto bar = addBar();
    auto delegate = std::make_shared<RightOnlyDelegate>();
    bar->setDelegate(delegate);
    bar->setLeftButtonVisible(true);
    bar->setRightButtonVisible(true);
    // The middle of the left button, which covers x 0 to 60 and y 20 to 64. The right one starts
    // at x 260, so its middle is at 290.
    tap({ 30, 42 });
    EXPECT_TRUE(delegate->rightTaps.empty());
    tap({ 290, 42 });
    EXPECT_EQ(delegate->rightTaps, std::vector<const RQTitleBar*> { bar.get() });

    // Hiding sets the button's alpha to 0, which is enough to keep touches from it; the count
    // stays at 1.
    bar->setRightButtonVisible(false);
    tap({ 290, 42 });
    EXPECT_EQ(delegate->rightTaps.size(), 1U) << "a hidden button gets no touches";
}

TEST_F(RQTitleBarTest, ADoubleTapOnTheShownLogoPostsTheNotification)
{
    auto bar = addBar();
    int posts = 0;
    const platform::Object* sender = nullptr;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        rider::kRQEasterEggNotification, nullptr, [&](const platform::Notification& note) {
            ++posts;
            // Kept just as an address, to compare with the bar below.
            sender = note.sender().get();
        });
    const platform::Point logo { 160, 42 };
    auto doubleTap = [&] {
        tap(logo);
        clock().advance(100ms);
        tap(logo);
        // The pause separates one pair from the next, so that the taps of two pairs are not taken
        // together.
        clock().advance(1s);
    };

    doubleTap();
    EXPECT_EQ(posts, 0) << "a hidden logo gets no touches";

    bar->setShowTavoLogo(true, false);
    doubleTap();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(sender, bar.get());
    doubleTap();
    EXPECT_EQ(posts, 2);
}

TEST_F(RQTitleBarTest, LooksInItsMainStates)
{
    auto logo = addBar();
    logo->setShowTavoLogo(true, false);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*logo), snapshotFolder(), "titlebar_logo.png");

    auto buttons = addBar();
    buttons->setTitle("Payment", false);
    buttons->leftButton()->setTitle("CANCEL", Normal);
    buttons->setLeftButtonVisible(true);
    buttons->rightButton()->setImage(platform::Image::named("close_black"), Normal);
    buttons->setRightButtonVisible(true);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*buttons), snapshotFolder(), "titlebar_title_buttons.png");

    // The three bars cover each other in the window, but each is rendered by itself, so the others
    // do not get into its picture.
    auto white = addBar();
    white->setBackgroundSchema(RQTitleBar::kBackgroundSchemaWhite);
    // The title has 320 - 128 = 192 points, so this text shows how the bar deals with one that
    // does not fit.
    white->setTitle("A title too long for the middle of the bar", false);
    white->rightButton()->setTitle("DONE", Normal);
    white->setRightButtonVisible(true);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*white), snapshotFolder(), "titlebar_white.png");
}

} // namespace
