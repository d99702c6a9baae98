/*
 * Tests a collection list that wraps an inner collection view, together with its layout and its
 * section headers. Two data sources drive it: one supplies only the required operations, to reveal
 * the list's defaults, and the other answers from plain fields and records the calls it gets.
 * Fields must be set before the list is built, or be followed by a reload, because building it
 * already runs a layout. Checks then read layout attributes, inner views or the recorded calls.
 * Panels behind grouped sections, header sizes and fonts, selection and scrolling are covered, and
 * snapshots compare the finished look.
 */
#include "rider/UI/RQCollectionHeaderView.h"
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQCollectionViewLayout.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "support/Taps.h"
#include "KitSnapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

namespace {

using platform::EdgeInsets;
using platform::IndexPath;
using platform::Rect;
using platform::Size;
using rider::RQCollectionHeaderView;
using rider::RQCollectionView;
using rider::RQCollectionViewLayout;

// Used for both the header's layout attributes and its view, so the two lookups in a test refer to
// the same element.
constexpr const char* kHeaderKind = platform::kCollectionElementKindSectionHeader;

// Only the required operation: everything else takes the list's defaults.
class CountsOnly : public rider::RQCollectionViewDataSource {
public:
    explicit CountsOnly(int items)
        : m_items(items)
    {
    }
    // The same count is returned for whatever section is asked for; the number of sections is left
    // to the list.
    int collectionViewNumberOfItemsInSection(RQCollectionView&, int) override { return m_items; }
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView& list, const IndexPath& path) override
    {
        // "Row" has to be registered on the list before it first lays out.
        return list.dequeueReusableCellWithIdentifier("Row", path);
    }

private:
    int m_items;
};

// Sections of given sizes, with titles and header styles by section; records what it is told.
class ListScreen : public rider::RQCollectionViewDataSource, public rider::RQCollectionViewDelegateFlowLayout {
public:
    // Item count by section, and the vector's length is the number of sections. A zero makes an
    // empty section, which the panel tests rely on.
    std::vector<int> items { 1 };
    // A section without an entry has no title at all, which is kept distinct from one whose title
    // is an empty string.
    std::map<int, std::string> titles;
    std::map<int, int> headerStyles;
    // While unset, this and the next two fields answer nullopt, which leaves the decision to the
    // list.
    std::optional<Size> itemSize;
    std::optional<double> lineSpacing;
    std::optional<bool> shouldSelect;
    // Index paths in the order the list reported them; taps that were refused must leave it empty.
    std::vector<IndexPath> selected;
    int scrolls { 0 };
    // Addresses of the list and layout passed to the callbacks. They are only compared, never
    // followed, so untyped pointers are enough.
    std::vector<const void*> namedViews;
    std::vector<const void*> namedLayouts;

    int collectionViewNumberOfItemsInSection(RQCollectionView& list, int section) override
    {
        namedViews.push_back(&list);
        return items.at(static_cast<std::size_t>(section));
    }
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView& list, const IndexPath& path) override
    {
        auto cell = list.dequeueReusableCellWithIdentifier("Row", path);
        cell->setBackgroundColor(rider::RQColor::whiteColor());
        return cell;
    }
    std::optional<int> numberOfSectionsInCollectionView(RQCollectionView&) override
    {
        return static_cast<int>(items.size());
    }
    std::optional<std::string> collectionViewTitleForHeaderInSection(RQCollectionView&, int section) override
    {
        auto found = titles.find(section);
        return found == titles.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::optional<int> collectionViewStyleForHeaderInSection(RQCollectionView&, int section) override
    {
        auto found = headerStyles.find(section);
        // An absent entry gives style 0 here and not nullopt, unlike the title lookup above.
        return found == headerStyles.end() ? 0 : found->second;
    }
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView& list, RQCollectionViewLayout& layout, const IndexPath&) override
    {
        // Recorded so that a test can tell whether the screen was handed the wrapping list or the
        // inner collection view.
        namedViews.push_back(&list);
        namedLayouts.push_back(&layout);
        return itemSize;
    }
    std::optional<bool> collectionViewShouldSelectItemAtIndexPath(RQCollectionView&, const IndexPath&) override
    {
        return shouldSelect;
    }
    void collectionViewDidSelectItemAtIndexPath(RQCollectionView&, const IndexPath& path) override
    {
        selected.push_back(path);
    }
    void collectionViewDidScroll(RQCollectionView&) override { ++scrolls; }
    std::optional<double> collectionViewLayoutMinimumLineSpacingForSectionAtIndex(
        RQCollectionView&, RQCollectionViewLayout&, int) override
    {
        return lineSpacing;
    }
};

