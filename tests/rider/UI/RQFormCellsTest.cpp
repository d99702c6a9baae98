/*
 * Checks the cells a form is built from: text input with a row of photo buttons, one-line form
 * rows, a link row and wrapped body text, and a grouped list that shows such rows by section.
 * Style numbers decide which parts show, how high a cell is and where its parts lie, and many
 * tests switch styles on one cell because a list reuses its cells. Layout tests set content and
 * style first and then force a layout pass before they read frames. Editing is driven by posted
 * notifications, or in a window by real focus. Snapshots cover the finished looks.
 */
#include "rider/UI/RQButton.h"
#include "rider/UI/RQCollectionView.h"
#include "rider/UI/RQCollectionViewLayout.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQFormCollectionViewCell.h"
#include "rider/UI/RQInputCollectionViewCell.h"
#include "rider/UI/RQLinkCollectionViewCell.h"
#include "rider/UI/RQPlaceholderTextView.h"
#include "rider/UI/RQTextBodyCollectionViewCell.h"

#include "KitSnapshots.h"
#include "KitWindowTest.h"
#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ShapeLayer.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using rider::RQFormCollectionViewCell;
using rider::RQInputCollectionViewCell;
namespace RQColor = rider::RQColor;

std::filesystem::path snapshots()
{
    return tavo::test::kitSnapshots();
}
// Borders are expected to be one hairline of the current screen, so the tests hold at any scale.
double hairline()
{
    return platform::Screen::main().hairlineWidth();
}

// Asks for the constraints anew before laying out, since they depend on the label's text and the
// style, which tests change after creating the cell. A template, because the cell classes here
// differ.
template <class Cell> void layOutCell(Cell& cell)
{
    cell.setNeedsUpdateConstraints();
    cell.layoutIfNeeded();
}

// Sends an editing notification as the platform would, so the cell's reaction can be tested
// without a window or focus. The sender matters: it tells a cell whose text view is meant.
void post(const char* name, const std::shared_ptr<platform::Object>& sender)
{
    platform::NotificationCenter::defaultCenter().post(platform::Notification(name, sender));
}

class RQFormCellsTest : public tavo::test::PlatformTest { };

TEST_F(RQFormCellsTest, CellHeightsByStyle)
{
    // Styles 1 and 2 are higher because they show the button row. Numbers without a style of their
    // own, here 3 and -1, get the plain 110.
    struct Case {
        int inputStyle;
        double height;
    };
    for (const Case& c :
        { Case { 0, 110 }, Case { 1, 165 }, Case { 2, 195 }, Case { 3, 110 }, Case { -1, 110 } }) {
        EXPECT_EQ(RQInputCollectionViewCell::cellHeightWithInputStyle(c.inputStyle), c.height)
            << c.inputStyle;
    }
    EXPECT_EQ(RQFormCollectionViewCell::cellHeight(), 65);
    EXPECT_EQ(rider::RQLinkCollectionViewCell::cellHeight(), 44);
    auto row = RQFormCollectionViewCell::create();
    // The row states its height but leaves its width to whoever lays it out.
    EXPECT_EQ(row->intrinsicContentSize(), platform::Size(platform::kNoIntrinsicMetric, 65));
}

TEST_F(RQFormCellsTest, InputCellStartsAsABorderedTextViewWithFourHiddenButtons)
{
    auto cell = RQInputCollectionViewCell::create({ 0, 0, 345, 110 });
    // This is the general cell style, a number separate from inputStyle.
    EXPECT_EQ(cell->style(), 4);
    EXPECT_EQ(cell->backgroundColor(), RQColor::clearColor());
    EXPECT_EQ(cell->textLabel()->textColor(), RQColor::tavoBlack60());
    EXPECT_EQ(cell->textLabel()->font(), rider::RQFont::narrowNews12());
    const auto& text = *cell->textView();
    EXPECT_EQ(text.font(), rider::RQFont::news12());
    EXPECT_EQ(text.returnKeyType(), platform::ReturnKeyType::Done);
    EXPECT_EQ(text.textContainerInset().top, 15);
    EXPECT_EQ(text.textContainerInset().left, 10);
    // The cell changes the top and left insets; the bottom keeps the platform's default.
    EXPECT_EQ(text.textContainerInset().bottom, platform::TextView::kDefaultTextContainerInset.bottom);
    EXPECT_EQ(text.superview(), cell->containerView());
    for (int i = 0; i < 4; ++i) {
        const auto& button = *cell->optionalButtons()[static_cast<std::size_t>(i)];
        // The tag equals the index, so a pressed button can be matched to its place in
        // optionalButtons.
        EXPECT_EQ(button.tag(), i);
        EXPECT_EQ(button.style(), 17U);
        EXPECT_TRUE(button.isHidden());
        EXPECT_EQ(button.superview(), cell->accessoryView());
    }
    // The last subview is drawn on top and is hit first, so the text view cannot cover the
    // buttons.
    EXPECT_EQ(cell->containerView()->subviews().back(), cell->accessoryView())
        << "the buttons lie above the text";
}

