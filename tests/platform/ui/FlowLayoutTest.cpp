/*
 * Checks where a flow layout puts cells, headers and footers, mostly by comparing frames with sums
 * worked out by hand. The fixture joins a data source of item counts, a layout with items of 100
 * by 100 and a collection view 320 wide; a test changes the counts or the layout's settings and
 * reads the frames back through the view. A delegate that answers for some items and sections
 * shows how its answers mix with those settings. The last tests ask the layout itself which
 * elements lie in a rectangle and which changes of bounds make it start again.
 */
#include "UITest.h"

#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"

using namespace platform;

namespace tavo::test {

namespace {

class FlowItems : public CollectionViewDataSource {
public:
    // One entry for each section, holding its number of items. Changing it notifies nobody, so a
    // test calls reloadData() afterwards to have the view ask again.
    std::vector<int> counts { 7 };
    int numberOfSections(CollectionView&) override { return int(counts.size()); }
    int numberOfItemsInSection(CollectionView&, int section) override { return counts[std::size_t(section)]; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& path) override
    {
        return view.dequeueReusableCell("Cell", path);
    }
};

// Answers sizes per item and insets per section where it has them.
class Sizes : public CollectionViewDelegateFlowLayout {
public:
    std::map<IndexPath, Size> itemSizes;
    std::map<int, EdgeInsets> insets;
    std::map<int, double> lineSpacings;
    std::optional<Size> header;
    // An empty answer leaves the choice to the layout, so a test need list only the items that
    // differ; the methods for insets and line spacing work the same way.
    std::optional<Size> sizeForItem(CollectionView&, CollectionViewLayout&, const IndexPath& p) override
    {
        auto it = itemSizes.find(p);
        return it == itemSizes.end() ? std::nullopt : std::optional<Size>(it->second);
    }
    std::optional<EdgeInsets> insetForSection(CollectionView&, CollectionViewLayout&, int s) override
    {
        auto it = insets.find(s);
        return it == insets.end() ? std::nullopt : std::optional<EdgeInsets>(it->second);
    }
    std::optional<double> minimumLineSpacingForSection(CollectionView&, CollectionViewLayout&, int s) override
    {
        auto it = lineSpacings.find(s);
        return it == lineSpacings.end() ? std::nullopt : std::optional<double>(it->second);
    }
    std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&, int) override
    {
        return header;
    }
};

} // namespace

class FlowLayoutTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_flow = std::make_shared<CollectionViewFlowLayout>();
        m_flow->setItemSize({ 100, 100 });
        m_view = CollectionView::create({ 0, 0, 320, 400 }, m_flow);
        m_view->registerCellClass<CollectionViewCell>("Cell");
        m_view->setDataSource(m_items);
        window().addSubview(m_view);
    }

    CollectionViewFlowLayout& flow() { return *m_flow; }
    CollectionView& view() { return *m_view; }
    FlowItems& items() { return *m_items; }
    // Gives an empty rectangle when the layout has no such item, so a missing item fails the
    // comparison instead of stopping the test on a null pointer.
    Rect frameOf(int item, int section = 0)
    {
        auto attributes = view().layoutAttributesForItem(IndexPath::forItem(item, section));
        return attributes ? attributes->frame() : Rect {};
    }
    void setSizes(const std::shared_ptr<Sizes>& sizes)
    {
        // Held here too, so the delegate lives as long as the fixture even after the test drops
        // its own pointer.
        m_sizes = sizes;
        view().setDelegate(sizes);
    }

private:
    std::shared_ptr<CollectionViewFlowLayout> m_flow;
    std::shared_ptr<CollectionView> m_view;
    std::shared_ptr<FlowItems> m_items { std::make_shared<FlowItems>() };
    std::shared_ptr<Sizes> m_sizes;
};

TEST_F(FlowLayoutTest, FillsLinesAndCentresALoneItem)
{
    // Three items of 100 with two gaps of 10 fill the 320 exactly. The seventh is alone on its
    // line and sits in the middle, at (320 - 100) / 2 = 110.
    const Rect expected[] = {
        { 0, 0, 100, 100 },
        { 110, 0, 100, 100 },
        { 220, 0, 100, 100 },
        { 0, 110, 100, 100 },
        { 110, 110, 100, 100 },
        { 220, 110, 100, 100 },
        { 110, 220, 100, 100 },
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frameOf(i), expected[i]);
    }
    EXPECT_EQ(flow().collectionViewContentSize(), (Size { 320, 320 }));
    // Seven items have the indexes 0 to 6, so 7 is the first that does not exist.
    EXPECT_EQ(view().layoutAttributesForItem(IndexPath::forItem(7, 0)), nullptr);
}