class RQCollectionViewTest : public tavo::test::PlatformTest {
protected:
    // Lays the list out before returning, so the screen's fields must be ready by then. The caller
    // has to keep screen alive: the list does not own it, and releasing it empties the list at the
    // next reload.
    std::shared_ptr<RQCollectionView> makeList(int style, const std::shared_ptr<ListScreen>& screen, Size size = { 375, 400 })
    {
        auto list = RQCollectionView::create({ 0, 0, size.width, size.height }, style);
        // The cells start with an empty rectangle because the layout gives them their frames.
        list->registerClass("Row", [] { return std::make_shared<platform::CollectionViewCell>(Rect {}); });
        list->setDataSource(screen);
        list->setDelegate(screen);
        list->layoutIfNeeded();
        return list;
    }

    // Collects the frames of the panels now on screen, sorted from top to bottom. In a vertical
    // list that is section order, so the result can be compared with an expected vector whatever
    // order the views come in.
    static std::vector<Rect> backgroundFrames(RQCollectionView& list)
    {
        std::vector<Rect> frames;
        for (const auto& view : list.collectionView()->visibleDecorationViews("BackgroundDecoration")) {
            frames.push_back(view->frame());
        }
        std::sort(frames.begin(), frames.end(), [](const Rect& a, const Rect& b) { return a.y() < b.y(); });
        return frames;
    }
};

TEST_F(RQCollectionViewTest, LayoutMetricsFollowTheListStyle)
{
    using platform::CollectionViewScrollDirection;
    // An untouched flow layout supplies the platform's own values, so the expectations for styles
    // that leave a metric alone need no fixed numbers.
    platform::CollectionViewFlowLayout defaults;
    struct Case {
        int style;
        double lineSpacing;
        double itemSpacing;
        EdgeInsets inset;
        CollectionViewScrollDirection direction;
    };
    // Style 1 sets line spacing, inset and direction but leaves item spacing at the default. Style
    // 4 keeps all the defaults, and style 3 is the one that scrolls sideways.
    const Case cases[] = {
        { 0, 0, 0, {}, CollectionViewScrollDirection::Vertical },
        { 1, 0.5, defaults.minimumInteritemSpacing(), { 15, 15, 0, 15 }, CollectionViewScrollDirection::Vertical },
        { 2, 12.5, 15, { 0, 15, 0, 15 }, CollectionViewScrollDirection::Vertical },
        { 3, 0, 0, {}, CollectionViewScrollDirection::Horizontal },
        { 4, defaults.minimumLineSpacing(), defaults.minimumInteritemSpacing(), defaults.sectionInset(),
            CollectionViewScrollDirection::Vertical },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto layout = RQCollectionViewLayout::create(c.style);
        EXPECT_EQ(layout->minimumLineSpacing(), c.lineSpacing);
        EXPECT_EQ(layout->minimumInteritemSpacing(), c.itemSpacing);
        EXPECT_EQ(layout->sectionInset(), c.inset);
        EXPECT_EQ(layout->scrollDirection(), c.direction);
    }
}