TEST_F(RQFormCellsTest, InputStyleTable)
{
    // One border is drawn in each style: around the text view alone in style 0, or around the
    // container in styles 1 and 2, where it encloses the text and the buttons together.
    struct Case {
        int style;
        bool textViewBordered;
        bool containerBordered;
        platform::Color background;
        bool accessoryHidden;
    };
    // Each starts from a cell left in another style, as a reused cell would be.
    for (const Case& c : {
             Case { 0, true, false, RQColor::clearColor(), true },
             Case { 1, false, true, RQColor::whiteColor(), false },
             Case { 2, false, true, RQColor::whiteColor(), false },
         }) {
        auto cell = RQInputCollectionViewCell::create({ 0, 0, 345, 195 });
        // Style 0 starts from 2 and the others from 0, so the border, background and button row
        // all have to change over.
        cell->setInputStyle(c.style == 0 ? 2 : 0);
        cell->setInputStyle(c.style);
        EXPECT_EQ(cell->inputStyle(), c.style);
        auto text = cell->textView()->layer();
        auto container = cell->containerView()->layer();
        EXPECT_EQ(text->borderWidth(), c.textViewBordered ? hairline() : 0) << c.style;
        EXPECT_EQ(container->borderWidth(), c.containerBordered ? hairline() : 0) << c.style;
        // Colour and radius are checked on the layer that has the border; the other one just needs
        // a width of 0.
        const auto& bordered = c.textViewBordered ? text : container;
        EXPECT_EQ(bordered->borderColor(), RQColor::tavoBlack40()) << c.style;
        EXPECT_EQ(bordered->cornerRadius(), 2) << c.style;
        EXPECT_EQ(cell->backgroundColor(), c.background) << c.style;
        EXPECT_EQ(cell->accessoryView()->isHidden(), c.accessoryHidden) << c.style;
    }

    auto other = RQInputCollectionViewCell::create({ 0, 0, 345, 165 });
    other->setInputStyle(1);
    // An unknown style clears both borders but touches neither background nor button row, so those
    // keep what style 1 gave them.
    other->setInputStyle(9);
    EXPECT_EQ(other->containerView()->layer()->borderWidth(), 0) << "no style borders nothing";
    EXPECT_EQ(other->textView()->layer()->borderWidth(), 0);
    EXPECT_EQ(other->backgroundColor(), RQColor::whiteColor()) << "the rest stays as it was";
    EXPECT_FALSE(other->accessoryView()->isHidden());
}

