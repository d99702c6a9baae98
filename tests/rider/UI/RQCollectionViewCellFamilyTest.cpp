/*
 * Builds five kinds of collection cell at fixed sizes, fills their subviews and checks the frames,
 * hidden flags and opacities that come out. Checks on frames pass through one helper that renews
 * constraints and lays the cell out, so content has to be set before it is called. Expected
 * positions are worked out from the size given to create. The final test places four of the kinds
 * on one board and compares the rendered board with a stored snapshot.
 */
#include "rider/UI/RQActivityIndicatorCollectionViewCell.h"
#include "rider/UI/RQBadgeView.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQButtonCollectionViewCell.h"
#include "rider/UI/RQCardCollectionViewCell.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQImageCollectionViewCell.h"
#include "rider/UI/RQMenuCollectionViewCell.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"
#include "KitSnapshots.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
namespace RQColor = rider::RQColor;


// Marking the constraints stale before the layout pass lets a cell choose them again for its
// present content. Call it again after each change of text or picture, as the card test does once
// it adds a picture.
template <class Cell> void layOut(Cell& cell)
{
    cell.setNeedsUpdateConstraints();
    cell.layoutIfNeeded();
}

class RQCollectionViewCellFamilyTest : public tavo::test::PlatformTest { };

TEST_F(RQCollectionViewCellFamilyTest, EachClassIsItsOwnReuseIdentifier)
{
    EXPECT_EQ(rider::RQActivityIndicatorCollectionViewCell::identifier(), "RQActivityIndicatorCollectionViewCell");
    EXPECT_EQ(rider::RQButtonCollectionViewCell::identifier(), "RQButtonCollectionViewCell");
    EXPECT_EQ(rider::RQCardCollectionViewCell::identifier(), "RQCardCollectionViewCell");
    EXPECT_EQ(rider::RQImageCollectionViewCell::identifier(), "RQImageCollectionViewCell");
    EXPECT_EQ(rider::RQMenuCollectionViewCell::identifier(), "RQMenuCollectionViewCell");
}

TEST_F(RQCollectionViewCellFamilyTest, ActivityRowCentresAStoppedSpinner)
{
    auto cell = rider::RQActivityIndicatorCollectionViewCell::create({ 0, 0, 375, 45 });
    layOut(*cell);
    const auto& spinner = *cell->activityIndicator();
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_TRUE(spinner.isHidden());
    // The centre is half the cell's size: 375 / 2 = 187.5 and 45 / 2 = 22.5.
    EXPECT_EQ(spinner.frame().center(), platform::Point(187.5, 22.5));
    // Started through the cell because spinner is a const reference; it names the same object, so
    // the next check sees the change.
    cell->activityIndicator()->startAnimating();
    EXPECT_FALSE(spinner.isHidden());
}

TEST_F(RQCollectionViewCellFamilyTest, ButtonRowFillsOrSitsUnderItsLabel)
{
    // 52 is the 42-point button plus 5 above and 5 below.
    EXPECT_EQ(rider::RQButtonCollectionViewCell::cellHeight(), 52) << "a 42-point kit button";
    auto row = rider::RQButtonCollectionViewCell::create({ 0, 0, 345, 52 });
    EXPECT_EQ(row->style(), 4);
    EXPECT_EQ(row->button()->style(), 3U);
    layOut(*row);
    EXPECT_EQ(row->button()->frame(), Rect(0, 5, 345, 42)) << "without a label, 5 above and below";

    auto labelled = rider::RQButtonCollectionViewCell::create({ 0, 0, 345, 80 });
    labelled->textLabel()->setText("Payment");
    layOut(*labelled);
    EXPECT_EQ(labelled->textLabel()->frame().origin, platform::Point(0, 0));
    // Once the label has text, the button hangs 5 points below it and runs to the row's bottom
    // edge at 80, without the lower margin of the unlabelled row.
    EXPECT_DOUBLE_EQ(labelled->button()->frame().y(), labelled->textLabel()->frame().maxY() + 5);
    EXPECT_DOUBLE_EQ(labelled->button()->frame().maxY(), 80);
}

TEST_F(RQCollectionViewCellFamilyTest, CardPlacesTheCircularPictureOnlyWhenItHasOne)
{
    EXPECT_EQ(rider::RQCardCollectionViewCell::cellHeight(), 175);
    auto card = rider::RQCardCollectionViewCell::create({ 0, 0, 345, 175 });
    EXPECT_EQ(card->style(), 2);
    EXPECT_EQ(card->imageViewStyle(), 1U);
    ASSERT_TRUE(card->iconImageView()->image()) << "the surge picture";
    // The icon has its picture from creation but stays hidden until a caller shows it, as
    // FamilyLooks does.
    EXPECT_TRUE(card->iconImageView()->isHidden());
    card->textLabel()->setText("Harbour Road");
    card->infoTextLabel()->setText("$12");
    layOut(*card);
    EXPECT_EQ(card->cardImageView()->frame(), Rect(0, 0, 345, 120));
    // The label starts 10 points in and 10 below the 120-point picture, hence y = 130.
    EXPECT_EQ(card->textLabel()->frame().origin, platform::Point(10, 130));
    EXPECT_DOUBLE_EQ(card->infoTextLabel()->frame().maxX(), 345 - 15);

    card->imageView()->setImage(platform::Image::withColor(RQColor::tavoBlack60(), { 64, 64 }));
    layOut(*card);
    // The round picture keeps 10 points from the left and bottom edges: y = 175 - 10 - 64 = 101.
    // The label then moves from x = 10 to 10 + 64 + 10 = 84.
    EXPECT_EQ(card->imageView()->frame(), Rect(10, 175 - 10 - 64, 64, 64));
    EXPECT_EQ(card->textLabel()->frame().x(), 84);
    EXPECT_DOUBLE_EQ(card->detailTextLabel()->frame().y(), card->textLabel()->frame().maxY() + 2.5);
}