TEST_F(RQCollectionViewTest, GroupedListPutsAPanelBehindEachSectionWithItems)
{
    auto screen = std::make_shared<ListScreen>();
    // The empty section sits between two filled ones, so a panel wrongly made for it, or one
    // shifted to the wrong section, would show.
    screen->items = { 2, 0, 1 };
    screen->itemSize = Size { 345, 45 };
    auto list = makeList(1, screen);
    auto& layout = *list->flowLayout();

    auto first = layout.layoutAttributesForItem(IndexPath::forItem(0, 0))->frame();
    auto single = layout.layoutAttributesForItem(IndexPath::forItem(0, 2))->frame();
    ASSERT_EQ(first, Rect(15, 15, 345, 45));

    auto panel = layout.layoutAttributesForDecorationView("BackgroundDecoration", IndexPath::forItem(0, 0));
    ASSERT_TRUE(panel);
    // The panel reaches half a point beyond the cells on each side: 15 - 0.5 = 14.5, and 345 + 1 =
    // 346 wide. Its height is two 45-point cells, the 0.5 line between them and 1 extra, 91.5 in
    // total.
    EXPECT_EQ(panel->frame(), Rect(14.5, 14.5, 346, 45 + 0.5 + 45 + 1)) << "half a point beyond two cells";
    // A negative index keeps the panel behind the cells, which would otherwise be covered by it.
    EXPECT_EQ(panel->zIndex(), -100);
    auto lone = layout.layoutAttributesForDecorationView("BackgroundDecoration", IndexPath::forItem(0, 2));
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->frame(), Rect(single.x() - 0.5, single.y() - 0.5, 346, 46)) << "one point larger than the item";

    EXPECT_FALSE(layout.layoutAttributesForDecorationView("BackgroundDecoration", IndexPath::forItem(0, 1)))
        << "the empty section has no panel";
    // Asking for an unknown decoration kind gives nothing, even at an index path that does have a
    // panel.
    EXPECT_FALSE(layout.layoutAttributesForDecorationView("Other", IndexPath::forItem(0, 0)));
    // The views on screen have to agree with the attributes queried above, and two frames mean
    // that the empty section added none.
    EXPECT_EQ(backgroundFrames(*list), (std::vector<Rect> { panel->frame(), lone->frame() }));

    auto background = list->collectionView()->visibleDecorationViews("BackgroundDecoration").at(0);
    EXPECT_EQ(background->backgroundColor(), rider::RQColor::tavoGrey80());
    EXPECT_EQ(background->layer()->cornerRadius(), 3);
    EXPECT_EQ(background->layer()->borderWidth(), platform::Screen::main().hairlineWidth());
    EXPECT_EQ(background->layer()->borderColor(), rider::RQColor::tavoGrey80());
    EXPECT_DOUBLE_EQ(background->layer()->shadowOpacity(), 0.1);
    EXPECT_EQ(background->layer()->shadowOffset(), Size(0, 1));
}

TEST_F(RQCollectionViewTest, PanelsAreRebuiltOnEveryPass)
{
    auto screen = std::make_shared<ListScreen>();
    screen->items = { 1 };
    screen->itemSize = Size { 345, 45 };
    auto list = makeList(1, screen);
    // The first layout has already made a panel for this section. After the reload it has to be
    // gone, so panels kept from an earlier pass must be cleared before new ones are computed.
    screen->items = { 0 };
    list->reloadData();
    list->layoutIfNeeded();
    EXPECT_FALSE(list->flowLayout()->layoutAttributesForDecorationView("BackgroundDecoration", IndexPath::forItem(0, 0)));
    EXPECT_TRUE(backgroundFrames(*list).empty());
}

TEST_F(RQCollectionViewTest, OtherStylesPlaceExactlyWhatTheFlowLayoutPlaces)
{
    for (int style : { 0, 2, 3 }) {
        SCOPED_TRACE(style);
        auto screen = std::make_shared<ListScreen>();
        screen->items = { 3, 2 };
        screen->itemSize = Size { 100, 40 };
        screen->titles = { { 0, "Title" } };
        auto list = makeList(style, screen);
        auto& layout = *list->flowLayout();
        // Large enough to take in the few small items laid out here, in either scroll direction.
        Rect everything { 0, 0, 2000, 2000 };
        auto ours = layout.layoutAttributesForElementsInRect(everything);
        // The qualified name calls the base class version directly, past any override, on the same
        // layout object. That gives the plain flow result to compare with.
        auto flow = layout.platform::CollectionViewFlowLayout::layoutAttributesForElementsInRect(everything);
        // An assertion, because the loop indexes both vectors with one counter.
        ASSERT_EQ(ours.size(), flow.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            EXPECT_EQ(ours[i]->frame(), flow[i]->frame());
            EXPECT_NE(ours[i]->representedElementCategory(), platform::CollectionElementCategory::DecorationView);
        }
        EXPECT_TRUE(backgroundFrames(*list).empty());
    }
}