TEST_F(RQFormCellsTest, EditingNotificationsDriveTheErrorState)
{
    auto cell = RQInputCollectionViewCell::create({ 0, 0, 345, 110 });
    std::shared_ptr<platform::Object> text = cell->textView();
    // Reads the border afresh on each call, as it changes several times below.
    auto border = [&] { return cell->textView()->layer()->borderColor(); };

    cell->setErrorState(true);
    EXPECT_TRUE(cell->isInErrorState());
    EXPECT_EQ(border(), RQColor::redColor());
    EXPECT_EQ(cell->textLabel()->textColor(), RQColor::redColor());
    EXPECT_EQ(cell->textLabel()->highlightedTextColor(), RQColor::redColor());

    // The error is still set, so the end of an edit must not paint the border grey.
    post(platform::kTextViewTextDidEndEditingNotification, text);
    EXPECT_EQ(border(), RQColor::redColor()) << "ending an edit keeps the error";

    // Has the same class and sends the same notification; just its identity differs.
    auto stranger = rider::RQPlaceholderTextView::create();
    post(platform::kTextViewTextDidBeginEditingNotification, stranger);
    EXPECT_TRUE(cell->isInErrorState()) << "another text view's edit is not this cell's";

    // The start of an edit clears the flag and recolours border and label, so the user no longer
    // sees an error while correcting the text.
    post(platform::kTextViewTextDidBeginEditingNotification, text);
    EXPECT_FALSE(cell->isInErrorState());
    EXPECT_EQ(border(), RQColor::tavoAccentBlue100());
    EXPECT_EQ(cell->textLabel()->textColor(), RQColor::tavoBlack80());

    // With the flag cleared, the same notification that left the red border alone earlier now
    // restores the resting grey.
    post(platform::kTextViewTextDidEndEditingNotification, text);
    EXPECT_EQ(border(), RQColor::tavoBlack40());

    // Two setters with different reach: setErrorState also paints the border and label, while this
    // one changes just the flag.
    cell->setIsInErrorState(true);
    EXPECT_TRUE(cell->isInErrorState());
    EXPECT_EQ(border(), RQColor::tavoBlack40()) << "the flag alone recolours nothing";
    EXPECT_EQ(cell->textLabel()->textColor(), RQColor::tavoBlack80());
}

// Focus needs a window, so the tests with real editing have their own fixture.
class RQFormCellsWindowTest : public tavo::test::KitWindowTest { };

TEST_F(RQFormCellsWindowTest, EditingInTheTextViewClearsTheErrorAndTheCellMayGoFirst)
{
    auto cell = RQInputCollectionViewCell::create({ 15, 100, 345, 110 });
    window().addSubview(cell);
    layOutCell(*cell);
    cell->setErrorState(true);
    // Focus makes the platform post the notification itself, so this covers the whole way from
    // text view to cell.
    ASSERT_TRUE(cell->textView()->becomeFirstResponder());
    EXPECT_FALSE(cell->isInErrorState());
    EXPECT_EQ(cell->textView()->layer()->borderColor(), RQColor::tavoAccentBlue100());
    ASSERT_TRUE(cell->textView()->resignFirstResponder());
    EXPECT_EQ(cell->textView()->layer()->borderColor(), RQColor::tavoBlack40());

    // A text view kept by a screen outlives its cell: its edits reach nobody.
    std::shared_ptr<rider::RQPlaceholderTextView> text = cell->textView();
    // With the window's and the local reference gone the cell is destroyed, while the text view
    // lives on through its own pointer. An observer still registered for the dead cell would be
    // called by the edits below.
    cell->removeFromSuperview();
    cell.reset();
    // The text view left the window with its cell and has to be back in one to take focus.
    window().addSubview(text);
    EXPECT_TRUE(text->becomeFirstResponder());
    EXPECT_TRUE(text->resignFirstResponder());
}

TEST_F(RQFormCellsTest, TextViewSitsUnderTheLabelOnlyWhenItHasText)
{
    // Without label text there is no gap: the text view begins exactly at the label's lower edge.
    auto bare = RQInputCollectionViewCell::create({ 0, 0, 345, 110 });
    layOutCell(*bare);
    EXPECT_EQ(bare->textView()->frame(),
        Rect(0, bare->textLabel()->frame().maxY(), 345, 110 - bare->textLabel()->frame().maxY()));

    auto labelled = RQInputCollectionViewCell::create({ 0, 0, 345, 110 });
    labelled->textLabel()->setText("Describe the item");
    layOutCell(*labelled);
    auto label = labelled->textLabel()->frame();
    EXPECT_EQ(label.origin, platform::Point(0, 0));
    EXPECT_GT(label.height(), 0);
    EXPECT_EQ(label.width(), 345);
    // Text in the label adds a gap of 5 before the text view.
    EXPECT_DOUBLE_EQ(labelled->textView()->frame().y(), label.maxY() + 5);
    EXPECT_DOUBLE_EQ(labelled->textView()->frame().maxY(), 110) << "style 0: down to the bottom";
}