TEST_F(FlowLayoutTest, JustifiesLinesWithSpareRoom)
{
    struct Case {
        const char* name;
        Size item;
        double spacing;
        EdgeInsets inset;
        std::vector<double> xs;
    };
    // Spare room goes into the gaps, so the first item touches the left edge and the last the
    // right. Three of 90 leave 50, or 25 a gap: 0, 115, 230. With insets of 20 the line is 280
    // wide; two of 90 leave 100 for the single gap, which puts the second at 20 + 90 + 100 = 210.
    const Case cases[] = {
        { "three of 90", { 90, 40 }, 10, {}, { 0, 115, 230 } },
        { "two of 120", { 120, 40 }, 10, {}, { 0, 200 } },
        { "insets narrow the line", { 90, 40 }, 10, { 0, 20, 0, 20 }, { 20, 210 } },
        { "spacing keeps the third out", { 100, 40 }, 11, {}, { 0, 220 } },
        { "full width", { 320, 40 }, 10, {}, { 0 } },
    };
    items().counts = { 1 };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // As many items as expected positions, so each case fills a single line.
        items().counts = { int(c.xs.size()) };
        view().reloadData();
        flow().setItemSize(c.item);
        flow().setMinimumInteritemSpacing(c.spacing);
        flow().setSectionInset(c.inset);
        for (std::size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_EQ(frameOf(int(i)), (Rect { c.xs[i], c.inset.top, c.item.width, c.item.height }));
    }
}

TEST_F(FlowLayoutTest, SectionsStackWithHeadersInsetsAndFooters)
{
    items().counts = { 2, 1 };
    view().reloadData();
    flow().setItemSize({ 320, 44 });
    flow().setMinimumLineSpacing(1);
    flow().setSectionInset({ 10, 0, 20, 0 });
    // When scrolling is vertical only the height of a header or footer counts: the width is given
    // as 0, and the frames still come out 320 wide.
    flow().setHeaderReferenceSize({ 0, 30 });
    flow().setFooterReferenceSize({ 0, 5 });

    // Section 0: header 0-30, inset to 40, rows 40-84 and 85-129, inset to 149, footer to 154.
    EXPECT_EQ(view()
                  .layoutAttributesForSupplementaryElement(
                      kCollectionElementKindSectionHeader, IndexPath::forItem(0, 0))
                  ->frame(),
        (Rect { 0, 0, 320, 30 }));
    EXPECT_EQ(frameOf(0), (Rect { 0, 40, 320, 44 }));
    EXPECT_EQ(frameOf(1), (Rect { 0, 85, 320, 44 }));
    EXPECT_EQ(view()
                  .layoutAttributesForSupplementaryElement(
                      kCollectionElementKindSectionFooter, IndexPath::forItem(0, 0))
                  ->frame(),
        (Rect { 0, 149, 320, 5 }));
    // The second section starts where the first one's footer ends, at 154, and brings its own
    // header and top inset, which put its row at 194. Row, bottom inset and footer then take the
    // content to 263.
    EXPECT_EQ(frameOf(0, 1), (Rect { 0, 154 + 30 + 10, 320, 44 }));
    EXPECT_EQ(flow().collectionViewContentSize(), (Size { 320, 154 + 30 + 10 + 44 + 20 + 5 }));
}

TEST_F(FlowLayoutTest, DelegateAnswersPerItemAndSection)
{
    items().counts = { 3, 2 };
    view().reloadData();
    auto sizes = std::make_shared<Sizes>();
    // Only item 1 of section 0 gets a size of its own; the others fall back to the layout's 100 by
    // 40.
    sizes->itemSizes = { { IndexPath::forItem(1, 0), { 100, 60 } } };
    sizes->insets = { { 1, { 5, 0, 0, 0 } } };
    sizes->lineSpacings = { { 1, 0 } };
    sizes->header = Size { 0, 0 };
    setSizes(sizes);
    flow().setItemSize({ 100, 40 });

    // Line 0 is 60 thick; the shorter items sit in its middle.
    EXPECT_EQ(frameOf(0), (Rect { 0, 10, 100, 40 }));
    EXPECT_EQ(frameOf(1), (Rect { 110, 0, 100, 60 }));
    EXPECT_EQ(frameOf(2), (Rect { 220, 10, 100, 40 }));
    // Section 0 ends at 60, the height of its tallest item, and the inset of 5 brings the next
    // line to 65. Two items share that line, so they go to its edges, where a lone one would be
    // centred.
    EXPECT_EQ(frameOf(0, 1), (Rect { 0, 65, 100, 40 }));
    EXPECT_EQ(frameOf(1, 1), (Rect { 220, 65, 100, 40 }));
}