TEST_F(RQCollectionViewTest, MissingOperationsTakeTheListsDefaults)
{
    auto source = std::make_shared<CountsOnly>(2);
    auto list = RQCollectionView::create({ 0, 0, 375, 400 }, 1);
    list->registerClass("Row", [] { return std::make_shared<platform::CollectionViewCell>(Rect {}); });
    // No delegate is set, so the size, selection, spacing, inset and header answers below can come
    // only from the list.
    list->setDataSource(source);
    list->layoutIfNeeded();
    auto& inner = *list->collectionView();
    auto& layout = *list->flowLayout();

    EXPECT_EQ(inner.numberOfSections(), 1);
    EXPECT_EQ(list->numberOfItemsInSection(0), 2);
    EXPECT_EQ(list->sizeForItem(inner, layout, IndexPath::forItem(0, 0)), Size(0, 0)) << "zero-sized items";
    EXPECT_TRUE(list->shouldSelectItem(inner, IndexPath::forItem(0, 0)));
    // Line spacing and inset match the metrics of list style 1, while item spacing is compared
    // with the layout's own value.
    EXPECT_EQ(list->minimumLineSpacingForSection(inner, layout, 0), 0.5);
    EXPECT_EQ(list->minimumInteritemSpacingForSection(inner, layout, 0), layout.minimumInteritemSpacing());
    EXPECT_EQ(list->insetForSection(inner, layout, 0), EdgeInsets(15, 15, 0, 15));
    EXPECT_EQ(list->referenceSizeForHeaderInSection(inner, layout, 0), Size(0, 0)) << "no title, no header";
}

TEST_F(RQCollectionViewTest, DelegateAnswersWinAndEveryCallNamesTheWrapper)
{
    auto screen = std::make_shared<ListScreen>();
    screen->items = { 3 };
    screen->itemSize = Size { 375, 45 };
    // Style 0 has no line spacing of its own, so 10 can come only from the delegate. The second
    // row then starts at 45 + 10 = 55.
    screen->lineSpacing = 10;
    screen->shouldSelect = false;
    auto list = makeList(0, screen);
    auto& layout = *list->flowLayout();
    EXPECT_EQ(layout.layoutAttributesForItem(IndexPath::forItem(1, 0))->frame(), Rect(0, 55, 375, 45));
    EXPECT_FALSE(list->shouldSelectItem(*list->collectionView(), IndexPath::forItem(0, 0)));
    // On screen, a tap on a row the screen refuses selects nothing; once it agrees, the row.
    auto window = platform::Window::create(Rect { 0, 0, 375, 667 });
    // The taps that follow are made with the list in a visible key window.
    window->addSubview(list);
    window->makeKeyAndVisible();
    // The tap has to be delivered even though the row refuses selection; otherwise the empty
    // record below would prove nothing.
    ASSERT_TRUE(tavo::test::tapItem(*list->collectionView(), IndexPath::forItem(2, 0)));
    EXPECT_TRUE(screen->selected.empty());
    screen->shouldSelect = true;
    ASSERT_TRUE(tavo::test::tapItem(*list->collectionView(), IndexPath::forItem(2, 0)));
    EXPECT_EQ(screen->selected, (std::vector<IndexPath> { IndexPath::forItem(2, 0) }));
    list->setContentOffset({ 0, 10 });
    // Exactly one report for one change of offset, which also means that layout and taps before it
    // counted no scroll.
    EXPECT_EQ(screen->scrolls, 1);

    // An empty record would let the loop below pass without checking anything.
    ASSERT_FALSE(screen->namedViews.empty());
    for (const void* named : screen->namedViews) {
        EXPECT_EQ(named, list.get());
    }
    for (const void* named : screen->namedLayouts) {
        EXPECT_EQ(named, list->flowLayout().get());
    }
}

TEST_F(RQCollectionViewTest, ReleasedDataSourceAndDelegateLeaveAnEmptyQuietList)
{
    auto screen = std::make_shared<ListScreen>();
    screen->items = { 2 };
    screen->itemSize = Size { 375, 45 };
    auto list = makeList(1, screen);
    ASSERT_EQ(list->collectionView()->visibleCells().size(), 2U);
    // Drops the last strong reference held by the test. If the list owned its data source or
    // delegate, the two cells would still be there after the reload.
    screen.reset();
    list->reloadData();
    list->layoutIfNeeded();
    EXPECT_TRUE(list->collectionView()->visibleCells().empty());
    // Scrolling with the delegate gone must still move the content and simply report to nobody.
    list->setContentOffset({ 0, 5 });
    EXPECT_EQ(list->contentOffset(), platform::Point(0, 5));
}