TEST_F(RQFormCellsTest, ButtonRowSitsBelowTheTextViewInsideTheCell)
{
    struct Case {
        int style;
        double side;
        std::vector<double> lefts;
    };
    // Style 1 puts all four buttons at the same spot, x 5. Style 2 sets them side by side with 5
    // between them: 15 + i * 65 gives 15, 80, 145 and 210.
    for (const Case& c : { Case { 1, 44, { 5, 5, 5, 5 } }, Case { 2, 60, { 15, 80, 145, 210 } } }) {
        double height = RQInputCollectionViewCell::cellHeightWithInputStyle(c.style);
        auto cell = RQInputCollectionViewCell::create({ 0, 0, 345, height });
        cell->textLabel()->setText("Photos");
        cell->setInputStyle(c.style);
        layOutCell(*cell);
        auto row = cell->accessoryView()->frame();
        auto text = cell->textView()->frame();
        // The row ends 10 above the bottom: 165 - 10 - 44 = 111 for style 1 and 195 - 10 - 60 =
        // 125 for style 2.
        EXPECT_EQ(row, Rect(0, height - 10 - c.side, 345, c.side)) << c.style;
        // The label and the row have fixed places, and the text view takes the height left between
        // them.
        EXPECT_DOUBLE_EQ(text.maxY(), row.y()) << "the text view yields to the row, style " << c.style;
        EXPECT_DOUBLE_EQ(text.y(), cell->textLabel()->frame().maxY() + 5) << c.style;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(cell->optionalButtons()[i]->frame(), Rect(c.lefts[i], 0, c.side, c.side))
                << "style " << c.style << " button " << i;
        }
    }
}

TEST_F(RQFormCellsTest, FormStyleTable)
{
    // Style 1 has its picture on the left, from x 10 to 30, so the text starts at 35. Style 2 has
    // it on the right and needs no extra inset; style 3 swaps the picture for the chevron.
    struct Case {
        int style;
        bool pictureHidden;
        bool accessoryHidden;
        double leftInset;
        bool chevron;
    };
    for (const Case& c : {
             Case { 0, true, true, 10, false },
             Case { 1, false, true, 35, false },
             Case { 2, false, true, 10, false },
             Case { 3, true, false, 10, true },
         }) {
        auto row = RQFormCollectionViewCell::create({ 0, 0, 345, 65 });
        // Going through 3 and 1 first leaves a chevron, a picture and a wide inset to undo. For
        // style 3 it also shows that coming back gives one chevron, not two.
        row->setFormStyle(3);
        row->setFormStyle(1);
        row->setFormStyle(c.style);
        EXPECT_EQ(row->formStyle(), c.style);
        EXPECT_EQ(row->imageView()->isHidden(), c.pictureHidden) << c.style;
        EXPECT_EQ(row->accessoryView()->isHidden(), c.accessoryHidden) << c.style;
        EXPECT_EQ(row->textView()->textContainerInset().left, c.leftInset) << c.style;
        EXPECT_EQ(row->textView()->textContainerInset().top, 15) << "only the left inset changes";
        EXPECT_TRUE(row->accessoryView()->subviews().empty()) << "the buttons make room for the chevron";
        // The chevron is a bare layer and not a view, so it has to be counted among the sublayers.
        const auto& layers = row->accessoryView()->layer()->sublayers();
        ASSERT_EQ(layers.size(), c.chevron ? 1U : 0U) << c.style;
        if (c.chevron) {
            auto chevron = std::dynamic_pointer_cast<platform::ShapeLayer>(layers[0]);
            ASSERT_TRUE(chevron);
            EXPECT_EQ(chevron->strokeColor(), RQColor::tavoGrey80());
            EXPECT_EQ(chevron->lineWidth(), 2);
            // Centred in the 30 by 30 accessory: 10 + 10 / 2 = 15 across and 12.5 + 5 / 2 = 15
            // down.
            EXPECT_EQ(chevron->path().bounds(), Rect(10, 12.5, 10, 5)) << "a V pointing down";
        }
    }

    auto chevronFirst = RQFormCollectionViewCell::create({ 0, 0, 345, 65 });
    chevronFirst->setFormStyle(3);
    chevronFirst->setFormStyle(1);
    EXPECT_TRUE(chevronFirst->accessoryView()->layer()->sublayers().empty()) << "3 then 1 leaves no chevron";
    EXPECT_TRUE(chevronFirst->accessoryView()->isHidden());
}

