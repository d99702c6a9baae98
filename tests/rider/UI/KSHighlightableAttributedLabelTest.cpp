/*
 * Exercises a label that swaps its attributed text while highlighted, and the table cell that uses
 * such labels. The highlighted text is either derived from the normal text by recolouring it
 * white, or given by the caller; the label remembers which, and that decides whether later changes
 * replace, keep or drop it. While highlighted, attributedText() returns the highlighted version,
 * so the normal text has to be kept aside and put back afterwards. The cell tests check that
 * highlighting a cell reaches its labels.
 */
#include "rider/UI/KSHighlightableAttributedLabel.h"

#include "support/PlatformTest.h"
#include "support/Snapshots.h"

#include "platform/ui/Renderer.h"

#include "platform/ui/Label.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "support/SourceDir.h"

using namespace rider;
using platform::AttributedString;
using platform::Color;
using platform::TextAttributes;

namespace {

// Uses one fixed font, so two results built here differ only in text and colour and can be
// compared whole.
AttributedString coloured(const std::string& text, const Color& color)
{
    return AttributedString(text, TextAttributes { .font = RQFont::book15(), .color = color });
}

// A name with its matching part in bold.
AttributedString match()
{
    AttributedString s("Ana ", TextAttributes { .font = RQFont::book15(), .color = RQColor::tavoBlack60() });
    s.append("Lima", TextAttributes { .font = RQFont::news15(), .color = RQColor::tavoBlack100() });
    return s;
}

} // namespace

class KSHighlightableAttributedLabelTest : public tavo::test::PlatformTest { };

TEST_F(KSHighlightableAttributedLabelTest, HighlightingShowsTheTextInWhiteAndRestoresItExactly)
{
    KSHighlightableAttributedLabel label;
    EXPECT_TRUE(label.shouldApplyDefaultHighlightedStyle());
    EXPECT_TRUE(label.shouldChangeCopyInstance());
    // With no text set yet there is nothing to derive from, so the flag starts out false.
    EXPECT_FALSE(label.highlightedTextWasCreatedAutomatically());

    label.setAttributedText(match());
    EXPECT_TRUE(label.highlightedTextWasCreatedAutomatically());
    label.setHighlighted(true);
    ASSERT_TRUE(label.attributedText());
    EXPECT_EQ(label.attributedText()->string(), "Ana Lima");
    // Both runs must turn white, although they start with different colours and fonts.
    for (const auto& run : label.attributedText()->runs())
        EXPECT_EQ(run.attributes.color, RQColor::whiteColor());
    EXPECT_EQ(label.attributedText()->runs().back().attributes.font, RQFont::news15())
        << "only the colour changes";

    label.setHighlighted(false);
    EXPECT_EQ(label.attributedText(), match());
    // The copy must match the normal text too, not the white version shown a moment earlier.
    EXPECT_EQ(label.attributedTextCopy(), match());
    // A second round catches a label that stores the white text as its normal text on the way
    // back.
    label.setHighlighted(true);
    label.setHighlighted(false);
    EXPECT_EQ(label.attributedText(), match()) << "again and again";

    // A made-up highlighted text follows every new text.
    label.setAttributedText(coloured("Bo", RQColor::tavoBlack60()));
    EXPECT_EQ(label.highlightedAttributedText(), coloured("Bo", RQColor::whiteColor()));
}

TEST_F(KSHighlightableAttributedLabelTest, AGivenHighlightedTextStaysWhenTheTextChanges)
{
    KSHighlightableAttributedLabel label;
    label.setAttributedText(coloured("Ana", RQColor::tavoBlack60()));
    label.setHighlightedAttributedText(coloured("ANA", RQColor::redColor()));
    // Giving a highlighted text clears the automatic flag, which is what protects it from the next
    // setAttributedText.
    EXPECT_FALSE(label.highlightedTextWasCreatedAutomatically());
    label.setAttributedText(coloured("Bo", RQColor::tavoBlack60()));
    EXPECT_EQ(label.highlightedAttributedText(), coloured("ANA", RQColor::redColor()));
    label.setHighlighted(true);
    EXPECT_EQ(label.attributedText(), coloured("ANA", RQColor::redColor()));
    label.setHighlighted(false);
    // The text set after the highlighted one is what comes back, so the label restores the latest
    // normal text and not the one present when the highlight was given.
    EXPECT_EQ(label.attributedText(), coloured("Bo", RQColor::tavoBlack60()));
}

