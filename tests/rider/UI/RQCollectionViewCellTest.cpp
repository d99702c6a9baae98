/*
 * Checks how a collection cell's look, corners, accessory, text positions and separators follow
 * from its style, its content and its place in a list. Single cells are built directly or through
 * a helper that fills them and then lays them out. Tests that depend on a place in a list use a
 * small data source that also acts as delegate: it dequeues cells, applies style and corners, then
 * hands each cell to a function supplied by the test. Cell and item size read the same style
 * number, so the two agree. Two tests compare whole rendered lists with snapshots.
 */
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQCollectionViewCell.h"
#include "rider/UI/RQColor.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "KitSnapshots.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Switch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

using platform::IndexPath;
using platform::Rect;
using platform::Size;
using rider::RQCollectionView;
using rider::RQCollectionViewCell;
namespace RQColor = rider::RQColor;


// A list whose cells a function sets up, sized by the cell style.
class CellList : public rider::RQCollectionViewDataSource, public rider::RQCollectionViewDelegate {
public:
    // One entry per section, holding that section's item count; { 4, 1 } means two sections. A
    // section number outside the vector makes at() throw.
    std::vector<int> items { 1 };
    // Read both when a cell is set up and when its size is asked for, so set it before the list
    // first lays out.
    int cellStyle { 0 };
    // May be left empty. It runs last, so it can override the style and corners applied before it.
    std::function<void(RQCollectionViewCell&, const IndexPath&)> fill;

    int collectionViewNumberOfItemsInSection(RQCollectionView&, int section) override
    {
        return items.at(static_cast<std::size_t>(section));
    }
    std::optional<int> numberOfSectionsInCollectionView(RQCollectionView&) override
    {
        return static_cast<int>(items.size());
    }
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        RQCollectionView& list, const IndexPath& path) override
    {
        // The cast is unchecked. It holds because makeList registers a factory for this identifier
        // that creates exactly this class.
        auto cell = std::static_pointer_cast<RQCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(RQCollectionViewCell::identifier(), path));
        cell->setStyle(cellStyle);
        // The cell gets its index and the section's count, from which it can tell first, last,
        // middle and sole items apart.
        cell->maskCornersForIndex(static_cast<unsigned>(path.item), static_cast<unsigned>(items.at(static_cast<std::size_t>(path.section))));
        if (fill) {
            fill(*cell, path);
        }
        return cell;
    }
    std::optional<Size> collectionViewLayoutSizeForItemAtIndexPath(
        RQCollectionView& list, rider::RQCollectionViewLayout&, const IndexPath&) override
    {
        // The width is worked out from the list's current bounds: style 2 in a 375-point list
        // gives 345 by 50.
        return Size { RQCollectionViewCell::cellWidthWithStyle(cellStyle, list.bounds().width()),
            RQCollectionViewCell::cellHeightWithStyle(cellStyle) };
    }
};

class RQCollectionViewCellTest : public tavo::test::PlatformTest {
protected:
    // Runs setUp before the constraint update and layout, so the returned cell's frames already
    // reflect its content. The fixed height of 50 puts the vertical middle at 25, which the text
    // checks use.
    static std::shared_ptr<RQCollectionViewCell> laidOut(const std::function<void(RQCollectionViewCell&)>& setUp)
    {
        auto cell = RQCollectionViewCell::create({ 0, 0, 345, 50 });
        setUp(*cell);
        cell->setNeedsUpdateConstraints();
        cell->layoutIfNeeded();
        return cell;
    }

    // Returns a list that has already been laid out, so source must be fully configured before the
    // call. The caller keeps its own pointer to source for as long as the list is used, because
    // the list does not keep it alive.
    std::shared_ptr<RQCollectionView> makeList(int listStyle, const std::shared_ptr<CellList>& source, Size size)
    {
        auto list = RQCollectionView::create({ 0, 0, size.width, size.height }, listStyle);
        // Registered before the data source is attached and the layout runs, since layout asks the
        // source for cells and the source dequeues by this identifier.
        list->registerClass(RQCollectionViewCell::identifier(), [] { return RQCollectionViewCell::create(); });
        list->setBackgroundColor(RQColor::tavoGrey20());
        list->setDataSource(source);
        list->setDelegate(source);
        list->layoutIfNeeded();
        return list;
    }
};

