/*
 * Checks a text view that shows a placeholder label while it has no text. The tests follow three
 * things: when the label is hidden, how its styling follows the view's font, and where it lies for
 * given insets, scrolling and long wording. Tests that type or render put the view in the
 * fixture's window through onWindow(), and the others work on a view that stands alone.
 */
#include "rider/UI/RQPlaceholderTextView.h"

#include "KitWindowTest.h"
#include "support/Snapshots.h"

#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"

#include "platform/ui/Label.h"
#include "platform/ui/Renderer.h"

#include <gtest/gtest.h>

namespace {

using platform::EdgeInsets;
using rider::RQPlaceholderTextView;

class RQPlaceholderTextViewTest : public tavo::test::KitWindowTest {
protected:
    // The window takes the view as a subview, and the caller gets the same view back to change
    // further. Views made here share one frame, so a test that wants two side by side has to move
    // one.
    std::shared_ptr<RQPlaceholderTextView> onWindow(const std::string& placeholder)
    {
        auto view = RQPlaceholderTextView::create({ 16, 100, 343, 88 });
        view->setPlaceholder(placeholder);
        view->setBackgroundColor(rider::RQColor::whiteColor());
        window().addSubview(view);
        return view;
    }
};

TEST_F(RQPlaceholderTextViewTest, PlaceholderShowsExactlyWhileTheTextIsEmpty)
{
    auto view = onWindow("Add a note for your driver");
    // The reference is taken once and read after each change, so the test follows a single label
    // whose hidden state is switched.
    const auto& label = *view->placeholderLabel();
    EXPECT_FALSE(label.isHidden());

    // Text is typed through the window, so the view has to be first responder to receive it.
    view->becomeFirstResponder();
    window().insertText("G");
    EXPECT_TRUE(label.isHidden()) << "typing hides it";
    window().deleteBackward();
    EXPECT_FALSE(label.isHidden()) << "deleting the last character shows it again";

    view->setText("Gate 4");
    EXPECT_TRUE(label.isHidden());
    view->setText("");
    EXPECT_FALSE(label.isHidden());
    view->setAttributedText(platform::AttributedString("Gate 4"));
    EXPECT_TRUE(label.isHidden());
    // No attributed text counts as empty, just like an empty string.
    view->setAttributedText(std::nullopt);
    EXPECT_FALSE(label.isHidden());
}

// Font and alignment are set before the placeholder, which must pick up both. Later calls then
// show what survives: the same wording leaves a custom colour alone, and a new font replaces the
// font but keeps that colour.
TEST_F(RQPlaceholderTextViewTest, PlaceholderIsGreyInTheViewsFontAndFollowsLaterFonts)
{
    auto view = RQPlaceholderTextView::create({ 0, 0, 300, 80 });
    view->setFont(rider::RQFont::book12());
    view->setTextAlignment(platform::TextAlignment::Center);
    view->setPlaceholder("Add a note");
    ASSERT_TRUE(view->attributedPlaceholder().has_value());
    auto attributes = view->attributedPlaceholder()->attributesAt(0);
    // Stops the test before the optional is dereferenced when there are no attributes at the first
    // character.
    ASSERT_TRUE(attributes.has_value());
    EXPECT_EQ(attributes->font, rider::RQFont::book12());
    EXPECT_EQ(attributes->color, rider::RQColor::tavoGrey120());
    EXPECT_EQ(view->placeholderLabel()->textAlignment(), platform::TextAlignment::Center);

    // The same text again keeps a styling given since.
    platform::TextAttributes blue;
    blue.font = rider::RQFont::book12();
    blue.color = rider::RQColor::tavoAccentBlue120();
    view->setAttributedPlaceholder(platform::AttributedString("Add a note", blue));
    view->setPlaceholder("Add a note");
    EXPECT_EQ(view->attributedPlaceholder()->attributesAt(0)->color, rider::RQColor::tavoAccentBlue120());
    EXPECT_EQ(view->placeholder(), "Add a note");

    view->setFont(rider::RQFont::narrowMedium14());
    EXPECT_EQ(view->attributedPlaceholder()->attributesAt(0)->font, rider::RQFont::narrowMedium14());
    EXPECT_EQ(view->attributedPlaceholder()->attributesAt(0)->color, rider::RQColor::tavoAccentBlue120());
}

// Content inset and container inset add up. The defaults give 5 and 8; a content inset of 10 on
// the left and 4 at the top moves the origin to 15 and 12. With the container inset removed, the
// content inset alone remains, giving 10 and 4.
TEST_F(RQPlaceholderTextViewTest, PlaceholderStartsWhereTheFirstLineOfTextWould)
{
    struct Case {
        const char* name;
        EdgeInsets contentInset;
        EdgeInsets containerInset;
        platform::Point origin;
    };
    const Case cases[] = {
        { "defaults", {}, platform::TextView::kDefaultTextContainerInset, { 5, 8 } },
        { "content inset", { 4, 10, 0, 6 }, platform::TextView::kDefaultTextContainerInset, { 15, 12 } },
        { "no container inset", { 4, 10, 0, 6 }, {}, { 10, 4 } },
        { "wide container inset", {}, { 12, 20, 12, 20 }, { 20, 12 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = RQPlaceholderTextView::create({ 0, 0, 300, 80 });
        view->setPlaceholder("Add a note");
        view->setContentInset(c.contentInset);
        view->setTextContainerInset(c.containerInset);
        // The insets were changed after the placeholder was set and no layout pass is requested
        // here, so the label's frame must already follow them.
        const auto insets = view->effectiveTextInsets();
        const auto& frame = view->placeholderLabel()->frame();
        EXPECT_EQ(frame.origin, c.origin);
        EXPECT_DOUBLE_EQ(frame.width(), 300 - insets.left - insets.right);
        // The height is the one the label needs at its own width, not the height of the text area.
        EXPECT_DOUBLE_EQ(frame.height(), view->placeholderLabel()->sizeThatFits(frame.size).height);

        // A view scrolled by its bounds carries the placeholder with the text.
        view->setBounds({ 0, 30, 300, 80 });
        view->layoutIfNeeded();
        // With the default insets the origin moves from 8 to 38 down, while its horizontal
        // position stays at 5.
        EXPECT_EQ(view->placeholderLabel()->frame().origin, (platform::Point { c.origin.x, c.origin.y + 30 }));
    }
}

TEST_F(RQPlaceholderTextViewTest, LongPlaceholderWrapsInsideTheTextArea)
{
    auto view = onWindow("Add a note for your driver: where you wait, what you wear, or anything that helps "
                         "them find you at a busy pickup.");
    view->setFont(rider::RQFont::book14());
    window().setBackgroundColor(rider::RQColor::tavoGrey20());
    window().layoutIfNeeded();
    const auto& label = *view->placeholderLabel();
    // More than two line heights means that the text wrapped onto at least a third line.
    EXPECT_GT(label.frame().height(), 2 * label.font().lineHeight());

    auto typed = onWindow("Add a note");
    // The first view covers 100 to 188 down the window, so this one moves to 200 to keep them
    // apart in the picture. It has text, so the picture shows one view with its placeholder and
    // one without.
    typed->setFrame({ 16, 200, 343, 88 });
    typed->setFont(rider::RQFont::book14());
    typed->setText("Gate 4, by the blue doors");
    tavo::test::expectLooksLike(*platform::Renderer::renderView(window()), snapshotFolder(), "placeholder_text_view.png");
}

} // namespace