TEST_F(RQFormCellsTest, FormRowPlacesThePictureAndChevronOnTheTextView)
{
    struct Case {
        int style;
        double pictureX;
    };
    // In style 2 the picture ends 15 from the right edge: 345 - 15 - 20 = 310. Style 3 hides its
    // picture, but the frame still goes to the left as in style 1.
    for (const Case& c : { Case { 1, 10 }, Case { 2, 345 - 15 - 20 }, Case { 3, 10 } }) {
        auto row = RQFormCollectionViewCell::create({ 0, 0, 345, 65 });
        row->setFormStyle(c.style);
        layOutCell(*row);
        auto text = row->textView()->frame();
        EXPECT_EQ(row->imageView()->frame(), Rect(c.pictureX, text.center().y - 10, 20, 20)) << c.style;
        // Placed against the text view rather than the cell: 30 wide, ending 10 before the text's
        // right edge, and centred on its height.
        EXPECT_EQ(row->accessoryView()->frame(), Rect(text.maxX() - 10 - 30, text.center().y - 15, 30, 30))
            << c.style;
    }
    auto row = RQFormCollectionViewCell::create({ 0, 0, 345, 65 });
    EXPECT_EQ(row->containerView()->subviews().back(), row->imageView()) << "the picture lies above the text";

    row->setFormStyle(1);
    // Plain layoutIfNeeded instead of layOutCell: setFormStyle has to ask for the new constraints
    // itself, or the picture would stay at x 10.
    row->layoutIfNeeded();
    row->setFormStyle(2);
    row->layoutIfNeeded();
    EXPECT_EQ(row->imageView()->frame().x(), 345 - 15 - 20) << "a reused row moves its picture with the style";
}

TEST_F(RQFormCellsTest, LinkRowIsOneLeftAlignedLinkButton)
{
    auto row = rider::RQLinkCollectionViewCell::create({ 0, 0, 345, 44 });
    EXPECT_EQ(row->backgroundColor(), RQColor::clearColor());
    EXPECT_EQ(row->containerView()->backgroundColor(), RQColor::clearColor());
    auto link = row->linkButton();
    EXPECT_EQ(link->style(), 7U);
    // The cell enlarges the font to 16 on top of the button's style 7.
    EXPECT_EQ(link->titleLabel()->font(), rider::RQFont::book12().withSize(16));
    EXPECT_EQ(link->contentHorizontalAlignment(), platform::ContentHorizontalAlignment::Left);
    layOutCell(*row);
    EXPECT_EQ(link->frame(), Rect(0, 0, 345, 44));

    auto other = rider::RQButton::buttonWithStyle(7);
    // The new button gets no frame here; the row must take it in, drop the old one and stretch the
    // new one over its full size.
    row->setLinkButton(other);
    layOutCell(*row);
    EXPECT_EQ(link->superview(), nullptr) << "the old button leaves the row";
    EXPECT_EQ(other->superview(), row->containerView());
    EXPECT_EQ(other->frame(), Rect(0, 0, 345, 44));
}