TEST_F(RQCollectionViewTest, ContentInsetReadsBackTheLastValueGiven)
{
    auto list = RQCollectionView::create({ 0, 0, 375, 400 }, 0);
    EXPECT_EQ(list->contentInset(), EdgeInsets());
    list->setContentInset({ 10, 0, 20, 0 });
    // Changes the inner view behind the wrapper's back. The wrapper still answers with the value
    // given to it, so its getter does not reflect insets set directly on the inner view.
    list->collectionView()->setContentInset({ 1, 1, 1, 1 });
    EXPECT_EQ(list->contentInset(), EdgeInsets(10, 0, 20, 0));
}

TEST_F(RQCollectionViewTest, StripStyleDoesNotBounce)
{
    // Style 3 scrolls sideways, and it turns off bouncing and the horizontal indicator; style 0
    // below keeps bouncing, even when the content is short.
    EXPECT_FALSE(RQCollectionView::create({ 0, 0, 375, 100 }, 3)->collectionView()->bounces());
    EXPECT_FALSE(RQCollectionView::create({ 0, 0, 375, 100 }, 3)->collectionView()->showsHorizontalScrollIndicator());
    auto list = RQCollectionView::create({ 0, 0, 375, 100 }, 0);
    EXPECT_TRUE(list->collectionView()->bounces());
    EXPECT_TRUE(list->collectionView()->alwaysBounceVertical());
}

TEST_F(RQCollectionViewTest, HeaderSizeComesFromTitleAndStyle)
{
    struct Case {
        std::optional<std::string> title;
        int headerStyle;
        double height;
    };
    // A missing title and an empty one count the same: style 1 with "" gets no header. Style 2
    // takes its 20 points in both cases, as it hides its label anyway.
    const Case cases[] = {
        { std::nullopt, 0, 0 },
        { "", 1, 0 },
        { std::nullopt, 2, 20 },
        { "", 2, 20 },
        { "Account", 0, 45 },
        { "Account", 1, 30 },
        { "Account", 3, 40 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.title.value_or("(none)") << " " << c.headerStyle);
        auto screen = std::make_shared<ListScreen>();
        // Leaving the map without an entry is what makes the screen answer nullopt instead of an
        // empty string.
        if (c.title) {
            screen->titles[0] = *c.title;
        }
        screen->headerStyles[0] = c.headerStyle;
        screen->itemSize = Size { 375, 45 };
        auto list = makeList(0, screen);
        auto header = list->collectionView()->layoutAttributesForSupplementaryElement(kHeaderKind, IndexPath::forItem(0, 0));
        // There may be no attributes at all for a section without a header, and that counts as
        // height 0.
        double height = header ? header->frame().height() : 0;
        EXPECT_EQ(height, c.height);
        if (c.height > 0) {
            EXPECT_EQ(header->frame().width(), 375);
            // A header view exists exactly when the height is above zero, so a zero-height header
            // must not be created.
            EXPECT_TRUE(list->collectionView()->supplementaryView(kHeaderKind, IndexPath::forItem(0, 0)));
        } else {
            EXPECT_FALSE(list->collectionView()->supplementaryView(kHeaderKind, IndexPath::forItem(0, 0)));
        }
    }
}

