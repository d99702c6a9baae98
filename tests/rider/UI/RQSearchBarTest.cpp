/*
 * Tests a search bar that wraps the platform's own bar and adds a line below it and a cancel
 * button that slides in from the right. Layout and movement are checked through frames, with the
 * clock advanced to look inside an animation and after it. Events are produced as a user would,
 * with inserted text and taps on the window, and are collected by delegates. The bar must pass
 * itself to the delegate, and it leaves hiding the button and resigning the keyboard to the
 * screen.
 */
#include "rider/UI/RQSearchBar.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQFont.h"

#include "platform/foundation/Locale.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using rider::RQSearchBar;

// Records every event, each as "name:text of the bar's field".
class RecordingSearchDelegate : public rider::RQSearchBarDelegate {
public:
    void searchBarTextDidBeginEditing(RQSearchBar& bar) override { note("begin", bar); }
    void searchBarTextDidChange(RQSearchBar& bar, const std::string& text) override
    {
        // Keeps the text passed in beside the text of the field. A call made before the field was
        // updated would show up as a pair that differs, such as "change:ma|m".
        events.push_back("change:" + text + "|" + bar.searchBar()->text());
    }
    void searchBarDidClickSearch(RQSearchBar& bar) override { note("search", bar); }
    void searchBarDidClickCancel(RQSearchBar& bar) override { note("cancel", bar); }

    std::vector<std::string> events;

private:
    void note(const std::string& name, RQSearchBar& bar) { events.push_back(name + ":" + bar.searchBar()->text()); }
};

// Implements the cancel tap only.
class CancelOnlyDelegate : public rider::RQSearchBarDelegate {
public:
    // Notes the field's text at the moment of the call, which shows whether it was emptied before
    // or after.
    void searchBarDidClickCancel(RQSearchBar& bar) override { cancelTexts.push_back(bar.searchBar()->text()); }
    std::vector<std::string> cancelTexts;
};

class RQSearchBarTest : public tavo::test::KitWindowTest {
protected:
    std::shared_ptr<RQSearchBar> addBar(double width = 320, double height = 46)
    {
        auto bar = RQSearchBar::create({ 0, 20, width, height });
        window().addSubview(bar);
        return bar;
    }

    // The button's frame is relative to the bar, so the bar's y is added to get a window point: 20
    // + 23 = 43 for the default bar. The x needs no shift because addBar() places the bar at 0.
    void tapCancel(const RQSearchBar& bar)
    {
        const auto frame = bar.cancelButton()->frame();
        tap({ frame.midX(), bar.frame().y() + frame.midY() });
    }

    // Built from the localized string and not written out, so the test does not depend on the
    // language it runs in.
    static std::string cancelTitle()
    {
        return platform::Locale::current().uppercaseString(
            rider::RQSharedLocalizationRider()->localizationForStringKey("cancel"));
    }
};

TEST_F(RQSearchBarTest, BuildsTheFieldLineAndHiddenCancelButton)
{
    auto bar = addBar();
    // The field takes 44 points and the line the remaining 2 of the default height of 46.
    EXPECT_EQ(bar->searchBar()->frame(), platform::Rect(0, 0, 320, 44));
    EXPECT_EQ(bar->searchBar()->searchBarStyle(), platform::SearchBarStyle::Minimal);
    EXPECT_TRUE(bar->searchBar()->clipsToBounds());
    EXPECT_EQ(bar->searchBar()->textField()->font(), rider::RQFont::narrowNews14());
    EXPECT_EQ(bar->lineLayer()->frame(), platform::Rect(0, 44, 320, 2));
    EXPECT_TRUE(bar->lineLayer()->contents()) << "the line picture is found";

    const auto title = cancelTitle();
    EXPECT_EQ(bar->cancelButton()->titleForState(platform::ControlState::Normal), title);
    EXPECT_EQ(bar->cancelButton()->style(), 28u);
    // The button is as wide as its measured title plus 20 points.
    const double width = platform::TextLayout::measure(title, rider::RQFont::narrowMedium10()).width + 20;
    const auto button = bar->cancelButton()->frame();
    EXPECT_EQ(button.x(), 320) << "waits just outside the right edge";
    EXPECT_EQ(button.y(), 1);
    EXPECT_EQ(button.height(), 44);
    EXPECT_NEAR(button.width(), width, 0.5) << "aligned to whole device pixels";
}

