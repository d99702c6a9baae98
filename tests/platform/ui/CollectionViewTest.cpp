#include "UITest.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

using namespace platform;

namespace tavo::test {

namespace {

// Counts how many cells are built and how often each one is reused, which tells a recycled cell
// from a new one.
class CountingCell : public CollectionViewCell {
public:
    using CollectionViewCell::CollectionViewCell;
    // Shared by all cells and kept between tests, so the fixture's SetUp sets it back to 0.
    static inline int made = 0;
    int reuses { 0 };
    // Takes the place of the inherited constructor with the same parameter, so a cell built from a
    // frame is counted.
    explicit CountingCell(const Rect& frame)
        : CollectionViewCell(frame)
    {
        ++made;
    }
    void prepareForReuse() override
    {
        CollectionViewCell::prepareForReuse();
        ++reuses;
    }
};

// A data source whose answers the tests can change at any time. The view does not hear of a change
// here by itself: a reload or a matching update has to follow.
class Items : public CollectionViewDataSource {
public:
    // One entry per section, holding its number of items; at first a single section of 100.
    std::vector<int> counts { 100 };
    bool headers { false };
    int numberOfSections(CollectionView&) override { return int(counts.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override { return counts[std::size_t(section)]; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& path) override
    {
        return view.dequeueReusableCell("Cell", path);
    }
    std::shared_ptr<CollectionReusableView> viewForSupplementaryElement(
        CollectionView& view, const std::string& kind, const IndexPath& path) override
    {
        if (!headers)
            return nullptr;
        return view.dequeueReusableSupplementaryView(kind, "Header", path);
    }
};

// Writes each delegate call down as text, such as "select 0.4" for item 4 of section 0, so that a
// test can compare the whole order at once. The two flags are the answers to the should-questions.
class CollectionRecorder : public CollectionViewDelegate {
public:
    std::vector<std::string> events;
    bool highlight { true };
    bool select { true };
    bool shouldHighlightItem(CollectionView&, const IndexPath&) override { return highlight; }
    void didHighlightItem(CollectionView&, const IndexPath& p) override { log("highlight", p); }
    void didUnhighlightItem(CollectionView&, const IndexPath& p) override { log("unhighlight", p); }
    bool shouldSelectItem(CollectionView&, const IndexPath&) override { return select; }
    void didSelectItem(CollectionView&, const IndexPath& p) override { log("select", p); }
    void didDeselectItem(CollectionView&, const IndexPath& p) override { log("deselect", p); }
    void log(const char* what, const IndexPath& p)
    {
        events.push_back(std::string(what) + " " + std::to_string(p.section) + "." + std::to_string(p.item));
    }
};

// A flow layout that puts a background behind every section with items, at the back.
class BackgroundLayout : public CollectionViewFlowLayout {
public:
    static constexpr const char* kKind = "BackgroundDecoration";
    int prepared { 0 };
    // The layout itself registers the class for its decoration kind; the data source is not asked
    // for these views.
    BackgroundLayout() { registerDecorationViewClass<CollectionReusableView>(kKind); }
    void prepareLayout() override
    {
        // Counted before the base class does its work, so tests can tell a fresh preparation from
        // a kept layout.
        ++prepared;
        CollectionViewFlowLayout::prepareLayout();
    }
    AttributesList layoutAttributesForElementsInRect(const Rect& rect) override
    {
        auto result = CollectionViewFlowLayout::layoutAttributesForElementsInRect(rect);
        auto view = collectionView();
        // Without a view the loop does not run, and the result is just what the flow layout gave.
        // A section without items yields null attributes and is skipped.
        for (int s = 0; view && s < view->numberOfSections(); ++s) {
            if (auto decoration = layoutAttributesForDecorationView(kKind, IndexPath::forItem(0, s));
                decoration && decoration->frame().intersects(rect))
                result.push_back(decoration);
        }
        return result;
    }
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForDecorationView(
        const std::string& kind, const IndexPath& path) override
    {
        auto view = collectionView();
        // An empty section has no first or last item. Without this check the code below would ask
        // for item -1.
        if (kind != kKind || !view || view->numberOfItemsInSection(path.section) == 0)
            return nullptr;
        auto first = layoutAttributesForItem(IndexPath::forItem(0, path.section));
        auto last = layoutAttributesForItem(
            IndexPath::forItem(view->numberOfItemsInSection(path.section) - 1, path.section));
        auto attributes = CollectionViewLayoutAttributes::forDecorationView(kind, path);
        // The background spans from the first item to the last. For three items on one line that
        // is 0 to 100 joined with 220 to 320, so the full 320 points.
        attributes->setFrame(first->frame().unionWith(last->frame()));
        // Well below the cells, so the background stays behind them; the view hands this value on
        // to the layer's zPosition.
        attributes->setZIndex(-100);
        return attributes;
    }
};

// A layout of its own: every item a 300 x 50 card, 10 apart, one above the other.
class StackLayout : public CollectionViewLayout {
public:
    AttributesList layoutAttributesForElementsInRect(const Rect& rect) override
    {
        AttributesList result;
        auto view = collectionView();
        for (int i = 0; view && i < view->numberOfItemsInSection(0); ++i) {
            // Attributes are built afresh for each question, so this layout keeps no state that
            // would need preparing.
            auto attributes = layoutAttributesForItem(IndexPath::forItem(i, 0));
            if (attributes->frame().intersects(rect))
                result.push_back(attributes);
        }
        return result;
    }
    std::shared_ptr<CollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& path) override
    {
        auto attributes = CollectionViewLayoutAttributes::forCell(path);
        // Each step is 60: a 50 point card and a 10 point gap. Item 1 starts at 10 + 60 = 70.
        attributes->setFrame({ 10, 10 + 60.0 * path.item, 300, 50 });
        // Differs from a cell's usual full opacity, so a test can see that the view applies more
        // than the frame.
        attributes->setAlpha(0.5);
        return attributes;
    }
    Size collectionViewContentSize() override
    {
        auto view = collectionView();
        // Ends 10 points below the last card: three items give 10 + 180 = 190. Without a view the
        // height is 0.
        return { 320, view ? 10 + 60.0 * view->numberOfItemsInSection(0) : 0 };
    }
};

} // namespace

class CollectionViewTest : public UITest {
protected:
    // Registers the cell and header classes before any test lays the view out, since dequeuing an
    // unregistered identifier throws. Data source and delegate are set before the view joins the
    // window.
    void SetUp() override
    {
        UITest::SetUp();
        CountingCell::made = 0;
        m_layout = std::make_shared<BackgroundLayout>();
        m_layout->setItemSize({ 100, 100 });
        m_view = CollectionView::create({ 0, 0, 320, 400 }, m_layout);
        m_view->registerCellClass<CountingCell>("Cell");
        m_view->registerSupplementaryViewClass<CollectionReusableView>(
            kCollectionElementKindSectionHeader, "Header");
        m_view->setDataSource(m_items);
        m_view->setDelegate(m_recorder);
        window().addSubview(m_view);
    }