TEST_F(RQFormCellsTest, TextBodyHeightFollowsTheWrappedText)
{
    // No text takes no height at all, not even that of an empty line.
    EXPECT_EQ(rider::RQTextBodyCollectionViewCell::cellHeightWithText(std::nullopt, 345), 0);
    std::string terms
        = "Fares may change with demand. You will always see the price before you confirm a ride.";
    // One measured line gives the unit: at 2000 points the text fits on it, and the cell adds 15
    // percent for line spacing. The result is a float, hence the cast below.
    double oneLine = platform::TextLayout::measure("Fares", rider::RQFont::news13()).height;
    float wide = rider::RQTextBodyCollectionViewCell::cellHeightWithText(terms, 2000);
    float narrow = rider::RQTextBodyCollectionViewCell::cellHeightWithText(terms, 120);
    EXPECT_FLOAT_EQ(wide, static_cast<float>(oneLine * 1.15));
    EXPECT_GT(narrow, 3 * wide) << "wrapped into several lines";

    // Uses the height computed for the same width of 120, so the real label has to fit what
    // cellHeightWithText promised.
    auto cell = rider::RQTextBodyCollectionViewCell::create({ 0, 0, 120, narrow });
    cell->textLabel()->setText(terms);
    layOutCell(*cell);
    EXPECT_EQ(cell->textLabel()->frame(), cell->containerView()->bounds()) << "the whole cell";
    // Half a point of tolerance leaves room for layout rounding to whole pixels.
    EXPECT_NEAR(cell->textLabel()->frame().height(), narrow, 0.5);
    // Zero means no limit; any other number could cut off lines that the height allows for.
    EXPECT_EQ(cell->textLabel()->numberOfLines(), 0);
    EXPECT_EQ(cell->textLabel()->textColor(), RQColor::tavoBlack80());
}

TEST_F(RQFormCellsTest, InputCellLooks)
{
    // Each of the three heights appears twice, without and with the error, and each cell is
    // followed by 15 of space: 15 + 2 * 515 = 1045.
    auto board = platform::View::create({ 0, 0, 375, 15 + 2 * (110 + 15 + 165 + 15 + 195 + 15) });
    board->setBackgroundColor(RQColor::tavoGrey20());
    double y = 15;
    std::vector<std::shared_ptr<RQInputCollectionViewCell>> cells;
    auto photo = platform::Image::withColor(RQColor::tavoAccentBlue60(), { 60, 60 });
    for (int style : { 0, 1, 2 }) {
        for (bool error : { false, true }) {
            double height = RQInputCollectionViewCell::cellHeightWithInputStyle(style);
            auto cell = RQInputCollectionViewCell::create({ 15, y, 345, height });
            board->addSubview(cell);
            cell->textLabel()->setText(error ? "Tell us what happened (required)" : "Tell us what happened");
            cell->textView()->setPlaceholder("A few words for our team");
            cell->setInputStyle(style);
            // Style 0 hides the whole button row, so pictures are set just for styles 1 and 2. The
            // buttons start hidden and must be shown one by one.
            if (style != 0) {
                cell->optionalButtons()[0]->setHidden(false);
                cell->optionalButtons()[0]->setImage(photo);
            }
            if (style == 2) {
                cell->optionalButtons()[1]->setHidden(false);
                cell->optionalButtons()[1]->setImage(
                    platform::Image::withColor(RQColor::tavoBlack60(), { 60, 60 }));
            }
            // Comes after setInputStyle, which paints the border in its resting colour and would
            // otherwise cover the red.
            if (error) {
                cell->setErrorState(true);
            }
            cells.push_back(cell);
            y += height + 15;
        }
    }
    // The order is style by style, plain before error, so index 2 is style 1 without an error. It
    // shows real text where the others show the placeholder.
    cells[2]->textView()->setText("The driver was friendly.");
    // Laid out after all texts and styles are in place, since both move the parts.
    for (const auto& cell : cells) {
        layOutCell(*cell);
    }
    board->layoutIfNeeded();
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*board), snapshots(), "input_cells.png");
}

