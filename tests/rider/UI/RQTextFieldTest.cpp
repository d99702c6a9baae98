/*
 * Checks where a text field places its placeholder for different text alignments, and how the
 * field looks with its default and with its own placeholder style. The placement is compared with
 * separately measured text and needs neither a window nor rendering, while the looks are compared
 * with stored pictures.
 */
#include "rider/UI/RQTextField.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace {

using platform::Rect;
using platform::TextAlignment;
using rider::RQTextField;

class RQTextFieldTest : public tavo::test::KitWindowTest { };

TEST_F(RQTextFieldTest, PlaceholderIsCentredVerticallyAndPlacedByTheAlignment)
{
    RQTextField field({ 0, 0, 200, 44 });
    field.setPlaceholder("Card number");
    const auto measured = platform::TextLayout::measure("Card number", rider::RQFont::systemFont12());
    const Rect rect { 10, 0, 180, 44 };
    // Left and natural take the rect's own x, while centre and right are worked out from its width
    // alone: a text 80 wide gets x 50 when centred and x 100 at the right.
    struct Case {
        TextAlignment alignment;
        double x;
    } cases[] = {
        { TextAlignment::Left, 10 },
        { TextAlignment::Natural, 10 },
        { TextAlignment::Center, (180 - measured.width) / 2 },
        { TextAlignment::Right, 180 - measured.width },
    };
    for (const auto& c : cases) {
        field.setTextAlignment(c.alignment);
        // The rect keeps its full size of 180 by 44 and just its origin follows the text, so a
        // text 14 high gets y 15.
        EXPECT_EQ(field.placeholderDrawingRect(rect), Rect(c.x, (44 - measured.height) / 2, 180, 44))
            << static_cast<int>(c.alignment);
    }

    field.setPlaceholderFont(rider::RQFont::systemFont10());
    // Right alignment makes x depend on the text's width, so measuring with the old font would
    // show up here.
    field.setTextAlignment(TextAlignment::Right);
    const auto smaller = platform::TextLayout::measure("Card number", rider::RQFont::systemFont10());
    EXPECT_DOUBLE_EQ(field.placeholderDrawingRect(rect).x(), 180 - smaller.width) << "measured with its own font";
}

TEST_F(RQTextFieldTest, LooksWithDefaultAndOwnPlaceholderStyle)
{
    auto field = std::make_shared<RQTextField>(Rect { 0, 0, 200, 36 });
    field->setBackgroundColor(rider::RQColor::whiteColor());
    field->setPlaceholder("Promo code");
    tavo::test::expectLooksLike(*platform::Renderer::renderView(*field), snapshotFolder(), "text_field_placeholder.png");
    field->setPlaceholderColor(rider::RQColor::tavoAccentBlue100());
    field->setPlaceholderFont(rider::RQFont::systemFont12().withSize(16));
    field->setTextAlignment(TextAlignment::Center);
    tavo::test::expectLooksLike(
        *platform::Renderer::renderView(*field), snapshotFolder(), "text_field_placeholder_styled.png");
}

} // namespace