TEST_F(RQSearchBarTest, CancelButtonSlidesInAndOut)
{
    auto bar = addBar();
    const double buttonWidth = bar->cancelButton()->frame().width();
    // Read before the first move, because the tint is cleared during a move and the checks below
    // need the original.
    const auto tint = bar->searchBar()->tintColor();

    bar->setShowsCancelButton(true, true);
    EXPECT_EQ(bar->searchBar()->tintColor(), platform::Color::clear()) << "no tint while the edge moves";
    // 125 ms must fall inside the move, and the 200 ms after it bring the total to 325, which must
    // be past its end.
    clock().advance(125ms);
    const double halfway = bar->cancelButton()->layer()->presentationLayer()->frame().x();
    EXPECT_GT(halfway, 320 - buttonWidth);
    EXPECT_LT(halfway, 320);
    clock().advance(200ms);
    EXPECT_EQ(bar->searchBar()->tintColor(), tint) << "restored when the move ends";

    // Shown twice: it stays where it is.
    bar->setShowsCancelButton(true, true);
    clock().advance(300ms);
    struct Case {
        const char* when;
        bool shows;
        bool animated;
        double buttonX;
        double fieldWidth;
    };
    // Each row starts from the state the previous one left, so the order matters; the first
    // repeats a show on a button already shown. The field gives up exactly the button's width and
    // gets it back.
    const Case cases[] = {
        { "shown after a repeat", true, false, 320 - buttonWidth, 320 - buttonWidth },
        { "hidden at once", false, false, 320, 320 },
        { "shown at once", true, false, 320 - buttonWidth, 320 - buttonWidth },
        { "hidden animated", false, true, 320, 320 },
    };
    for (const auto& c : cases) {
        bar->setShowsCancelButton(c.shows, c.animated);
        clock().advance(300ms);
        EXPECT_DOUBLE_EQ(bar->cancelButton()->frame().x(), c.buttonX) << c.when;
        EXPECT_DOUBLE_EQ(bar->searchBar()->frame().width(), c.fieldWidth) << c.when;
        // The presentation frame is compared too, so a button still moving after 300 ms would be
        // noticed.
        EXPECT_DOUBLE_EQ(bar->cancelButton()->layer()->presentationLayer()->frame().x(), c.buttonX) << c.when;
        EXPECT_EQ(bar->searchBar()->tintColor(), tint) << c.when;
    }
}

TEST_F(RQSearchBarTest, ForwardsTheFieldsEventsWithItselfAsTheArgument)
{
    auto bar = addBar();
    auto delegate = std::make_shared<RecordingSearchDelegate>();
    bar->setDelegate(delegate);

    EXPECT_TRUE(bar->becomeFirstResponder());
    EXPECT_TRUE(bar->searchBar()->isFirstResponder());
    window().insertText("m");
    window().insertText("a");
    // A newline acts as the Search key: it raises the search event and adds nothing to the text.
    window().insertText("\n");
    // Until it is shown the button lies outside the right edge, where a tap could not reach it. No
    // animation, so its frame is final before the tap.
    bar->setShowsCancelButton(true, false);
    tapCancel(*bar);

    const std::vector<std::string> expected {
        "begin:",
        "change:m|m",
        "change:ma|ma",
        "search:ma",
        "cancel:",
    };
    EXPECT_EQ(delegate->events, expected) << "cancel empties the field before telling";
    EXPECT_TRUE(bar->searchBar()->isFirstResponder()) << "the screen resigns the keyboard, not the bar";
    EXPECT_EQ(bar->cancelButton()->frame().x(), 320 - bar->cancelButton()->frame().width())
        << "the screen hides the button, not the bar";

    EXPECT_TRUE(bar->resignFirstResponder());
    EXPECT_FALSE(bar->searchBar()->isFirstResponder());
}

TEST_F(RQSearchBarTest, ADelegateWithOnlyCancelGetsOnlyCancel)
{
    auto bar = addBar();
    auto delegate = std::make_shared<CancelOnlyDelegate>();
    bar->setDelegate(delegate);
    bar->becomeFirstResponder();
    // Causes change and search events that this delegate does not override; they must pass without
    // harm.
    window().insertText("abc\n");
    bar->setShowsCancelButton(true, false);
    tapCancel(*bar);
    // A single empty entry: cancel was told once, and the field had already lost "abc".
    EXPECT_EQ(delegate->cancelTexts, std::vector<std::string> { "" });
    EXPECT_EQ(bar->searchBar()->text(), "");
}

TEST_F(RQSearchBarTest, PlaceholderIsTheInnerBars)
{
    auto bar = addBar();
    bar->setPlaceholder("Where to?");
    EXPECT_EQ(bar->placeholder(), "Where to?");
    EXPECT_EQ(bar->searchBar()->placeholder(), "Where to?");
}

TEST_F(RQSearchBarTest, FindsTheFirstTextFieldDepthFirst)
{
    auto root = platform::View::create();
    auto branch = platform::View::create();
    auto deep = platform::TextField::create();
    auto sibling = platform::TextField::create();
    branch->addSubview(deep);
    // The branch goes in before the sibling, so a depth-first search finds the deep field first. A
    // search level by level would return the sibling.
    root->addSubview(branch);
    root->addSubview(sibling);
    EXPECT_EQ(RQSearchBar::textFieldInView(*root), deep) << "a descendant of an earlier subview wins";

    auto direct = platform::View::create();
    auto first = platform::TextField::create();
    auto nested = platform::View::create();
    nested->addSubview(platform::TextField::create());
    // Here the field itself comes first, so the nested one must not win.
    direct->addSubview(first);
    direct->addSubview(nested);
    EXPECT_EQ(RQSearchBar::textFieldInView(*direct), first);

    // A view without subviews gives null, so a caller has to expect no field.
    EXPECT_EQ(RQSearchBar::textFieldInView(*platform::View::create()), nullptr);
}

TEST_F(RQSearchBarTest, Looks)
{
    auto bar = addBar();
    bar->setPlaceholder("Search");
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*bar), snapshotFolder(), "search_bar.png");
    // Shown without animation, so the second picture can be taken without moving the clock.
    bar->setShowsCancelButton(true, false);
    bar->searchBar()->setText("Market St");
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*bar), snapshotFolder(), "search_bar_cancel.png");
}

} // namespace