    CollectionView& view() { return *m_view; }
    BackgroundLayout& layout() { return *m_layout; }
    Items& items() { return *m_items; }
    CollectionRecorder& recorder() { return *m_recorder; }
    // Takes a point in content coordinates, as the frames in the layout are, and converts it to
    // the window coordinates that touches use.
    void tapContent(Point p)
    {
        Point inWindow = view().convertPoint(p, nullptr);
        down(inWindow);
        up(inWindow);
    }

private:
    std::shared_ptr<BackgroundLayout> m_layout;
    std::shared_ptr<CollectionView> m_view;
    std::shared_ptr<Items> m_items { std::make_shared<Items>() };
    std::shared_ptr<CollectionRecorder> m_recorder { std::make_shared<CollectionRecorder>() };
};

TEST_F(CollectionViewTest, OnlyVisibleItemsHaveCellsAndScrollingReusesThem)
{
    view().layoutIfNeeded();
    // Lines of three, 110 apart: lines 0 to 3 reach into the first 400 points.
    EXPECT_EQ(view().indexPathsForVisibleItems().size(), 12u);
    EXPECT_EQ(CountingCell::made, 12);
    // 100 items in threes make 34 lines with 33 gaps between them: 3400 + 330 = 3730 points high.
    EXPECT_EQ(view().contentSize(), (Size { 320, 34 * 100 + 33 * 10 }));
    auto cell = view().cellForItem(IndexPath::forItem(4, 0));
    ASSERT_TRUE(cell);
    // Item 4 is the second item of the second line, so it is one step of 110 to the right and one
    // down.
    EXPECT_EQ(cell->frame(), (Rect { 110, 110, 100, 100 }));

    view().setContentOffset({ 0, 1100 });
    auto visible = view().indexPathsForVisibleItems();
    EXPECT_EQ(visible.front(), IndexPath::forItem(30, 0));
    EXPECT_EQ(visible.size(), 12u);
    EXPECT_EQ(CountingCell::made, 12) << "the items that left lend their cells";
    EXPECT_EQ(view().cellForItem(IndexPath::forItem(4, 0)), nullptr);
    int reuses = 0;
    // The twelve cells on screen are the twelve built at the start, so their reuse counts add up
    // to 12.
    for (auto& c : view().visibleCells())
        reuses += static_cast<CountingCell&>(*c).reuses;
    EXPECT_EQ(reuses, 12);
}

TEST_F(CollectionViewTest, SupplementaryAndDecorationViewsComeAndGo)
{
    items().counts = { 3, 3 };
    items().headers = true;
    // Only the height counts for a view that scrolls vertically; the header takes the view's
    // width, as its 320 point frame below shows.
    layout().setHeaderReferenceSize({ 0, 40 });
    view().reloadData();
    view().layoutIfNeeded();

    auto header = view().supplementaryView(kCollectionElementKindSectionHeader, IndexPath::forItem(0, 1));
    ASSERT_TRUE(header);
    // Section 0 takes 40 points for its header and 100 for its one line, so the second header
    // starts at 140.
    EXPECT_EQ(header->frame(), (Rect { 0, 140, 320, 40 }));
    EXPECT_EQ(header->reuseIdentifier(), "Header");
    auto backgrounds = view().visibleDecorationViews(BackgroundLayout::kKind);
    ASSERT_EQ(backgrounds.size(), 2u);
    EXPECT_EQ(backgrounds[0]->frame(), (Rect { 0, 40, 320, 100 }));
    EXPECT_EQ(backgrounds[0]->layer()->zPosition(), -100);
    // Behind the cells, for touches as for drawing.
    auto& subviews = view().subviews();
    // The place of a view among the subviews, where earlier means further back. For a view that is
    // not there it gives the number of subviews.
    auto position = [&](const View* v) {
        return std::find_if(subviews.begin(), subviews.end(), [&](auto& s) { return s.get() == v; })
            - subviews.begin();
    };
    EXPECT_LT(position(backgrounds[0].get()), position(view().cellForItem(IndexPath::forItem(0, 0)).get()));
    // The point lies on both the background and the first cell; the lookup must answer with the
    // item.
    EXPECT_EQ(view().indexPathForItemAtPoint({ 50, 50 }), IndexPath::forItem(0, 0));

    // An emptied section must lose its background, which leaves only the one of section 0.
    items().counts = { 3, 0 };
    view().reloadData();
    view().layoutIfNeeded();
    EXPECT_EQ(view().visibleDecorationViews(BackgroundLayout::kKind).size(), 1u);
}

TEST_F(CollectionViewTest, DequeueNeedsARegistration)
{
    EXPECT_THROW(view().dequeueReusableCell("Unknown", IndexPath::forItem(0, 0)), std::logic_error);
    // Supplementary views are looked up by kind and identifier, and a missing registration throws
    // here too.
    EXPECT_THROW(view().dequeueReusableSupplementaryView("Kind", "Unknown", IndexPath::forItem(0, 0)),
        std::logic_error);
    auto cell = view().dequeueReusableCell("Cell", IndexPath::forItem(0, 0));
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
}

TEST_F(CollectionViewTest, BatchUpdatesMoveCellsAndCompleteLater)
{
    items().counts = { 6 };
    view().reloadData();
    view().layoutIfNeeded();
    // Kept to prove later that the same cell object moved, instead of a new one being made for its
    // item.
    auto fourth = view().cellForItem(IndexPath::forItem(3, 0));
    view().selectItem(IndexPath::forItem(5, 0), Animated::No, CollectionViewScrollPosition::None);

    bool completed = false;
    // The source must already give the new count when the view checks the update: 6 - 2 + 1 = 5.
    items().counts = { 5 };
    view().performBatchUpdates(
        [&] {
            // Deletions name places before the update, insertions places after it. Old items 2 to
            // 5 become 0 to 3, and the new item lands at 4.
            view().deleteItems({ IndexPath::forItem(0, 0), IndexPath::forItem(1, 0) });
            view().insertItems({ IndexPath::forItem(4, 0) });
        },
        [&](bool finished) { completed = finished; });
    // The completion does not run inside performBatchUpdates, but only once pending work is run.
    EXPECT_FALSE(completed);
    runPending();
    EXPECT_TRUE(completed);

    // Old item 3 is now item 1 and keeps its cell, which moved to the second column of the first
    // line.
    EXPECT_EQ(view().cellForItem(IndexPath::forItem(1, 0)), fourth);
    EXPECT_EQ(fourth->frame(), (Rect { 110, 0, 100, 100 }));
    // The selection follows its item: 5 became 3 because two items before it went away.
    EXPECT_EQ(view().indexPathsForSelectedItems(), (std::vector { IndexPath::forItem(3, 0) }));
    EXPECT_EQ(view().indexPathsForVisibleItems().size(), 5u);
}

TEST_F(CollectionViewTest, InconsistentUpdatesThrow)
{
    items().counts = { 6 };
    view().reloadData();
    view().layoutIfNeeded();
    // The count stays at 6 although an insertion is announced. The view expects 6 + 1 = 7 and has
    // to refuse.
    items().counts = { 6 };
    // Caught by hand, because the text of the message is checked as well as its type.
    try {
        view().insertItems({ IndexPath::forItem(0, 0) });
        ADD_FAILURE() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("invalid number of items in section 0"), std::string::npos)
            << e.what();
    }
    items().counts = { 6, 1 };
    // One section less one leaves none, but the source now reports two.
    EXPECT_THROW(view().deleteSections({ 0 }), std::logic_error);
}

TEST_F(CollectionViewTest, TapsSelectItems)
{
    struct Case {
        const char* name;
        bool multiple;
        bool highlight;
        bool select;
        std::vector<Point> taps;
        std::vector<IndexPath> selected;
    };
    // In the first line, x = 50 hits item 0 and x = 160 hits item 1, which spans 110 to 210. x =
    // 105 falls into the gap between them. In the "no highlight" case selecting is allowed, yet
    // the refused highlight alone already stops it.
    const Case cases[] = {
        { "one", false, true, true, { { 50, 50 } }, { IndexPath::forItem(0, 0) } },
        { "another replaces it", false, true, true, { { 50, 50 }, { 160, 50 } },
            { IndexPath::forItem(1, 0) } },
        { "again keeps it", false, true, true, { { 50, 50 }, { 50, 50 } }, { IndexPath::forItem(0, 0) } },
        { "several", true, true, true, { { 50, 50 }, { 160, 50 } },
            { IndexPath::forItem(0, 0), IndexPath::forItem(1, 0) } },
        { "several, again toggles", true, true, true, { { 50, 50 }, { 50, 50 } }, {} },
        { "no highlight", false, false, true, { { 50, 50 } }, {} },
        { "refused", false, true, false, { { 50, 50 } }, {} },
        { "between items", false, true, true, { { 105, 50 } }, {} },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the selection of the case before, since every case expects to start with nothing
        // selected.
        view().reloadData();
        view().setAllowsMultipleSelection(c.multiple);
        recorder().highlight = c.highlight;
        recorder().select = c.select;
        view().layoutIfNeeded();
        for (auto p : c.taps)
            tapContent(p);
        EXPECT_EQ(view().indexPathsForSelectedItems(), c.selected);
        for (auto& path : c.selected)
            EXPECT_TRUE(view().cellForItem(path)->isSelected());
    }
}

TEST_F(CollectionViewTest, DelegateHearsHighlightThenSelection)
{
    view().layoutIfNeeded();
    tapContent({ 50, 50 });
    // Second column and second line, so this is item 3 + 1 = 4.
    tapContent({ 160, 160 });
    // The highlight ends before the selection changes, and the old item is deselected before the
    // new one is selected.
    EXPECT_EQ(recorder().events,
        (std::vector<std::string> { "highlight 0.0", "unhighlight 0.0", "select 0.0", "highlight 0.4",
            "unhighlight 0.4", "deselect 0.0", "select 0.4" }));
}

TEST_F(CollectionViewTest, ScrollToItemPlacesItWhereAsked)
{
    namespace Position = CollectionViewScrollPosition;
    struct Case {
        unsigned position;
        double offset;
    };
    // Item 30 starts line 10, at 1100 to 1200; the view shows 400 points.
    const Case cases[] = {
        { Position::Top, 1100 },
        { Position::CenteredVertically, 1150 - 200 },
        { Position::Bottom, 1200 - 400 },
        { Position::None, 1200 - 400 },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Goes back to the top for each case. None scrolls just as far as needed, so its result
        // depends on the start: from above, the item comes in at the bottom edge, at 800.
        view().setContentOffset({});
        view().scrollToItem(IndexPath::forItem(30, 0), c.position, Animated::No);
        EXPECT_EQ(view().contentOffset(), (Point { 0, c.offset }));
    }
    // The last item starts at 33 * 110 = 3630, but the view can scroll only to 3730 - 400 = 3330.
    // The offset stops there instead of leaving empty space below.
    view().scrollToItem(IndexPath::forItem(99, 0), Position::Top, Animated::No);
    EXPECT_EQ(view().contentOffset(), (Point { 0, view().maximumContentOffset().y }));
    // Items run from 0 to 99, so 100 is the first index that must throw.
    EXPECT_THROW(
        view().scrollToItem(IndexPath::forItem(100, 0), Position::Top, Animated::No), std::out_of_range);
}

TEST_F(CollectionViewTest, LayoutPreparesOncePerInvalidation)
{
    view().layoutIfNeeded();
    int prepared = layout().prepared;
    view().setContentOffset({ 0, 500 });
    view().layoutIfNeeded();
    EXPECT_EQ(layout().prepared, prepared) << "scrolling keeps the layout";

    // Two invalidations before one layout pass must cost a single preparation.
    layout().invalidateLayout();
    layout().invalidateLayout();
    view().layoutIfNeeded();
    EXPECT_EQ(layout().prepared, prepared + 1);

    // 210 points hold two items and one gap, 100 + 10 + 100, so lines of three no longer fit.
    view().setFrame({ 0, 0, 210, 400 });
    view().layoutIfNeeded();
    EXPECT_EQ(layout().prepared, prepared + 2) << "a narrower view needs new lines";
}

TEST_F(CollectionViewTest, SwappingTheLayoutKeepsTheCells)
{
    items().counts = { 3 };
    view().reloadData();
    view().layoutIfNeeded();
    // Held across the swap to show that the new layout moves existing cells instead of making new
    // ones.
    auto second = view().cellForItem(IndexPath::forItem(1, 0));

    auto stack = std::make_shared<StackLayout>();
    view().setCollectionViewLayout(stack);
    view().layoutIfNeeded();

    EXPECT_EQ(stack->collectionView().get(), &view());
    EXPECT_EQ(view().cellForItem(IndexPath::forItem(1, 0)), second);
    EXPECT_EQ(second->frame(), (Rect { 10, 70, 300, 50 }));
    EXPECT_EQ(second->alpha(), 0.5);
    EXPECT_EQ(view().contentSize(), (Size { 320, 190 }));
    // The new layout offers no decorations, so the backgrounds of the old one have to go.
    EXPECT_TRUE(view().visibleDecorationViews(BackgroundLayout::kKind).empty());
    EXPECT_EQ(view().indexPathForItemAtPoint({ 20, 15 }), IndexPath::forItem(0, 0));
}

} // namespace tavo::test