TEST_F(RQFormCellsTest, FormLinkAndTextBodyCellsLook)
{
    // Four rows of 65 + 15 = 80, then the link of 44 with its 15, and 80 for the body text and the
    // space under it.
    auto board = platform::View::create({ 0, 0, 375, 15 + 4 * 80 + 44 + 15 + 80 });
    board->setBackgroundColor(RQColor::tavoGrey20());
    double y = 15;
    // Holds the common base class, so one loop can lay out three kinds of cell.
    std::vector<std::shared_ptr<rider::RQCollectionViewCell>> cells;
    const char* texts[] = { "Name", "Email", "Phone", "Country" };
    for (int style = 0; style < 4; ++style) {
        auto row = RQFormCollectionViewCell::create({ 15, y, 345, 65 });
        board->addSubview(row);
        row->setFormStyle(style);
        row->textView()->setPlaceholder(texts[style]);
        // Just these two styles show a picture.
        if (style == 1 || style == 2) {
            row->imageView()->setImage(platform::Image::withColor(RQColor::tavoAccentBlue100(), { 20, 20 }));
        }
        if (style == 3) {
            row->textView()->setText("Portugal");
        }
        cells.push_back(row);
        y += 80;
    }
    auto link = rider::RQLinkCollectionViewCell::create({ 15, y, 345, 44 });
    board->addSubview(link);
    link->linkButton()->setTitle("Forgot password?");
    cells.push_back(link);
    y += 44 + 15;
    std::string terms
        = "By continuing you agree to be contacted about your rides, including by text message.";
    // The height is computed for the cell's own width of 345; another width would wrap the text
    // differently and leave it cut off or with a gap.
    auto body = rider::RQTextBodyCollectionViewCell::create(
        { 15, y, 345, rider::RQTextBodyCollectionViewCell::cellHeightWithText(terms, 345) });
    board->addSubview(body);
    body->textLabel()->setText(terms);
    cells.push_back(body);
    for (const auto& cell : cells) {
        layOutCell(*cell);
    }
    board->layoutIfNeeded();
    tavo::test::expectLooksLike(
        *platform::Renderer::renderView(*board), snapshots(), "form_link_text_cells.png");
}

// A small screen that is both data source and delegate. The nested list is the whole model: the
// outer vector gives the sections, the inner ones their rows, so the list has two sections with
// two rows and one.
class GroupedList : public rider::RQCollectionViewDataSource,
                    public rider::RQCollectionViewDelegateFlowLayout {
public:
    std::vector<std::vector<std::string>> sections { { "Home", "Work" }, { "Add a place" } };

    int collectionViewNumberOfItemsInSection(rider::RQCollectionView&, int section) override
    {
        // at() throws on a section that does not exist, so a wrong question from the list fails
        // the test instead of reading past the end.
        return static_cast<int>(sections.at(static_cast<std::size_t>(section)).size());
    }
    std::optional<int> numberOfSectionsInCollectionView(rider::RQCollectionView&) override
    {
        return static_cast<int>(sections.size());
    }
    std::shared_ptr<platform::CollectionViewCell> collectionViewCellForItemAtIndexPath(
        rider::RQCollectionView& list, const platform::IndexPath& path) override
    {
        // The static cast relies on the test registering a factory for RQCollectionViewCell under
        // this very identifier.
        auto cell = std::static_pointer_cast<rider::RQCollectionViewCell>(
            list.dequeueReusableCellWithIdentifier(rider::RQCollectionViewCell::identifier(), path));
        // Set on every call, because a dequeued cell may still carry the text of another row.
        cell->textLabel()->setText(
            sections.at(static_cast<std::size_t>(path.section)).at(static_cast<std::size_t>(path.item)));
        return cell;
    }
    std::optional<platform::Size> collectionViewLayoutSizeForItemAtIndexPath(
        rider::RQCollectionView&, rider::RQCollectionViewLayout&, const platform::IndexPath&) override
    {
        // Leaves 30 of the list's 375 points free beside each row.
        return platform::Size { 345, 45 };
    }
};

TEST_F(RQFormCellsTest, GroupedListLooks)
{
    // This local pointer keeps the data source and delegate alive until the picture is drawn,
    // whatever the list itself holds on to.
    auto screen = std::make_shared<GroupedList>();
    auto list = rider::RQCollectionView::create({ 0, 0, 375, 200 }, 1);
    list->setBackgroundColor(RQColor::tavoGrey20());
    // Has to come before the layout below, which makes the list ask for its cells.
    list->registerClass(
        rider::RQCollectionViewCell::identifier(), [] { return rider::RQCollectionViewCell::create(); });
    list->setDataSource(screen);
    list->setDelegate(screen);
    list->layoutIfNeeded();
    // Two sections give two backgrounds: they are counted by group and not by the three rows.
    EXPECT_EQ(list->collectionView()
                  ->visibleDecorationViews(rider::kRQCollectionViewBackgroundDecorationKind)
                  .size(),
        2U);
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*list), snapshots(), "grouped_list.png");
}

} // namespace