TEST_F(RQCollectionViewCellTest, MetricsByStyle)
{
    struct Case {
        int style;
        double height;
        double width;
    };
    // Styles 0 and 1 span the full width, while 2, 3 and 4 give up 30 points: 375 - 30 = 345.
    // Numbers just outside the range, 5 and -1, yield zero for both measures.
    const Case cases[] = { { 0, 45, 375 }, { 1, 50, 375 }, { 2, 50, 345 }, { 3, 55, 345 }, { 4, 45, 345 }, { 5, 0, 0 },
        { -1, 0, 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(RQCollectionViewCell::cellHeightWithStyle(c.style), c.height) << c.style;
        EXPECT_EQ(RQCollectionViewCell::cellWidthWithStyle(c.style, 375), c.width) << c.style;
    }
    EXPECT_EQ(RQCollectionViewCell::identifier(), "RQCollectionViewCell");
}

TEST_F(RQCollectionViewCellTest, LookByStyle)
{
    struct Case {
        int style;
        platform::Color background;
        platform::Color selected;
        platform::Color highlightedText;
        platform::Color separators;
        bool masked;
    };
    const Case cases[] = {
        { 0, RQColor::whiteColor(), RQColor::tavoGrey20(), RQColor::tavoBlack80(), RQColor::tavoGrey20(), false },
        { 1, RQColor::whiteColor(), RQColor::tavoGrey20(), RQColor::tavoBlack80(), RQColor::tavoGrey20(), false },
        { 2, RQColor::whiteColor(), RQColor::tavoAccentBlue100(), RQColor::whiteColor(), RQColor::clearColor(), true },
        { 3, RQColor::whiteColor(), RQColor::tavoAccentBlue100(), RQColor::whiteColor(), RQColor::clearColor(), true },
        { 4, RQColor::clearColor(), RQColor::clearColor(), RQColor::tavoBlack80(), RQColor::clearColor(), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        auto cell = RQCollectionViewCell::create({ 0, 0, 345, 50 });
        // Style 3 first leaves behind a mask, a blue selection and clear separators, so the style
        // under test has to replace each of them and not merely start from a fresh cell. A reused
        // cell meets the same situation.
        cell->setStyle(3);
        cell->setStyle(c.style);
        EXPECT_EQ(cell->backgroundColor(), c.background);
        EXPECT_EQ(cell->selectedBackgroundView()->backgroundColor(), c.selected);
        EXPECT_EQ(cell->textLabel()->highlightedTextColor(), c.highlightedText);
        EXPECT_EQ(cell->topSeparatorView()->backgroundColor(), c.separators);
        EXPECT_EQ(cell->bottomSeparatorView()->backgroundColor(), c.separators);
        EXPECT_EQ(cell->layer()->mask() != nullptr, c.masked) << "a previous style's mask is detached";
        cell->setSelected(true);
        EXPECT_TRUE(cell->textLabel()->isHighlighted());
        cell->setSelected(false);
        EXPECT_FALSE(cell->detailTextLabel()->isHighlighted());
    }
}

TEST_F(RQCollectionViewCellTest, CornersFollowThePlaceInTheSection)
{
    constexpr double r = 2;
    struct Case {
        unsigned index;
        unsigned count;
        platform::CornerRadii radii;
    };
    // A sole item rounds all its corners, the first of two only the first pair of radii, the last
    // only the second pair, and a middle item none.
    const Case cases[] = {
        { 0, 1, platform::CornerRadii::all(r) },
        { 0, 2, { r, r, 0, 0 } },
        { 1, 2, { 0, 0, r, r } },
        { 1, 3, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << " of " << c.count);
        auto cell = RQCollectionViewCell::create({ 0, 0, 345, 50 });
        cell->setStyle(2);
        cell->maskCornersForIndex(c.index, c.count);
        auto mask = std::dynamic_pointer_cast<platform::ShapeLayer>(cell->layer()->mask());
        // Stops the test when there is no mask or it is another kind of layer, before the pointer
        // is used.
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->path(), platform::Path::roundedRect({ 0, 0, 345, 50 }, c.radii));
    }
}

TEST_F(RQCollectionViewCellTest, CheckMarkFlipsOnEverySelectionCall)
{
    auto cell = RQCollectionViewCell::create({ 0, 0, 345, 45 });
    // The mark starts hidden, and each setSelected call toggles it without looking at its
    // argument. The calls true, true, false therefore give shown, hidden, shown. Whether a mark is
    // visible depends on how many calls came before, which matters to any code that selects rows.
    cell->setAccessoryStyle(3);
    EXPECT_TRUE(cell->accessoryView()->isHidden());
    cell->setSelected(true);
    EXPECT_FALSE(cell->accessoryView()->isHidden());
    cell->setSelected(true);
    EXPECT_TRUE(cell->accessoryView()->isHidden()) << "whatever the value passed";
    cell->setSelected(false);
    EXPECT_FALSE(cell->accessoryView()->isHidden());
}

TEST_F(RQCollectionViewCellTest, ReusedCellShowsOnlyItsNewAccessory)
{
    auto cell = RQCollectionViewCell::create({ 0, 0, 345, 45 });
    EXPECT_FALSE(cell->switchView());
    cell->setAccessoryStyle(1);
    EXPECT_FALSE(cell->accessoryView()->isHidden());
    EXPECT_EQ(cell->accessoryView()->layer()->sublayers().size(), 1U) << "the chevron";
    // Going back to style 0 must remove the chevron's layer as well as hide the view, or a later
    // style would be drawn on top of it.
    cell->setAccessoryStyle(0);
    EXPECT_TRUE(cell->accessoryView()->isHidden());
    EXPECT_TRUE(cell->accessoryView()->layer()->sublayers().empty());
    cell->setAccessoryStyle(2);
    ASSERT_TRUE(cell->switchView());
    EXPECT_FALSE(cell->accessoryView()->isHidden());
    EXPECT_EQ(cell->switchView()->superview(), cell->accessoryView());
    EXPECT_EQ(cell->switchView()->onTintColor(), RQColor::tavoAccentBlue100());
    // Holding the old switch keeps it alive, so the new one cannot take the same address and
    // compare equal by accident.
    auto first = cell->switchView();
    cell->setAccessoryStyle(2);
    EXPECT_NE(cell->switchView(), first) << "a new switch each time";
    // A single subview shows that the old switch was taken out when the new one was added.
    EXPECT_EQ(cell->accessoryView()->subviews().size(), 1U);
}

TEST_F(RQCollectionViewCellTest, TextSitsByPictureAndDetail)
{
    auto plain = laidOut([](RQCollectionViewCell& cell) { cell.textLabel()->setText("Home"); });
    EXPECT_EQ(plain->textLabel()->frame().x(), 15);
    EXPECT_DOUBLE_EQ(plain->textLabel()->frame().center().y, 25) << "centred without a detail";

    auto detailed = laidOut([](RQCollectionViewCell& cell) {
        cell.textLabel()->setText("Home");
        cell.detailTextLabel()->setText("12 Main Street");
    });
    // With a detail text the two labels meet at the middle line: the title ends at 25 and the
    // detail begins there.
    EXPECT_DOUBLE_EQ(detailed->textLabel()->frame().maxY(), 25);
    EXPECT_DOUBLE_EQ(detailed->detailTextLabel()->frame().y(), 25);

    auto pictured = laidOut([](RQCollectionViewCell& cell) {
        cell.textLabel()->setText("Home");
        cell.imageView()->setImage(platform::Image::withColor(RQColor::tavoAccentBlue100(), { 10, 10 }));
    });
    // The 10 by 10 picture is shown in a 25-point box, centred at (50 - 25) / 2 = 12.5. The label
    // follows after a 15-point gap, at 55.
    EXPECT_EQ(pictured->imageView()->frame(), Rect(15, 12.5, 25, 25));
    EXPECT_EQ(pictured->textLabel()->frame().x(), 15 + 25 + 15);

    // Only a layout pass follows here and after the picture is removed, so these setters have to
    // renew the constraints themselves.
    pictured->setImageViewStyle(1);
    pictured->layoutIfNeeded();
    // Style 1 uses a 40-point box, at (50 - 40) / 2 = 5 from the top. A radius of 20, half its
    // side, makes it a circle, and the gap to the label shrinks to 7, giving x = 62.
    EXPECT_EQ(pictured->imageView()->frame(), Rect(15, 5, 40, 40));
    EXPECT_EQ(pictured->imageView()->layer()->cornerRadius(), 20);
    EXPECT_EQ(pictured->textLabel()->frame().x(), 15 + 40 + 7);

    pictured->imageView()->setImage(nullptr);
    pictured->layoutIfNeeded();
    EXPECT_EQ(pictured->textLabel()->frame().x(), 15) << "the label goes back to the margin with the picture";
}

TEST_F(RQCollectionViewCellTest, AccessoryAndInfoOnTheRight)
{
    struct Case {
        int accessoryStyle;
        double accessoryWidth;
    };
    for (auto [accessory, width] : { Case { 1, 13 }, Case { 2, 50 }, Case { 3, 14 } }) {
        SCOPED_TRACE(accessory);
        auto cell = laidOut([accessory](RQCollectionViewCell& cell) {
            cell.setAccessoryStyle(accessory);
            cell.textLabel()->setText("Notifications");
            cell.infoTextLabel()->setText("On");
        });
        // The accessory keeps 15 points from the right edge and 10 from top and bottom. For style
        // 1 its x is 345 - 15 - 13 = 317 and its height 50 - 20 = 30. The info text ends where the
        // accessory begins, and the title ends where the info text begins.
        EXPECT_EQ(cell->accessoryView()->frame(), Rect(345 - 15 - width, 10, width, 30));
        EXPECT_DOUBLE_EQ(cell->infoTextLabel()->frame().maxX(), 345 - 15 - width);
        EXPECT_DOUBLE_EQ(cell->textLabel()->frame().maxX(), cell->infoTextLabel()->frame().x());
    }
    auto bare = laidOut([](RQCollectionViewCell& cell) { cell.infoTextLabel()->setText("On"); });
    EXPECT_DOUBLE_EQ(bare->infoTextLabel()->frame().maxX(), 345 - 15) << "no accessory: at the margin";
}

TEST_F(RQCollectionViewCellTest, SeparatorsFollowThePlaceInTheList)
{
    auto source = std::make_shared<CellList>();
    source->items = { 3 };
    source->fill = [](RQCollectionViewCell& cell, const IndexPath&) { cell.textLabel()->setText("Row"); };
    // At 200 points high the list shows all three 45-point rows, so a cell exists for each index
    // path asked for below.
    auto list = makeList(0, source, { 375, 200 });
    auto cellAt = [&](int item) {
        return std::static_pointer_cast<RQCollectionViewCell>(list->cellForItemAtIndexPath(IndexPath::forItem(item, 0)));
    };
    double hairline = 0.5;
    // Lines on the section's outer edges span the full 375 points. Lines between rows start at the
    // 15-point text margin and are 360 wide. The lower ones sit inside the cell, at 45 - 0.5 =
    // 44.5.
    EXPECT_EQ(cellAt(0)->topSeparatorView()->frame(), Rect(0, 0, 375, hairline));
    EXPECT_EQ(cellAt(0)->bottomSeparatorView()->frame(), Rect(15, 45 - hairline, 360, hairline));
    EXPECT_EQ(cellAt(1)->topSeparatorView()->frame(), Rect(15, 0, 360, hairline));
    EXPECT_EQ(cellAt(2)->bottomSeparatorView()->frame(), Rect(0, 45 - hairline, 375, hairline));
}

TEST_F(RQCollectionViewCellTest, GroupedCellsLook)
{
    auto source = std::make_shared<CellList>();
    source->items = { 4, 1 };
    source->cellStyle = 2;
    source->fill = [](RQCollectionViewCell& cell, const IndexPath& path) {
        static const char* const texts[] = { "Payment", "Promotions", "Notifications", "Favourite places" };
        // The second section must return before the texts array is read, as that array belongs to
        // the four items of the first section.
        if (path.section == 1) {
            cell.textLabel()->setText("Help");
            cell.detailTextLabel()->setText("Questions about a ride");
            cell.setAccessoryStyle(1);
            cell.setNeedsUpdateConstraints();
            return;
        }
        cell.textLabel()->setText(texts[path.item]);
        // Item 2 gets the switch, item 3 the check mark and the others the chevron, so one picture
        // covers all three accessories.
        cell.setAccessoryStyle(path.item == 2 ? 2 : path.item == 3 ? 3 : 1);
        if (path.item == 0) {
            cell.infoTextLabel()->setText("Cash");
        }
        if (path.item == 1) {
            cell.imageView()->setImage(platform::Image::withColor(RQColor::tavoAccentBlue100(), { 16, 16 }));
        }
        // The content has just changed, so the constraints have to be chosen again for it at the
        // next layout.
        cell.setNeedsUpdateConstraints();
    };
    auto list = makeList(1, source, { 375, 330 });
    // Selecting without animation puts the second row in its final selected look before the list
    // is rendered.
    list->selectItemAtIndexPath(IndexPath::forItem(1, 0), platform::Animated::No, 0);
    // The list's own setSelected(false) on showing the row has flipped the check mark on.
    ASSERT_FALSE(std::static_pointer_cast<RQCollectionViewCell>(list->cellForItemAtIndexPath(IndexPath::forItem(3, 0)))
                     ->accessoryView()
                     ->isHidden());
    list->layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*list), tavo::test::kitSnapshots(), "collection_cells_grouped.png");
}

TEST_F(RQCollectionViewCellTest, PlainCellsLook)
{
    auto source = std::make_shared<CellList>();
    source->items = { 3 };
    source->fill = [](RQCollectionViewCell& cell, const IndexPath& path) {
        cell.textLabel()->setText(path.item == 0 ? "Work" : path.item == 1 ? "Home" : "Add a place");
        // The last row has no detail text, so its title is centred while the others stack two
        // lines.
        if (path.item < 2) {
            cell.detailTextLabel()->setText("1 Harbour Road");
        }
        // The three rows share one picture size; the middle one uses the larger round box, so both
        // image styles appear together.
        cell.setImageViewStyle(path.item == 1 ? 1 : 0);
        cell.imageView()->setImage(platform::Image::withColor(RQColor::tavoGrey80(), { 40, 40 }));
        cell.setAccessoryStyle(path.item == 2 ? 0 : 1);
        cell.setNeedsUpdateConstraints();
    };
    // Three rows of 45 take 135 points, which leaves a 5-point strip below the last separator in
    // view.
    auto list = makeList(0, source, { 375, 140 });
    list->layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*list), tavo::test::kitSnapshots(), "collection_cells_plain.png");
}

} // namespace
