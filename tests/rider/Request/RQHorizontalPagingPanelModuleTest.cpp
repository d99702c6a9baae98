/*
 * Sends touches through the window to a horizontal pager and checks the current page, what the
 * delegate was told and the x offset, which at rest is minus the page number times the page width.
 * The page number changes when the finger lifts, but the resting offset is read only after
 * settle() has moved the clock on. The last test runs the product card pager through the same
 * fixture.
 */
#include "rider/Request/RQHorizontalPagingPanelModule.h"

#include "ProductPanelTestSupport.h"
#include "ProductPickerTestSupport.h"
#include "rider/Developer/RQProductViewTempDemoView.h"
#include "rider/Request/RQProductViewPagingPanelModule.h"
#include "rider/Request/RQVehicleViewGroup.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavo::test {
namespace {

using platform::TouchPhase;
using rider::RQHorizontalPagingPanelModule;

class PageRecorder : public rider::RQHorizontalPagingPanelModuleDelgate {
public:
    void horizontalPagingPanelModuleDidChangeToPageNumber(RQHorizontalPagingPanelModule&, std::size_t page) override
    {
        pages.push_back(page);
    }
    std::vector<std::size_t> pages;
};

constexpr double kPagerTop = 400;
constexpr double kPageWidth = 375;

class RQHorizontalPagingPanelModuleTest : public ProductPickerTest {
protected:
    void TearDown() override
    {
        // The pager is released before the base fixture tears down its own state.
        pager.reset();
        ProductPickerTest::TearDown();
    }
    // The caller gets the module's own type back, for members the base lacks, while `pager` holds
    // the same object for the shared helpers.
    template <class Module>
    std::shared_ptr<Module> show(std::shared_ptr<Module> module)
    {
        module->view()->setFrame({ 0, kPagerTop, kPageWidth, 213 });
        window->addSubview(module->view());
        module->setDelegate(recorder);
        pager = module;
        return module;
    }
    void makePager(std::size_t pages)
    {
        show(RQHorizontalPagingPanelModule::create());
        RQHorizontalPagingPanelModule::Pages views;
        for (std::size_t i = 0; i < pages; ++i)
            views.push_back(platform::View::create());
        pager->setPages(views);
    }
    void settle()
    {
        clock().advance(std::chrono::seconds(2));
        runPending();
    }
    double firstPageX() const { return pager->pages().front()->frame().x(); }

    std::shared_ptr<RQHorizontalPagingPanelModule> pager;
    std::shared_ptr<PageRecorder> recorder { std::make_shared<PageRecorder>() };
};

TEST_F(RQHorizontalPagingPanelModuleTest, TheReleaseGoesOnePageOnOneBackOrSpringsBack)
{
    struct Case {
        const char* what;
        std::size_t from;
        double dx;
        bool holdStill;
        std::size_t to;
    };
    const Case cases[] = {
        { "a flick left goes on", 0, -150, false, 1 },
        { "a flick right goes back", 1, 150, false, 0 },
        { "past the last page it springs back", 2, -150, false, 2 },
        { "before the first page it springs back", 0, 150, false, 0 },
        { "without speed it stays, however far", 1, -300, true, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        makePager(3);
        pager->setPageNumber(c.from, false);
        // Going to the starting page may itself be told to the delegate, so the record is emptied
        // before the drag.
        recorder->pages.clear();
        // The finger starts at 187, the middle of the page. In the last case it covers 300 of 375
        // points, four fifths of a page, yet holding still before the lift leaves no speed and so
        // no page change.
        dragOnWindow(*window, clock(), { 187, kPagerTop + 100 }, { c.dx, 0 }, TouchPhase::Ended, c.holdStill);
        EXPECT_EQ(pager->currentPageNumber(), c.to);
        EXPECT_EQ(recorder->pages, c.to == c.from ? std::vector<std::size_t> {} : std::vector<std::size_t> { c.to });
        settle();
        EXPECT_DOUBLE_EQ(pager->currentXOffset(), -kPageWidth * static_cast<double>(c.to));
        EXPECT_DOUBLE_EQ(firstPageX(), pager->currentXOffset());
        // The window would otherwise keep this view in the same place when the next case adds its
        // own pager.
        pager->view()->removeFromSuperview();
    }
}

TEST_F(RQHorizontalPagingPanelModuleTest, PagesSitSideBySideAndFollowTheFinger)
{
    makePager(3);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(pager->pages()[i]->frame(), (platform::Rect { kPageWidth * static_cast<double>(i), 0, kPageWidth, 213 }));
    // Stopping at Moved keeps the finger down, so the page can be read in mid-drag. The cancel is
    // then sent at 200, where the finger is: 300 - 100.
    dragOnWindow(*window, clock(), { 300, kPagerTop + 100 }, { -100, 0 }, TouchPhase::Moved);
    EXPECT_DOUBLE_EQ(firstPageX(), -100);
    window->sendTouch(0, TouchPhase::Cancelled, { 200, kPagerTop + 100 });
    settle();
    EXPECT_DOUBLE_EQ(firstPageX(), 0) << "a cancelled drag settles on a page";
}

TEST_F(RQHorizontalPagingPanelModuleTest, TheCurrentPageAgainTellsNothingButResetsTheOffset)
{
    makePager(3);
    pager->setCurrentXOffset(-40);
    // Page 0 is already current, so this only undoes the stray -40; the offset reads 0 without the
    // clock moving, although animation was asked for.
    pager->setPageNumber(0, true);
    EXPECT_TRUE(recorder->pages.empty());
    EXPECT_DOUBLE_EQ(pager->currentXOffset(), 0);
    const auto pages = pager->pages();
    pager->setPages(pages);
    EXPECT_EQ(pager->view()->subviews().size(), 3u) << "the same pages are not added twice";
}

// The card pager following the product slider is tested with the panel that joins the two.
TEST_F(RQHorizontalPagingPanelModuleTest, TheCardPagerMakesAPagePerStopAndGoesToTheSelectedStop)
{
    auto cards = show(rider::RQProductViewPagingPanelModule::create());
    auto groups = rider::RQVehicleViewGroup::groupsFromOrderedVehicleViews(
        { product(1, "Everyday Car"), product(2, "Black"), product(3, "XL") }, 0);
    cards->setOrderedVehicleViewGroups(groups);
    ASSERT_EQ(cards->pages().size(), 3u);
    // The cast is unchecked, so it relies on the card pages being of this view type. The space in
    // the product's name becomes an underscore in the image name.
    EXPECT_EQ(std::static_pointer_cast<rider::RQProductViewTempDemoView>(cards->pages()[0])->imageName(),
        "detailview_Everyday_Car.png");

    dragOnWindow(*window, clock(), { 300, kPagerTop + 100 }, { -60, 0 }, TouchPhase::Moved);
    EXPECT_TRUE(cards->panning());
    EXPECT_DOUBLE_EQ(cards->currentXOffset(), -60);
    window->sendTouch(0, TouchPhase::Ended, { 240, kPagerTop + 100 });
    EXPECT_FALSE(cards->panning());

    // Group IDs are strings; product 3 is the third stop, hence page index 2.
    cards->setSelectedVehicleViewGroupID("3");
    EXPECT_EQ(cards->currentPageNumber(), 2u);
}

} // namespace
} // namespace tavo::test