TEST_F(RQCollectionViewCellFamilyTest, ImageTileIsAsHighAsWideWithCaptionsBelow)
{
    // A width of 100 gives a 100-point square picture and 40 points below it for the two captions.
    EXPECT_EQ(rider::RQImageCollectionViewCell::heightForWidth(100), 140);
    auto tile = rider::RQImageCollectionViewCell::create({ 0, 0, 100, 140 });
    tile->textLabel()->setText("Economy");
    tile->detailTextLabel()->setText("4 seats");
    layOut(*tile);
    EXPECT_EQ(tile->imageView()->frame(), Rect(0, 0, 100, 100));
    EXPECT_EQ(tile->textLabel()->frame().y(), 105);
    EXPECT_EQ(tile->textLabel()->frame().width(), 100);
    EXPECT_DOUBLE_EQ(tile->detailTextLabel()->frame().y(), tile->textLabel()->frame().maxY());
}

TEST_F(RQCollectionViewCellFamilyTest, MenuBarShowsTheLastStateSet)
{
    auto row = rider::RQMenuCollectionViewCell::create({ 0, 0, 260, 50 });
    EXPECT_EQ(row->highlightBar()->layer()->opacity(), 0);
    row->setSelected(true);
    EXPECT_EQ(row->highlightBar()->layer()->opacity(), 1);
    // The row is still selected here. Selection and highlight both write the same opacity, so the
    // later call decides, whichever of the two it is.
    row->setHighlighted(false);
    EXPECT_EQ(row->highlightBar()->layer()->opacity(), 0) << "a selected row that loses its highlight hides its bar";
    row->setHighlighted(true);
    EXPECT_EQ(row->highlightBar()->layer()->opacity(), 1);

    row->imageView()->setImage(platform::Image::withColor(RQColor::whiteColor(), { 18, 18 }));
    layOut(*row);
    EXPECT_EQ(row->imageView()->frame().size, platform::Size(18, 18));
    // The bar is 4 points wide and takes the row's full height, while the picture keeps its own 18
    // by 18 size.
    EXPECT_EQ(row->highlightBar()->frame(), Rect(0, 0, 4, 50));
}

TEST_F(RQCollectionViewCellFamilyTest, FamilyLooks)
{
    auto board = platform::View::create({ 0, 0, 375, 420 });
    board->setBackgroundColor(RQColor::tavoGrey20());

    auto card = rider::RQCardCollectionViewCell::create({ 15, 15, 345, 175 });
    board->addSubview(card);
    // Index 0 of 1 makes the card the sole item of its section.
    card->maskCornersForIndex(0, 1);
    card->cardImageView()->setImage(platform::Image::withColor(RQColor::tavoAccentBlue60(), { 10, 10 }));
    card->imageView()->setImage(platform::Image::withColor(RQColor::tavoBlack60(), { 64, 64 }));
    card->textLabel()->setText("Harbour Road");
    card->detailTextLabel()->setText("Yesterday, 18:40");
    card->infoTextLabel()->setText("$12.40");
    card->iconImageView()->setHidden(false);

    auto tile = rider::RQImageCollectionViewCell::create({ 15, 205, 100, 140 });
    board->addSubview(tile);
    tile->imageView()->setImage(platform::Image::withColor(RQColor::tavoGrey60(), { 10, 10 }));
    tile->textLabel()->setText("Economy");
    tile->detailTextLabel()->setText("4 seats");

    // The row starts 15 points right of the tile, which ends at 115, and reaches the board's right
    // edge: 130 + 245 = 375.
    auto row = rider::RQMenuCollectionViewCell::create({ 130, 205, 245, 50 });
    board->addSubview(row);
    row->textLabel()->setText("Trips");
    row->badgeView()->textLabel()->setText("2");
    // Without the highlight the bar would have opacity 0 and be absent from the snapshot.
    row->setHighlighted(true);

    auto buttonRow = rider::RQButtonCollectionViewCell::create({ 15, 360, 345, 52 });
    board->addSubview(buttonRow);
    buttonRow->button()->setTitle("Add payment");

    // The four cells have different types, so the list is spelled out with pointers to their
    // common base class.
    for (const auto& cell :
        std::initializer_list<std::shared_ptr<rider::RQCollectionViewCell>> { card, tile, row, buttonRow }) {
        layOut(*cell);
    }
    board->layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*board), tavo::test::kitSnapshots(), "collection_cell_family.png");
}

} // namespace