TEST_F(FlowLayoutTest, HorizontalScrollingFillsColumns)
{
    flow().setScrollDirection(CollectionViewScrollDirection::Horizontal);
    // Sets the height to 200, which is now the direction that lines fill.
    view().setFrame({ 0, 0, 320, 200 });
    flow().setItemSize({ 50, 50 });
    flow().setHeaderReferenceSize({ 20, 0 });
    // Columns of three (150 of 200 used): the spare 50 shared out, 25 each gap.
    EXPECT_EQ(frameOf(0), (Rect { 20, 0, 50, 50 }));
    EXPECT_EQ(frameOf(1), (Rect { 20, 75, 50, 50 }));
    EXPECT_EQ(frameOf(2), (Rect { 20, 150, 50, 50 }));
    // The next column starts after a width of 50 and a line spacing of 10, so at 80. The seventh
    // item is alone in the third column and centred in it, at (200 - 50) / 2 = 75.
    EXPECT_EQ(frameOf(3), (Rect { 80, 0, 50, 50 }));
    EXPECT_EQ(frameOf(6), (Rect { 140, 75, 50, 50 }));
    EXPECT_EQ(view()
                  .layoutAttributesForSupplementaryElement(
                      kCollectionElementKindSectionHeader, IndexPath::forItem(0, 0))
                  ->frame(),
        (Rect { 0, 0, 20, 200 }));
    EXPECT_EQ(flow().collectionViewContentSize(), (Size { 190, 200 }));
}

TEST_F(FlowLayoutTest, ElementsInRectAreCopiesOfWhatIsThere)
{
    view().layoutIfNeeded();
    // The strip from 105 to 115 misses the first line, which ends at 100, and meets the second,
    // which starts at 110.
    auto inRect = flow().layoutAttributesForElementsInRect({ 0, 105, 320, 10 });
    ASSERT_EQ(inRect.size(), 3u);
    for (auto& attributes : inRect)
        EXPECT_EQ(attributes->indexPath().section, 0);
    EXPECT_EQ(inRect[0]->indexPath(), IndexPath::forItem(3, 0));

    // A layout that handed out its own objects would now give the changed frame to everyone who
    // asks.
    inRect[0]->setFrame({ 1, 2, 3, 4 });
    EXPECT_EQ(frameOf(3), (Rect { 0, 110, 100, 100 })) << "changing a result changes no later answer";
    EXPECT_TRUE(flow().layoutAttributesForElementsInRect({ 0, 101, 320, 8 }).empty()) << "between the lines";
}

TEST_F(FlowLayoutTest, OnlyAResizeAcrossTheScrollingInvalidates)
{
    view().layoutIfNeeded();
    Rect b = view().bounds();
    // Scrolling by 50 and growing along the scrolling both leave the line width at 320, so the
    // lines stay as they are; a width of 300 would break them differently.
    EXPECT_FALSE(flow().shouldInvalidateLayoutForBoundsChange(b.offsetBy(0, 50)));
    EXPECT_FALSE(flow().shouldInvalidateLayoutForBoundsChange({ b.origin, { 320, 900 } }));
    EXPECT_TRUE(flow().shouldInvalidateLayoutForBoundsChange({ b.origin, { 300, 400 } }));

    // Two items of 100 and a gap of 10 fit 210 exactly, so the third moves to the next line.
    view().setFrame({ 0, 0, 210, 400 });
    view().layoutIfNeeded();
    EXPECT_EQ(frameOf(1), (Rect { 110, 0, 100, 100 }));
    EXPECT_EQ(frameOf(2), (Rect { 0, 110, 100, 100 })) << "two to a line now";
}

} // namespace tavo::test
