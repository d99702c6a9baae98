/*
 * Checks a page control's dot layout, its current page, its assistive adjustment and its drawing.
 * Layout and page limits are read straight from views that are in no window, adjustment is
 * followed through a recording delegate, and drawing is compared with stored pictures.
 */
#include "rider/UI/RQPageControlView.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Accessibility.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::Rect;
using rider::RQPageControlView;

// Notes the page it is told and, at the same moment, the page the view reports. Equal lists
// therefore prove that the view had changed before it called the delegate.
class RecordingPageDelegate : public rider::RQPageControlViewDelegate {
public:
    void pageControlViewDidSelectPage(RQPageControlView& view, std::size_t page) override
    {
        selected.push_back(page);
        shownWhenTold.push_back(view.currentPage());
    }
    std::vector<std::size_t> selected;
    std::vector<std::size_t> shownWhenTold;
};

class RQPageControlViewTest : public tavo::test::KitWindowTest { };

// The dots and the gaps between them are centred as one block. In the row, three dots of 3 and two
// gaps of 2 take 13 of 100, so the first starts at 43.5 and the next 5 further on. In the column,
// two dots of 6 and a gap of 4 take 16, which gives 42 and 52.
TEST_F(RQPageControlViewTest, DotsAreCentredAlongTheRowOrColumn)
{
    RQPageControlView row({ 0, 0, 100, 10 });
    row.setNumberOfPages(3);
    EXPECT_EQ(row.dotRects(), (std::vector<Rect> { { 43.5, 3.5, 3, 3 }, { 48.5, 3.5, 3, 3 }, { 53.5, 3.5, 3, 3 } }));

    RQPageControlView column({ 0, 0, 10, 100 });
    column.setDirection(1);
    column.setNumberOfPages(2);
    column.setDotRadius(3);
    column.setDotSpacing(4);
    EXPECT_EQ(column.dotRects(), (std::vector<Rect> { { 2, 42, 6, 6 }, { 2, 52, 6, 6 } }));

    RQPageControlView empty({ 0, 0, 100, 10 });
    EXPECT_TRUE(empty.dotRects().empty());
}

TEST_F(RQPageControlViewTest, CurrentPageIsCappedAtTheLastPage)
{
    struct Case {
        std::size_t pages;
        std::size_t set;
        // With no pages there is no last page to cap at, so 3 stays 3; with five pages, 7 becomes
        // 4.
        std::size_t stored;
    } cases[] = { { 5, 7, 4 }, { 5, 2, 2 }, { 1, 3, 0 }, { 0, 3, 3 } };
    for (const auto& c : cases) {
        RQPageControlView view({ 0, 0, 100, 10 });
        view.setNumberOfPages(c.pages);
        view.setCurrentPage(c.set);
        EXPECT_EQ(view.currentPage(), c.stored) << c.pages << " pages, set " << c.set;
    }
}

TEST_F(RQPageControlViewTest, AssistiveAdjustmentNeedsADelegateAndStaysInRange)
{
    RQPageControlView view({ 0, 0, 100, 10 });
    view.setNumberOfPages(3);
    view.setCurrentPage(1);
    EXPECT_FALSE(view.isAccessibilityElement());
    view.accessibilityIncrement();
    EXPECT_EQ(view.currentPage(), 1U) << "no delegate: ignored";

    auto delegate = std::make_shared<RecordingPageDelegate>();
    view.setDelegate(delegate);
    EXPECT_TRUE(view.isAccessibilityElement());
    EXPECT_EQ(view.accessibilityTraits(), platform::AccessibilityTrait::Adjustable);
    // The spoken value counts from one, so the stored page 1 reads as page 2.
    EXPECT_EQ(view.accessibilityValue(), "Page 2 of 3");

    // From page 1 the first increment reaches 2 and the second has nowhere to go. Of the three
    // decrements, two move and the last stops at 0, which leaves three notifications for five
    // calls.
    view.accessibilityIncrement();
    view.accessibilityIncrement();
    EXPECT_EQ(view.currentPage(), 2U);
    view.accessibilityDecrement();
    view.accessibilityDecrement();
    view.accessibilityDecrement();
    EXPECT_EQ(view.currentPage(), 0U);
    EXPECT_EQ(delegate->selected, (std::vector<std::size_t> { 2, 1, 0 })) << "only real steps are told";
    EXPECT_EQ(delegate->shownWhenTold, delegate->selected) << "the page is set before the delegate hears";

    // The view does not keep its delegate alive, so releasing the test's pointer is enough to end
    // adjustment.
    delegate.reset();
    EXPECT_FALSE(view.isAccessibilityElement()) << "a released delegate no longer counts";
}

TEST_F(RQPageControlViewTest, LooksLikeDotsWithAndWithoutOutline)
{
    auto view = std::make_shared<RQPageControlView>(Rect { 0, 0, 80, 16 });
    view->setBackgroundColor(rider::RQColor::tavoGrey20());
    view->setNumberOfPages(5);
    view->setCurrentPage(1);
    view->setDotRadius(4);
    view->setDotSpacing(6);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*view), snapshotFolder(), "page_control.png");
    view->setShadowColor(rider::RQColor::blackColor());
    // The view has been rendered once already, so a redraw is requested before the outlined
    // picture is taken.
    view->setNeedsDisplay();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*view), snapshotFolder(), "page_control_outlined.png");
}

} // namespace