TEST_F(RQCollectionViewTest, ListStyleOverridesTheHeaderFont)
{
    struct Case {
        int listStyle;
        int headerStyle;
        platform::Font font;
    };
    // List style 2 enlarges the font of header style 0 from 12 to 16 points, but leaves header
    // style 1 with its own font. The other two rows show list styles 0 and 1 using 12 points.
    const Case cases[] = {
        { 2, 0, rider::RQFont::narrowMediumWithFontSize(16) },
        { 0, 0, rider::RQFont::narrowMediumWithFontSize(12) },
        { 2, 1, rider::RQFont::news10() },
        { 1, 3, rider::RQFont::narrowMediumWithFontSize(12) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.listStyle << " " << c.headerStyle);
        auto screen = std::make_shared<ListScreen>();
        screen->titles[0] = "Title";
        screen->headerStyles[0] = c.headerStyle;
        auto list = makeList(c.listStyle, screen);
        auto header = std::dynamic_pointer_cast<RQCollectionHeaderView>(
            list->collectionView()->supplementaryView(kHeaderKind, IndexPath::forItem(0, 0)));
        // Fails here when there is no header or it is of another class, before its style and label
        // are read.
        ASSERT_TRUE(header);
        EXPECT_EQ(header->style(), c.headerStyle);
        EXPECT_EQ(header->textLabel()->text(), "Title");
        EXPECT_EQ(header->textLabel()->font(), c.font);
    }
}

TEST_F(RQCollectionViewTest, ReusedHeaderTakesTheNewSectionsStyle)
{
    auto header = RQCollectionHeaderView::create({ 0, 0, 375, 20 });
    EXPECT_EQ(header->style(), 0);
    // Style 2 hides the label, shows a separator and turns the background white. Going back to
    // style 0 on the same view has to undo all of that, as happens when a header is reused for
    // another section.
    header->setStyle(2);
    EXPECT_TRUE(header->textLabel()->isHidden());
    EXPECT_FALSE(header->firstSeparatorView()->isHidden());
    EXPECT_EQ(header->backgroundColor(), rider::RQColor::whiteColor());
    header->setStyle(0);
    EXPECT_FALSE(header->textLabel()->isHidden());
    EXPECT_TRUE(header->firstSeparatorView()->isHidden());
    EXPECT_TRUE(header->secondSeparatorView()->isHidden());
    EXPECT_EQ(header->backgroundColor(), rider::RQColor::tavoGrey20());
    EXPECT_EQ(header->textLabel()->textColor(), rider::RQColor::tavoBlack80());
}

TEST_F(RQCollectionViewTest, HeaderHeights)
{
    // Styles outside 0 to 3 have no height, so a wrong number makes the header vanish and does not
    // raise an error.
    const std::pair<int, double> cases[] = { { 0, 45 }, { 1, 30 }, { 2, 20 }, { 3, 40 }, { 4, 0 }, { -1, 0 } };
    for (auto [style, height] : cases) {
        EXPECT_EQ(RQCollectionHeaderView::headerHeightWithStyle(style), height) << style;
    }
}

TEST_F(RQCollectionViewTest, HeaderStylesLook)
{
    for (int style = 0; style < 4; ++style) {
        SCOPED_TRACE(style);
        // The backdrop is exactly as high as the header, so each snapshot holds nothing else. Its
        // white shows through wherever a style leaves the header transparent.
        auto backdrop = platform::View::create({ 0, 0, 375, RQCollectionHeaderView::headerHeightWithStyle(style) });
        backdrop->setBackgroundColor(rider::RQColor::whiteColor());
        auto header = RQCollectionHeaderView::create(backdrop->bounds());
        backdrop->addSubview(header);
        header->setStyle(style);
        header->textLabel()->setText(style == 3 ? "OR" : "Payment methods");
        backdrop->layoutIfNeeded();
        // Each style has its own picture, numbered in the file name, such as
        // collection_header_style0.png for the first. For style 2 the text set above does not
        // appear, because that style hides its label.
        tavo::test::expectLooksLike(*platform::Renderer::renderView(*backdrop), tavo::test::kitSnapshots(),
            "collection_header_style" + std::to_string(style) + ".png");
    }
}

TEST_F(RQCollectionViewTest, GroupedListLooks)
{
    auto screen = std::make_shared<ListScreen>();
    screen->items = { 3, 1 };
    screen->itemSize = Size { 345, 45 };
    // Only the second section gets a title, so the snapshot shows one group without a header and
    // one below a header.
    screen->titles = { { 1, "Other" } };
    // The content just fits in 260 points. The first group ends at 15 + 3 * 45 + 2 * 0.5 = 151,
    // the header adds 45, and the inset and last row bring it to 256.
    auto list = makeList(1, screen, { 375, 260 });
    list->setBackgroundColor(rider::RQColor::tavoGrey20());
    list->layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*list), tavo::test::kitSnapshots(), "collection_grouped_list.png");
}

} // namespace