TEST_F(KSHighlightableAttributedLabelTest, WithoutTheDefaultStyleNothingChangesWhenHighlighted)
{
    KSHighlightableAttributedLabel label;
    label.setAttributedText(coloured("Ana", RQColor::tavoBlack60()));
    label.setShouldApplyDefaultHighlightedStyle(false);
    EXPECT_FALSE(label.highlightedAttributedText()) << "the made-up text is dropped";
    label.setHighlighted(true);
    EXPECT_EQ(label.attributedText(), coloured("Ana", RQColor::tavoBlack60()));
    // The style setting lasts: a new text must not bring a derived highlight back.
    label.setAttributedText(coloured("Bo", RQColor::tavoBlack60()));
    EXPECT_FALSE(label.highlightedAttributedText());

    // A given text is not made up: turning the style off keeps it.
    KSHighlightableAttributedLabel given;
    // The highlighted text may be set before there is any normal text.
    given.setHighlightedAttributedText(coloured("ANA", RQColor::redColor()));
    given.setShouldApplyDefaultHighlightedStyle(false);
    EXPECT_EQ(given.highlightedAttributedText(), coloured("ANA", RQColor::redColor()));
}

TEST_F(KSHighlightableAttributedLabelTest, PlainTextIgnoresHighlighting)
{
    KSHighlightableAttributedLabel label;
    label.setText("Ana");
    label.setHighlighted(true);
    EXPECT_TRUE(label.isHighlighted()) << "the base label's own state";
    // Plain text must not be turned into attributed text by highlighting, or text() and the
    // label's own styling would no longer be in charge.
    EXPECT_FALSE(label.attributedText());
    EXPECT_EQ(label.text(), "Ana");
    label.setHighlighted(false);
    EXPECT_EQ(label.text(), "Ana");
}

TEST_F(KSHighlightableAttributedLabelTest, CellLabelsAreHighlightableAndLaidOutByTheCell)
{
    // Lists each cell style with whether it has a second label; only Default has none.
    struct Case {
        platform::TableViewCellStyle style;
        bool hasDetail;
    };
    const Case cases[] {
        { platform::TableViewCellStyle::Default, false },
        { platform::TableViewCellStyle::Subtitle, true },
        { platform::TableViewCellStyle::Value1, true },
        { platform::TableViewCellStyle::Value2, true },
    };
    for (const auto& c : cases) {
        // An ordinary platform cell of the same style serves as the reference, so fonts and
        // colours are compared with the platform's and not with fixed values.
        auto plain = platform::TableViewCell::create(c.style);
        auto cell = KSHighlightableAttributedCell::create(c.style);
        SCOPED_TRACE(static_cast<int>(c.style));
        auto label = cell->textLabel();
        ASSERT_TRUE(label);
        EXPECT_EQ(cell->textLabel(), label) << "the same label every time";
        // The qualified call goes through the base class, proving that both paths reach one label
        // and that the cell does not keep a hidden second one.
        EXPECT_EQ(cell->platform::TableViewCell::textLabel(), label) << "the cell's own";
        EXPECT_EQ(label->font(), plain->textLabel()->font());
        EXPECT_EQ(label->textColor(), plain->textLabel()->textColor());
        EXPECT_EQ(cell->detailTextLabel() != nullptr, c.hasDetail);
        if (c.hasDetail) {
            EXPECT_EQ(cell->detailTextLabel()->textColor(), plain->detailTextLabel()->textColor());
            EXPECT_EQ(cell->detailTextLabel()->font(), plain->detailTextLabel()->font());
        }

        label->setAttributedText(coloured("Ana", RQColor::tavoBlack60()));
        cell->setFrame({ 0, 0, 320, 44 });
        // Frames are assigned during layout, so the width is meaningful only after this call.
        cell->layoutIfNeeded();
        EXPECT_TRUE(label->isDescendantOf(*cell->contentView()));
        EXPECT_GT(label->frame().width(), 0) << "placed by the cell";
        // Highlights the cell, not the label; the white text shows that the state is passed down.
        cell->setHighlighted(true);
        EXPECT_EQ(label->attributedText(), coloured("Ana", RQColor::whiteColor()));
        cell->setHighlighted(false);
        EXPECT_EQ(label->attributedText(), coloured("Ana", RQColor::tavoBlack60()));
    }
}

TEST_F(KSHighlightableAttributedLabelTest, LooksOfACellAtRestAndHighlighted)
{
    auto sheet = platform::View::create({ 0, 0, 320, 88 });
    // Two rows of 44 points fill the 88-point sheet: row 0 at rest and row 1 highlighted, so one
    // picture shows both looks.
    for (int row = 0; row < 2; ++row) {
        auto cell = KSHighlightableAttributedCell::create(platform::TableViewCellStyle::Subtitle);
        cell->setFrame({ 0, row * 44.0, 320, 44 });
        cell->textLabel()->setAttributedText(match());
        cell->detailTextLabel()->setAttributedText(AttributedString("+55 11 5555 0100",
            TextAttributes { .font = RQFont::book12(), .color = RQColor::tavoBlack40() }));
        cell->setHighlighted(row == 1);
        sheet->addSubview(cell);
    }
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*sheet),
        TAVO_SOURCE_DIR "/tests/rider/UI/snapshots", "highlightable_attributed_cell.png");
}
